#pragma once

#include <QLocalSocket>
#include <QObject>
#include <QStringList>

/*
 * One frame of the local-socket link: a compact JSON object
 * {"data":…,"index":…,"needAck":…}, one frame per connection, sent as UTF-8
 * with neither length prefix nor terminator. A confirmation is the server
 * writing the received frame text back unchanged.
 */
struct LocalSendData
{
    int index = 0;
    int needAck = 0;
    QString data;

    void fromJson(const QString &json);
    QString toJsonStr() const;

    static QByteArray toWire(const QString &frameText);
    // Decodes received bytes as UTF-8, cut at the first NUL byte.
    static QString fromWire(const QByteArray &bytes);
};

/*
 * Sends frames that ask for confirmation and keeps each one cached until the
 * server has confirmed it; an unconfirmed frame is sent again on a new
 * connection. Works on the thread it lives on; signal_sendresult comes from
 * that thread's event loop.
 */
class LocalClientWrapper : public QObject
{
    Q_OBJECT

public:
    enum ConnectState { Free = 0, Busy = 1, Paused = 2 };
    enum SendResult { Confirmed = 0, NotConfirmed = 1, SocketError = 2 };

    explicit LocalClientWrapper(QObject *parent = nullptr);

    // Queues one frame and returns its index; the first after construction
    // or reset() is 1.
    int asynchSendDataToServer(const QString &serverName, const QString &data);
    // Sends one frame on a connection of its own without waiting for a
    // confirmation; blocks the calling thread while it connects and writes.
    bool synchSendDataToServer(const QString &serverName, const QString &data, int timeoutSeconds);
    void reSendCached();
    void reset();

    void startTimeOutTimer();
    void stopTimerOutTimer();
    // 10000 ms unless a test shortens it.
    void setConfirmTimeoutMs(int milliseconds) { m_confirmTimeoutMs = milliseconds; }

Q_SIGNALS:
    // result: 0 the frame of that index was confirmed; 1 no confirmation in
    // time; 2 socket error while busy. For 1 and 2, index is the last index
    // handed out.
    void signal_sendresult(int index, int result);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void slot_OnRequestNewConnect();
    void slot_OnConnectServer();
    void slot_OnReadData();
    void slot_OnDisconnect();
    void slot_OnError(QLocalSocket::LocalSocketError error);

    void requestNewConnect(int delayMs);
    static int getDataIndex(const QString &frameText);
    void deleteCachedData(int index);
    void failBusySend();

    QLocalSocket *m_socket;
    QString m_serverName;
    int m_dataIndex = 0;
    int m_timeOutTimerId = 0;
    int m_confirmTimeoutMs = 10000;
    QStringList m_cachedData;
    int m_connectState = Free;
};
