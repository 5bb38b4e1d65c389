#include "noblocklocalclient.h"

#include "localclient.h"
#include "localpeer.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcNonBlockClient, "classdesk.localsocket")

namespace {
const int kResetWaitMs = 2000;
} // namespace

NonBlockLocalClient::NonBlockLocalClient()
    : m_thread(std::make_unique<ProcessThread>())
{
    moveToThread(m_thread.get());
    connect(this,
            &NonBlockLocalClient::signal_sendtoserver,
            this,
            &NonBlockLocalClient::slot_OnSendToServer,
            Qt::QueuedConnection);
    connect(this,
            &NonBlockLocalClient::signal_sendresult,
            this,
            &NonBlockLocalClient::slot_OnSendResult,
            Qt::QueuedConnection);
    m_thread->start(QThread::InheritPriority);
}

NonBlockLocalClient::~NonBlockLocalClient()
{
    m_thread->quit();
    m_thread->wait();
}

void NonBlockLocalClient::sendDataToServer(const QString &serverName, const QString &data)
{
    QMutexLocker locker(&m_sendLock);
    if (m_isSending) {
        m_pendingSends.append(qMakePair(serverName, data));
        qCInfo(lcNonBlockClient)
                << "NonBlockLocalClient::sendDataToServer:in sending state,cache this send";
        return;
    }
    m_isSending = true;
    emit signal_sendtoserver(serverName, data);
}

bool NonBlockLocalClient::reset()
{
    {
        QMutexLocker locker(&m_sendLock);
        m_pendingSends.clear();
    }
    m_thread->quit();
    return m_thread->wait(kResetWaitMs);
}

void NonBlockLocalClient::setTimeouts(int connectMs, int writeMs)
{
    m_connectTimeoutMs = connectMs;
    m_writeTimeoutMs = writeMs;
}

void NonBlockLocalClient::slot_OnSendToServer(const QString &serverName, const QString &data)
{
    emit signal_sendresult(data, sendFrame(serverName, data));
}

int NonBlockLocalClient::sendFrame(const QString &serverName, const QString &data)
{
    if (serverName.isEmpty() || data.isEmpty()) {
        qCCritical(lcNonBlockClient).noquote().nospace()
                << "LocalClientWrapper-synchSendDataToServer-param null-" << serverName << ","
                << data;
        return NothingToSend;
    }

    auto *socket = new QLocalSocket;
    socket->connectToServer(serverName, QIODevice::ReadWrite);
    if (!socket->waitForConnected(m_connectTimeoutMs) || !ns_localpeer::isPeerSameUser(*socket)) {
        qCInfo(lcNonBlockClient).noquote()
                << "NonBlockLocalClient::slot_OnSendToServer:error happen:" << socket->error()
                << ",may Crashreporter exit";
        socket->abort();
        socket->deleteLater();
        return NotConnected;
    }

    const QString frameText = LocalSendData{m_dataIndex, 0, data}.toJsonStr();
    ++m_dataIndex;
    socket->write(LocalSendData::toWire(frameText));
    // Success means every byte reached the peer's side of the socket.
    const QDeadlineTimer deadline(m_writeTimeoutMs);
    while (socket->bytesToWrite() > 0
           && socket->waitForBytesWritten(int(deadline.remainingTime()))) {
    }
    const bool written = socket->bytesToWrite() == 0;
    if (!written) {
        qCDebug(lcNonBlockClient).noquote()
                << "LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:" << data;
    }
    socket->disconnectFromServer();
    socket->close();
    socket->deleteLater();
    return written ? Sent : NotWritten;
}

void NonBlockLocalClient::slot_OnSendResult(const QString &, int)
{
    QMutexLocker locker(&m_sendLock);
    if (m_pendingSends.isEmpty()) {
        m_isSending = false;
        return;
    }
    const QPair<QString, QString> next = m_pendingSends.takeFirst();
    emit signal_sendtoserver(next.first, next.second);
}
