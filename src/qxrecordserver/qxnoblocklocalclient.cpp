#include "qxnoblocklocalclient.h"

#include "utils/localserver/localpeer.h"
#include "utils/localserver/socketfolder.h"

#include <QLocalSocket>

namespace {

const int kProbeTimeoutMs = 2000;

NonBlockLocalSender::Wire recorderWire()
{
    NonBlockLocalSender::Wire wire;
    wire.encode = [](const QString &data) {
        return data.toLocal8Bit();
    };
    wire.emptyParamLog = "LocalClientWrapper::synchSendDataToServer:param null:";
    return wire;
}

} // namespace

QxNonBlockLocalClient::QxNonBlockLocalClient()
    : NonBlockLocalSender(recorderWire())
{}

bool QxNonBlockLocalClient::isServerExist(const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(ns_localsocket::socketPath(serverName), QIODevice::ReadWrite);
    return socket.waitForConnected(kProbeTimeoutMs) && ns_localpeer::isPeerSameUser(socket);
}
