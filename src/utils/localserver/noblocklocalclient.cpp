#include "noblocklocalclient.h"

#include "localclient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNonBlockClient, "classdesk.localsocket")

namespace {

NonBlockLocalSender::Wire reporterWire()
{
    NonBlockLocalSender::Wire wire;
    // Connections that fail use no index.
    wire.encode = [index = 0](const QString &data) mutable {
        return LocalSendData::toWire(LocalSendData{index++, 0, data}.toJsonStr());
    };
    wire.emptyParamLog = "LocalClientWrapper-synchSendDataToServer-param null-";
    wire.queuedLog = "NonBlockLocalClient::sendDataToServer:in sending state,cache this send";
    wire.logNotConnected = [](QLocalSocket::LocalSocketError error) {
        qCInfo(lcNonBlockClient).noquote()
                << "NonBlockLocalClient::slot_OnSendToServer:error happen:" << error
                << ",may Crashreporter exit";
    };
    wire.connectTimeoutMs = 5000;
    wire.writeTimeoutMs = 6000;
    return wire;
}

} // namespace

NonBlockLocalClient::NonBlockLocalClient()
    : NonBlockLocalSender(reporterWire())
{}
