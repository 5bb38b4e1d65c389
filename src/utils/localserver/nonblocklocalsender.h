#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalSocket>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

// A thread that only runs its event loop until told to exit.
class ProcessThread : public QThread
{
protected:
    void run() override { exec(); }
};

/*
 * Sends messages to local servers without ever blocking its caller: each
 * message goes on a fresh connection of its own, made on a worker thread, one
 * attempt at a time and strictly in the order the messages were handed in.
 * The links that use it differ only in how a message is put on the wire and in
 * their log lines (see Wire). Must be created without a parent: it moves
 * itself to its worker thread.
 *
 * sendDataToServer() and reset() are called from the owner's thread;
 * signal_sendresult is emitted on the worker thread, once per attempt.
 */
class NonBlockLocalSender : public QObject
{
    Q_OBJECT

public:
    enum SendResult { Sent = 0, NotWritten = 1, NotConnected = 2, NothingToSend = 3 };

    // What one link's sends look like.
    struct Wire
    {
        // Called on the worker thread once a connection stands: the bytes
        // that carry the data. It may keep state of its own.
        std::function<QByteArray(const QString &data)> encode;
        // Critical log line when the server name or the data is empty.
        const char *emptyParamLog = "";
        // Info log line when a send waits behind another; none when null.
        const char *queuedLog = nullptr;
        // Logs a failed connection; nothing is logged when empty.
        std::function<void(QLocalSocket::LocalSocketError error)> logNotConnected;
        int connectTimeoutMs = 5000;
        int writeTimeoutMs = 5000;
    };

    // Waits for the worker thread to end, however long its current send takes.
    ~NonBlockLocalSender() override;

    void sendDataToServer(const QString &serverName, const QString &data);
    // Drops waiting sends and ends the worker thread; true when it ended
    // within 2000 ms (a send under way can hold it longer). Nothing handed in
    // afterwards is performed.
    bool reset();

    void setTimeouts(int connectMs, int writeMs);

Q_SIGNALS:
    void signal_sendtoserver(const QString &serverName, const QString &data);
    void signal_sendresult(const QString &data, int result);

protected:
    explicit NonBlockLocalSender(Wire wire);

private:
    void slot_OnSendToServer(const QString &serverName, const QString &data);
    void slot_OnSendResult(const QString &data, int result);
    int sendOnce(const QString &serverName, const QString &data);

    std::unique_ptr<ProcessThread> m_thread;
    Wire m_wire; // encode is used on the worker thread only
    std::atomic<int> m_connectTimeoutMs;
    std::atomic<int> m_writeTimeoutMs;

    QMutex m_sendLock; // guards the two below together
    QList<QPair<QString, QString>> m_pendingSends;
    // From the hand-over of an attempt until the last waiting send is done, so
    // that a new send always queues behind the ones already waiting.
    bool m_isSending = false;
};
