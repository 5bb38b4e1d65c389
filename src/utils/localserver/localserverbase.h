#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

/*
 * A local server for the links to our helper programs: listens for this
 * user's processes only, accepts every connection and leaves what arrives on
 * it to the link (readClientData). Lives and works on the thread that made it;
 * signal_recvdata is emitted there.
 */
class LocalServerBase : public QObject
{
    Q_OBJECT

public:
    // True when listening, also when it already listened (under any name).
    bool startServer(const QString &name);
    // Stops listening; connections already accepted stay until their peers
    // close them.
    void stopServer();

Q_SIGNALS:
    void signal_recvdata(const QString &data);

protected:
    // logName starts the log lines ("<logName>::startServer:…").
    LocalServerBase(const char *logName, QObject *parent);

    // Bytes are ready on an accepted connection.
    virtual void readClientData(QLocalSocket *socket) = 0;

private:
    void acceptConnection();
    void disconnectClient(QLocalSocket *socket);

    const char *m_logName;
    QLocalServer *m_server = nullptr;
    QString m_serverName;
};
