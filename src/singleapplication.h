#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class ClassEntry;
class QLocalServer;
class QLocalSocket;
class QWidget;

/*
 * Keeps one copy of the program running per user. At start-up the guard
 * connects to the local socket named after the executable, in the user's own
 * socket folder (so that other users' copies neither answer nor block it):
 * when a copy
 * answers, this process hands it its arguments in one packet and is the
 * second instance; otherwise it listens under that name as the first
 * instance, reads the packet of every later copy, raises its bound window and
 * hands a forwarded launch URL on through signal_activeClient.
 *
 * Packet (integers 32-bit signed, little-endian): total length including the
 * 8-byte header, argument count, then each argument followed by one NUL
 * byte; at most kMaxPacketBytes.
 *
 * GUI thread only. The second instance blocks while it connects and writes,
 * before any window exists; the first instance never blocks on a copy.
 */
class SingleApplication : public QObject
{
    Q_OBJECT

public:
    // Kind of the last forwarded launch, read by the main window.
    enum LaunchType {
        LaunchType_None = -1,
        // A launch URL without the user record.
        LaunchType_Class = 1,
        // A launch URL that carried the user record; kept for later launches.
        LaunchType_WithUser = 2,
    };

    static constexpr int kMaxPacketBytes = 10240;
    static constexpr int kHeaderBytes = 8;

    // The guard of this process, named after the executable; deleted at exit.
    static SingleApplication *instance();

    // A guard listening under serverName (tests use names of their own).
    explicit SingleApplication(const QString &serverName, QObject *parent = nullptr);
    ~SingleApplication() override;

    // First call only: finds a running copy and hands it the arguments, or
    // starts this copy's server.
    void initArgs(int &argc, char **argv);
    bool isRunning() const { return mRunning; }
    // A restart was asked for; main starts a new copy after the event loop.
    bool isRestartRequested() const { return mRestart; }
    void bindToActiveWindow(QWidget *window);
    void restartClient();
    void uninit();

    QStringList &getParams() { return mParams; }
    int getLaunchType() const { return mLaunchType; }
    // The class id in the forwarded launch URL; empty when there is none.
    QString getRoomIdInParam() const;

    // The packet for these arguments. Arguments that do not fit are left off
    // from the first one that does not, with the count to match.
    static QByteArray makePacket(const QList<QByteArray> &arguments);
    // The arguments of a whole, well-formed packet; false for anything else.
    static bool parsePacket(const QByteArray &packet, QList<QByteArray> *arguments);

    // Test seams; production values are 5000, 30000 and 10000 ms.
    void setTimeouts(int connectMs, int writeMs, int readMs);

signals:
    // Another start handed over a launch URL (getParams() holds it).
    void signal_activeClient(const ClassEntry *classEntry);

private slots:
    void _newLocalConnection();

private:
    bool sendToRunningInstance(QLocalSocket &socket);
    void _newLocalServer();
    void takeForwardedLaunch(const QList<QByteArray> &arguments);
    void _activateWindow();

    bool mRunning = false;
    bool mRestart = false;
    bool mInited = false;
    QLocalServer *mLocalServer = nullptr;
    QString mServerName;
    QPointer<QWidget> mActiveWindow;
    int mArgc = 0;
    char **mArgv = nullptr;
    QStringList mParams;
    int mLaunchType = LaunchType_None;

    int mConnectTimeoutMs = 5000;
    int mWriteTimeoutMs = 30000;
    int mReadTimeoutMs = 10000;
};
