#include "localclient.h"

#include "localpeer.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/localserver/socketfolder.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>

Q_LOGGING_CATEGORY(lcLocalClient, "classdesk.localsocket")

namespace {
const int kReconnectAfterDisconnectMs = 10;
const int kSynchWriteTimeoutMs = 30000;
} // namespace

void LocalSendData::fromJson(const QString &json)
{
    Json reader(json);
    index = reader.getInt(QStringLiteral("index"), 0);
    needAck = reader.getInt(QStringLiteral("needAck"), 0);
    data = reader.getString(QStringLiteral("data"));
}

QString LocalSendData::toJsonStr() const
{
    JsonStrBuilder builder;
    builder.addIntNode(QStringLiteral("index"), index);
    builder.addIntNode(QStringLiteral("needAck"), needAck);
    builder.addStrNode(QStringLiteral("data"), data);
    return builder.toString();
}

QByteArray LocalSendData::toWire(const QString &frameText)
{
    return frameText.toUtf8();
}

QString LocalSendData::fromWire(const QByteArray &bytes)
{
    return fromUtf8Str(bytes.constData());
}

LocalClientWrapper::LocalClientWrapper(QObject *parent)
    : QObject(parent)
    , m_socket(new QLocalSocket(this))
{
    connect(m_socket, &QLocalSocket::connected, this, &LocalClientWrapper::slot_OnConnectServer);
    connect(m_socket, &QLocalSocket::readyRead, this, &LocalClientWrapper::slot_OnReadData);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &LocalClientWrapper::slot_OnError);
    connect(m_socket, &QLocalSocket::disconnected, this, &LocalClientWrapper::slot_OnDisconnect);
}

int LocalClientWrapper::asynchSendDataToServer(const QString &serverName, const QString &data)
{
    if (serverName.isEmpty() || data.isEmpty())
        return ++m_dataIndex;

    ++m_dataIndex;
    m_serverName = serverName;
    const QString frameText = LocalSendData{m_dataIndex, 1, data}.toJsonStr();
    m_cachedData.append(frameText);
    if (isTestEvniornment())
        qCDebug(lcLocalClient).noquote()
                << "LocalClientWrapper::asynchSendDataToServer:" << frameText;

    if (m_connectState != Free) {
        qCDebug(lcLocalClient) << "LocalClientWrapper::asynchSendDataToServer:socket is not free:"
                               << m_connectState;
    } else {
        requestNewConnect(1);
    }
    return m_dataIndex;
}

bool LocalClientWrapper::synchSendDataToServer(const QString &serverName,
                                               const QString &data,
                                               int timeoutSeconds)
{
    if (serverName.isEmpty() || data.isEmpty()) {
        qCDebug(lcLocalClient).noquote().nospace()
                << "LocalClientWrapper::synchSendDataToServer:param null:" << serverName << ","
                << maskCredentialValues(data);
        return false;
    }

    QLocalSocket socket;
    socket.connectToServer(ns_localsocket::socketPath(serverName), QIODevice::ReadWrite);
    if (!socket.waitForConnected(timeoutSeconds * 1000) || !ns_localpeer::isPeerSameUser(socket))
        return false;

    const QString frameText = LocalSendData{m_dataIndex, 0, data}.toJsonStr();
    ++m_dataIndex;
    const qint64 written = socket.write(LocalSendData::toWire(frameText));
    if (!socket.waitForBytesWritten(kSynchWriteTimeoutMs)) {
        qCDebug(lcLocalClient).noquote()
                << "LocalClientWrapper::synchSendDataToServer:waitForBytesWritten failed:"
                << maskCredentialValues(data);
        socket.close();
        return false;
    }
    socket.disconnectFromServer();
    socket.close();
    return written > 0;
}

void LocalClientWrapper::reSendCached()
{
    if (m_connectState != Paused)
        return;
    m_connectState = Free;
    if (!m_cachedData.isEmpty())
        requestNewConnect(1);
}

void LocalClientWrapper::reset()
{
    m_socket->abort();
    m_cachedData.clear();
    m_dataIndex = 0;
}

