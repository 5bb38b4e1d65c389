#pragma once

#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "testengine.h"

#include <memory>

class ClassController;
class ClientContext;

/*
 * A same-city class on a real broker: this process is one participant's
 * client (the context's user), the other participant a channel peer in a
 * process of its own; further students only send as themselves. The test
 * engine is both the media engine and the live context that plays the main
 * stream.
 */
class SameCityRoom
{
public:
    struct Member
    {
        QString userId;
        QString name;
        QString role; // "teacher" or "student"
    };

    // Starts broker, store and engine, enters the client and then the peer;
    // the client's context gets the controller made by makeController, a
    // large-group small class and the main stream's address.
    bool start(const QString &roomId,
               const Member &self,
               const Member &peer,
               const QString &teacherId,
               const QString &liveUrl,
               ClassController *(*makeController)(ClientContext *));
    void stop();
    // Before start: another student of the class.
    void addStudent(const QString &userId) { m_students.append(userId); }
    // A message of that student to the room, on its own login.
    bool sendAs(const QString &userId, const QString &text);

    ClassClient &client() { return *m_client; }
    ChannelPeer &peer() { return m_peer; }
    const ChannelPeer &peer() const { return m_peer; }

private:
    QString m_roomId;
    QStringList m_students;
    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_client;
    ChannelPeer m_peer;
};
