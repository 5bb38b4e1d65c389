#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <atomic>

/*
 * What a Mosquitto broker playing the in-class channel's message server is
 * given: a password file of the users and their tokens, an access list that
 * lets each user into its own rooms only (it reads its own directed topic
 * only, and only the server's identity publishes on a room's "push" topic;
 * the media kit's records under a room's "media/" are readable by its users
 * and writable by each under its own id only), and a configuration with a
 * loopback listener (and a TLS one when a certificate is given).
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
// broker's own form, so that the file holds no token in the clear.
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

// A port of 127.0.0.1 free at the moment of asking.
quint16 freeLoopbackPort();
// As root the broker drops to the "mosquitto" user: it must reach and read
// its files (every folder above them becomes searchable).
void handToBrokerUser(const QString &folder, const QStringList &files);

} // namespace BrokerSetup

/*
 * The broker as a child process, started from a configuration file and
 * stopped by the process id it was started with.
 */
class BrokerProcess
{
public:
    static constexpr int kWaitMs = 10000;

    BrokerProcess();
    ~BrokerProcess();

    // Starts the broker and waits until its listeners are open; false (and
    // the broker's log as a warning) when it does not get there.
    bool start(const QString &configurationFile);
    // Makes the broker read its password file and access list again; any
    // thread.
    void reload();
    void stop();
    bool isRunning() const;
    qint64 processId() const;

private:
    QProcess m_process;
    bool m_running = false;
    std::atomic<qint64> m_runningPid{0}; // for reloads from other threads
};
