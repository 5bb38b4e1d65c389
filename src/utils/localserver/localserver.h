#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

/*
 * Listens for frames of the local-socket link (see LocalSendData), one frame
 * per connection, and confirms the frames that ask for it. Only processes of
 * the same user can connect. Works on the thread it lives on.
 */
class LocalServerWrapper : public QObject
{
    Q_OBJECT

public:
    explicit LocalServerWrapper(QObject *parent = nullptr);

    // True when listening, also when it already listened (under any name).
    bool startServer(const QString &name);
    void stopServer();

Q_SIGNALS:
    // The "data" of each frame received; empty for text that is no frame.
    void signal_recvdata(const QString &data);

private:
    void acceptConnection();
    void readClientData(QLocalSocket *socket);
    void disconnectClient(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    QString m_serverName;
};
