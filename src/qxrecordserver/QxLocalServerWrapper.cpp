#include "QxLocalServerWrapper.h"

#include "utils/utility.h"

#include <QLocalSocket>

QxLocalServerWrapper::QxLocalServerWrapper(QObject *parent)
    : LocalServerBase("QxLocalServerWrapper", parent)
{}

void QxLocalServerWrapper::readClientData(QLocalSocket *socket)
{
    const QByteArray received = socket->readAll();
    emit signal_recvdata(fromUtf8Str(received.constData()));
}
