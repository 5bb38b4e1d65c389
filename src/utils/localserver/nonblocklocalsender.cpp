#include "nonblocklocalsender.h"

#include "localpeer.h"
#include "utils/credentialmask.h"
#include "utils/localserver/socketfolder.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcNonBlockSender, "classdesk.localsocket")

namespace {
const int kResetWaitMs = 2000;
} // namespace

NonBlockLocalSender::NonBlockLocalSender(Wire wire)
    : m_thread(std::make_unique<ProcessThread>())
    , m_wire(std::move(wire))
    , m_connectTimeoutMs(m_wire.connectTimeoutMs)
    , m_writeTimeoutMs(m_wire.writeTimeoutMs)
{
    moveToThread(m_thread.get());
    connect(this,
            &NonBlockLocalSender::signal_sendtoserver,
            this,
            &NonBlockLocalSender::slot_OnSendToServer,
            Qt::QueuedConnection);
    connect(this,
            &NonBlockLocalSender::signal_sendresult,
            this,
            &NonBlockLocalSender::slot_OnSendResult,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

NonBlockLocalSender::~NonBlockLocalSender()
{
    m_thread->quit();
    m_thread->wait();
}

void NonBlockLocalSender::sendDataToServer(const QString &serverName, const QString &data)
{
    QMutexLocker locker(&m_sendLock);
    if (m_isSending) {
        m_pendingSends.append(qMakePair(serverName, data));
        if (m_wire.queuedLog)
            qCInfo(lcNonBlockSender) << m_wire.queuedLog;
        return;
    }
    m_isSending = true;
    emit signal_sendtoserver(serverName, data);
}

bool NonBlockLocalSender::reset()
{
    {
        QMutexLocker locker(&m_sendLock);
        m_pendingSends.clear();
    }
    m_thread->quit();
    return m_thread->wait(kResetWaitMs);
}

void NonBlockLocalSender::setTimeouts(int connectMs, int writeMs)
{
    m_connectTimeoutMs = connectMs;
    m_writeTimeoutMs = writeMs;
}

void NonBlockLocalSender::slot_OnSendToServer(const QString &serverName, const QString &data)
{
    emit signal_sendresult(data, sendOnce(serverName, data));
}

int NonBlockLocalSender::sendOnce(const QString &serverName, const QString &data)
{
    if (serverName.isEmpty() || data.isEmpty()) {
        qCCritical(lcNonBlockSender).noquote().nospace()
                << m_wire.emptyParamLog << serverName << "," << maskCredentialValues(data);
        return NothingToSend;
    }

    auto *socket = new QLocalSocket;
    socket->connectToServer(ns_localsocket::socketPath(serverName), QIODevice::ReadWrite);
    if (!socket->waitForConnected(m_connectTimeoutMs) || !ns_localpeer::isPeerSameUser(*socket)) {
        if (m_wire.logNotConnected)
            m_wire.logNotConnected(socket->error());
        socket->abort();
        socket->deleteLater();
        return NotConnected;
    }

    socket->write(m_wire.encode(data));
    // Success means every byte reached the peer's side of the socket.
    const QDeadlineTimer deadline(m_writeTimeoutMs);
    while (socket->bytesToWrite() > 0
           && socket->waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    const bool written = socket->bytesToWrite() == 0;
    if (!written) {
        qCDebug(lcNonBlockSender).noquote()
                << "LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:"
                << maskCredentialValues(data);
    }
    socket->disconnectFromServer();
    socket->close();
    socket->deleteLater();
    return written ? Sent : NotWritten;
}

void NonBlockLocalSender::slot_OnSendResult(const QString &, int)
{
    QMutexLocker locker(&m_sendLock);
    if (m_pendingSends.isEmpty()) {
        m_isSending = false;
        return;
    }
    const QPair<QString, QString> next = m_pendingSends.takeFirst();
    emit signal_sendtoserver(next.first, next.second);
}
