#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class BrokerProcess;
class ClassStore;
class ServerRelay;

/*
 * The class server's broker: a Mosquitto child on a loopback port whose
 * password file holds the tokens the server gave out (as hashes) and whose
 * access list keeps each user to the rooms of its classes. After every
 * log-in the files are written anew and the broker reloads them. The
 * server's own client relays the teacher's rewards and class starts and
 * ends as pushes. The files live in an owner-only folder; a broker that dies
 * is started again on the same port, and its address is not handed out
 * meanwhile.
 */
class BrokerHost
{
public:
    explicit BrokerHost(ClassStore &store);
    ~BrokerHost();

    bool start(const QString &folder, quint16 port);
    void stop();
    // Writes the files from the store and makes the broker read them; true
    // once the broker accepts that user's token.
    bool refresh(const QString &userId, const QString &token);

    // "http://127.0.0.1:<port>/", as the channel and the media kit name it.
    QString address() const;
    quint16 port() const { return m_port; }
    qint64 processId() const;
    // False while a broker that died is being started again.
    bool isRunning() const;

private:
    void writeFiles();
    bool isTeacher(const QString &roomId, const QString &userId);

    ClassStore &m_store;
    QString m_folder;
    quint16 m_port = 0;
    QString m_serverToken;
    std::unique_ptr<BrokerProcess> m_process;
    std::unique_ptr<ServerRelay> m_relay;
    // The teachers' rooms, read by the relay's network thread.
    QMutex m_mutex;
    QHash<QString, QStringList> m_teacherRooms;
};