void LocalClientWrapper::startTimeOutTimer()
{
    if (m_timeOutTimerId == 0)
        m_timeOutTimerId = startTimer(m_confirmTimeoutMs, Qt::CoarseTimer);
}

void LocalClientWrapper::stopTimerOutTimer()
{
    if (m_timeOutTimerId != 0) {
        killTimer(m_timeOutTimerId);
        m_timeOutTimerId = 0;
    }
}

void LocalClientWrapper::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timeOutTimerId)
        return;
    stopTimerOutTimer();
    // The disconnection re-sends the head frame on a new connection.
    m_socket->disconnectFromServer();
    m_connectState = Free;
    emit signal_sendresult(m_dataIndex, NotConfirmed);
}

void LocalClientWrapper::requestNewConnect(int delayMs)
{
    QTimer::singleShot(delayMs, this, &LocalClientWrapper::slot_OnRequestNewConnect);
}

void LocalClientWrapper::slot_OnRequestNewConnect()
{
    if (isTestEvniornment())
        qCDebug(lcLocalClient) << "slot_OnRequestNewConnect";
    if (m_connectState != Free) {
        qCDebug(lcLocalClient) << "LocalClientWrapper::slot_OnRequestNewConnect:socket is not free:"
                               << m_connectState;
        return;
    }
    m_connectState = Busy;
    startTimeOutTimer();
    {
        // A connection the server has not closed yet is dropped quietly: its
        // disconnection must not schedule another connection.
        const QSignalBlocker blocker(m_socket);
        m_socket->abort();
    }
    m_socket->connectToServer(ns_localsocket::socketPath(m_serverName), QIODevice::ReadWrite);
}

void LocalClientWrapper::slot_OnConnectServer()
{
    if (isTestEvniornment())
        qCDebug(lcLocalClient) << "Client::slot_OnConnectServer";
    if (!ns_localpeer::isPeerSameUser(*m_socket)) {
        failBusySend();
        return;
    }
    if (m_cachedData.isEmpty()) {
        m_connectState = Free;
        m_socket->disconnectFromServer();
        return;
    }
    const QString &frameText = m_cachedData.constFirst();
    m_socket->write(LocalSendData::toWire(frameText));
    m_socket->flush();
    if (isTestEvniornment())
        qCDebug(lcLocalClient).noquote() << "LocalClientWrapper::sendToServer:" << frameText;
}

void LocalClientWrapper::slot_OnReadData()
{
    stopTimerOutTimer();
    m_connectState = Free;
    const QString answer = LocalSendData::fromWire(m_socket->readAll());
    if (isTestEvniornment())
        qCDebug(lcLocalClient).noquote() << "LocalClientWrapper::slot_OnReadData:" << answer;
    const int index = getDataIndex(answer);
    deleteCachedData(index);
    emit signal_sendresult(index, Confirmed);
}

void LocalClientWrapper::slot_OnDisconnect()
{
    if (isTestEvniornment())
        qCDebug(lcLocalClient) << "LocalClientWrapper::slot_OnDisconnect";
    m_connectState = Free;
    if (!m_cachedData.isEmpty())
        requestNewConnect(kReconnectAfterDisconnectMs);
}

void LocalClientWrapper::slot_OnError(QLocalSocket::LocalSocketError error)
{
    qCDebug(lcLocalClient) << "LocalClientWrapper::slot_OnError:" << error;
    stopTimerOutTimer();
    if (m_connectState == Busy) {
        m_connectState = Free;
        emit signal_sendresult(m_dataIndex, SocketError);
    }
}

void LocalClientWrapper::failBusySend()
{
    {
        const QSignalBlocker blocker(m_socket);
        m_socket->abort();
    }
    stopTimerOutTimer();
    m_connectState = Free;
    emit signal_sendresult(m_dataIndex, SocketError);
}

int LocalClientWrapper::getDataIndex(const QString &frameText)
{
    LocalSendData frame;
    frame.fromJson(frameText);
    return frame.index;
}

void LocalClientWrapper::deleteCachedData(int index)
{
    if (!m_cachedData.isEmpty() && getDataIndex(m_cachedData.constFirst()) == index)
        m_cachedData.removeFirst();
}
