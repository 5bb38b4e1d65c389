#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <functional>

/*
 * Local-socket peers for the tests of the links: names unique per process so
 * parallel tests never meet, a frame server whose answers a test decides, a
 * listener that never accepts, and a way to listen as another user.
 */
namespace LocalSocketPeers {
// "cdt-<tag>-<pid>-<n>", new on every call; the socket lies in the test's
// temporary folder. Kept short: a socket path holds 107 bytes, and a server
// that opens its socket to all users binds it in a folder beside its path
// first, which takes nine bytes more.
QString uniqueName(const QString &tag);
// A unique socket path in a folder every user may write to, where a server of
// another user can stand at the path a client is given.
QString sharedSocketPath(const QString &tag);
} // namespace LocalSocketPeers

// Takes one frame per readable-data notification, as the link's servers do,
// records it and answers as the test says.
class FrameServer : public QObject
{
    Q_OBJECT

public:
    struct Reply
    {
        QByteArray bytes;  // written back when not empty
        bool close = true; // disconnect after answering
    };
    using Policy = std::function<Reply(const QString &frame, int frameNumber)>;

    explicit FrameServer(QObject *parent = nullptr);
    bool listen(const QString &name);
    QString name() const { return m_server.serverName(); }

    void setPolicy(Policy policy) { m_policy = std::move(policy); }
    static Reply echo(const QString &frame, int) { return {frame.toUtf8(), true}; }
    static Reply silent(const QString &, int) { return {QByteArray(), false}; }

    QStringList frames() const { return m_frames; }
    int connections() const { return m_connections; }

Q_SIGNALS:
    void frameReceived(const QString &frame);

private:
    void onNewConnection();

    QLocalServer m_server;
    Policy m_policy;
    QStringList m_frames;
    int m_connections = 0;
};

// A listening socket that never accepts: connections complete in the kernel
// and a peer's writes stall once the socket buffers are full.
class DeafListener
{
public:
    explicit DeafListener(const QString &name);
    ~DeafListener();
    bool isValid() const { return m_listener >= 0; }
    QString name() const { return m_name; }
    // A connection is waiting to be accepted.
    bool hasConnection() const;

private:
    QString m_name;
    QString m_path;
    int m_listener = -1;
};

// While it lives, the process acts as another user (effective uid), so that
// a socket made meanwhile belongs to that user. Needs root, and test
// folders the other user can reach (available() says whether both hold).
class ForeignUserScope
{
public:
    static bool available();
    ForeignUserScope();
    ~ForeignUserScope();
};
