#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BrokerLogins;
class BrokerProcess;
class ClassStore;
class ServerRelay;

/*
 * The class server's broker: a Mosquitto child on a loopback port whose
 * password file holds the tokens the server gave out (as hashes) and whose
 * access list keeps each user to the rooms of its classes. After log-ins
 * the files are written anew and the broker reloads them, once for a burst
 * of them. The server's own client relays the teacher's rewards and class
 * starts and ends as pushes. The files live in an owner-only folder; a
 * broker that dies is started again on the same port, and its address is
 * not handed out meanwhile.
 */
class BrokerHost
{
public:
    explicit BrokerHost(ClassStore &store);
    ~BrokerHost();

    bool start(const QString &folder, quint16 port);
    void stop();
    // Any thread: calls back, on a thread of its own, once the broker takes
    // every token kept before the call, or with false when it does not in
    // time. Nothing waits meanwhile.
    void whenTokensKnown(std::function<void(bool known)> done);

    // Any thread: tells the sessions of the user that are in a class room
    // now that the account signed in elsewhere, so that they leave instead
    // of trying for ever with a token the broker no longer takes. Said
    // before the new token is published.
    void tellSignedInElsewhere(const QString &userId);
    // Tells the class that a member's phone uploaded a picture (notice: the
    // client's JSON of provider, userid, url and roomid); true once the
    // broker has it. Any thread but the relay's.
    bool tellPhoneUpload(const QString &roomId, const QString &notice);
    // Tells the class a red-packet game's message (the in-class message's
    // JSON, in the name of the class's teacher); true once the broker has it.
    // Any thread but the relay's.
    bool tellRedPacketGame(const QString &roomId, const QString &message);

    // "http://127.0.0.1:<port>/", as the channel and the media kit name it.
    QString address() const;
    quint16 port() const { return m_port; }
    qint64 processId() const;
    // False while a broker that died is being started again.
    bool isRunning() const;

private:
    bool writeFiles();
    // Writes the files with a new password of the reload's own identity and
    // makes the broker read them; true once the broker takes that password.
    bool publishTokens();
    bool isTeacher(const QString &roomId, const QString &userId);

    ClassStore &m_store;
    QString m_folder;
    quint16 m_port = 0;
    QString m_serverToken;
    std::unique_ptr<BrokerProcess> m_process;
    std::unique_ptr<ServerRelay> m_relay;
    // The teachers' rooms, read by the relay's network thread, and the
    // reload identity's password line, written by the log-ins' thread.
    QMutex m_mutex;
    QHash<QString, QStringList> m_teacherRooms;
    QByteArray m_reloadLine;
    // One writer of the files at a time.
    QMutex m_filesMutex;
    std::unique_ptr<BrokerLogins> m_logins;
};
