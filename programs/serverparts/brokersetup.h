#pragma once

#include "childprocess.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

/*
 * What a Mosquitto broker playing the in-class channel's message server is
 * given: a password file of the users and their tokens, an access list that
 * lets each user into its own rooms only, where it publishes only on topics
 * that carry its own id (so a topic names its sender), reads its own
 * directed topic only, and only the server's identity publishes on a room's
 * "push" topic (the media kit's records under a room's "media/" are readable
 * by its users and writable by each under its own id only), and a
 * configuration with a loopback listener (and a TLS one when a certificate
 * is given) that refuses packets larger than the largest in-class message.
 * The broker runs as the user that starts it, so it reads its files in the
 * owner-only folder they are kept in.
 */
namespace BrokerSetup {

// The login of the server's own client, the only one that pushes.
inline constexpr const char *ServerIdentity = "classdesk-server";

struct User
{
    QString id;
    QString role; // "teacher", "assistant" or "student"
    QStringList rooms;
};

// A password file line: the token kept as a salted PBKDF2 hash in the
// broker's own form, so that the file holds no token in the clear. Empty
// (and a warning) for an id that cannot be a topic level: such a user is
// not let into the broker, nor into the access list, nor are such rooms.
QByteArray passwordLine(const QString &userId, const QString &token);
QByteArray accessList(const QList<User> &users);

struct Listeners
{
    quint16 port = 0;
    quint16 tlsPort = 0; // 0: no TLS listener
    QString certificateFile;
    QString keyFile;
};
QByteArray
configuration(const QString &passwordFile, const QString &accessFile, const Listeners &listeners);

// What one member may publish: a burst of this many messages at once, and
// this many a second after it, well above what a busy class's member sends.
inline constexpr int MemberBurstMessages = 1000;
inline constexpr int MemberMessagesPerSecond = 100;

// The configuration's lines that load the broker's rate per member (the
// server's own identity not counted) from that folder; empty, with a warning,
// when the library is not there.
QByteArray memberRate(const QString &libraryFolder);

// A port of 127.0.0.1 free at the moment of asking, below the kernel's range
// for outgoing connections' own ports (where there is room below it).
quint16 freeLoopbackPort();

} // namespace BrokerSetup

/*
 * The broker as a child process, started from a configuration file and
 * stopped by the process id it was started with. It ends with the program
 * that started it, however that program ends: the kernel sends it SIGTERM
 * when the thread that started it is gone (start it from the main thread).
 * A pid file beside the configuration names it, so that a later start on
 * the same configuration first ends a broker an earlier run left behind.
 * Once it runs it is watched: a broker that dies is started again on the
 * same configuration, and so on the same ports.
 */
class BrokerProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWaitMs = 10000;

    explicit BrokerProcess(QObject *parent = nullptr);
    ~BrokerProcess() override;

    // Ends a broker left running on this configuration, starts the broker
    // and waits until its listeners are open; false (and the broker's log
    // as a warning) when it does not get there.
    bool start(const QString &configurationFile);
    // Makes the broker read its password file and access list again; any
    // thread.
    void reload();
    void stop();
    // Any thread.
    bool isRunning() const;
    qint64 processId() const;
    // "<configuration's folder>/mosquitto.pid".
    static QString pidFileOf(const QString &configurationFile);

Q_SIGNALS:
    // The broker died; it is being started again.
    void died();
    // The broker runs again after it died.
    void restarted();

private:
    void writePidFile() const;
    static void endLeftBroker(const QString &configurationFile);

    KeptChild m_child;
    QString m_configurationFile;
};
