#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QThread>

#include <atomic>
#include <memory>

// A thread that only runs its event loop until told to exit.
class ProcessThread : public QThread
{
protected:
    void run() override { exec(); }
};

/*
 * Sends messages over the local-socket link without ever blocking its caller:
 * the socket work runs on a worker thread of its own, one send at a time, each
 * message as one frame (no confirmation) on a fresh connection. Must be
 * created without a parent: it moves itself to its worker thread.
 *
 * sendDataToServer() and reset() are called from the owner's thread;
 * signal_sendresult is emitted on the worker thread.
 */
class NonBlockLocalClient : public QObject
{
    Q_OBJECT

public:
    enum SendResult { Sent = 0, NotWritten = 1, NotConnected = 2, NothingToSend = 3 };

    NonBlockLocalClient();
    // Waits for the worker thread to end, however long its current send takes.
    ~NonBlockLocalClient() override;

    void sendDataToServer(const QString &serverName, const QString &data);
    // Drops waiting sends and ends the worker thread; true when it ended
    // within 2000 ms (a send under way can hold it longer).
    bool reset();

    // 5000 ms to connect and 6000 ms to write unless a test shortens them.
    void setTimeouts(int connectMs, int writeMs);

Q_SIGNALS:
    void signal_sendtoserver(const QString &serverName, const QString &data);
    void signal_sendresult(const QString &data, int result);

private:
    void slot_OnSendToServer(const QString &serverName, const QString &data);
    void slot_OnSendResult(const QString &data, int result);
    int sendFrame(const QString &serverName, const QString &data);

    std::unique_ptr<ProcessThread> m_thread;
    int m_dataIndex = 0; // worker thread only
    std::atomic<int> m_connectTimeoutMs{5000};
    std::atomic<int> m_writeTimeoutMs{6000};

    QMutex m_sendLock; // guards the two below together
    QList<QPair<QString, QString>> m_pendingSends;
    bool m_isSending = false;
};
