#include "localserver.h"

#include "localclient.h"
#include "utils/utility.h"

#include <QLocalSocket>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLocalFrameServer, "classdesk.localsocket")

LocalServerWrapper::LocalServerWrapper(QObject *parent)
    : LocalServerBase("LocalServerWrapper", parent)
{}

void LocalServerWrapper::readClientData(QLocalSocket *socket)
{
    const QByteArray received = socket->readAll();
    const QString frameText = LocalSendData::fromWire(received);
    if (isTestEvniornment())
        qCDebug(lcLocalFrameServer).noquote() << "LocalServerWrapper::readClientData:" << frameText;

    LocalSendData frame;
    frame.fromJson(frameText);
    if (frame.needAck == 1 && socket->isWritable()) {
        socket->write(LocalSendData::toWire(frameText));
        socket->flush();
    }
    socket->disconnectFromServer();
    emit signal_recvdata(frame.data);
}
