#pragma once

#include "adapter/imsession/defaultimsession.h"
#include "adapter/imsession/defaultstreamsession.h"
#include "clientcontext.h"
#include "model/usermanager.h"

#include <QString>

#include <memory>

class ClassEntry;
class User;

// Signs the user in on the class-state store and gives the channel manager a
// channel that retries at test pace: what the program has before a class
// board enters the message room. False when the sign-in does not finish.
bool prepareMessageChannel(const QString &userId);

// Signs the user in on the class-state store and logs the session in on the
// message server the context names ("imserverUrl"), as the program does
// before it joins the class room. entered turns true once the room was asked
// for, so that the caller leaves it again. False when the login does not come
// in time.
bool enterMessageRoom(ImSession &session, const QString &userId, int timeoutMs, bool &entered);

/*
 * One logged-in participant of a live class over the real channel: the
 * application context with its user and class, the channel manager's room
 * entered on the message server, the in-class session joined and started,
 * the stream session and the user registry over it. The client's statics
 * allow one per process; the class-state store (UserStateStore) must be
 * running. GUI thread.
 */
class ClassClient
{
public:
    struct Identity
    {
        QString userId;
        QString name;
        QString role; // "teacher" or "student"
        QString token;
        QString appId;
        QString roomId;
        QString teacherId;
    };

    ClassClient(const Identity &identity, const QString &serverAddress);
    ~ClassClient();
    ClassClient(const ClassClient &) = delete;
    ClassClient &operator=(const ClassClient &) = delete;

    // Signs the user in, enters the room and, once logged in, joins and
    // starts the session; false when the login does not come in time.
    bool enter(int timeoutMs);
    void leave();

    const Identity &identity() const { return m_identity; }
    ClassEntry &classEntry() { return *m_context.currentClass; }
    DefaultImSession &session() { return m_session; }
    DefaultStreamSession &streamSession() { return m_streamSession; }
    UserManager &users() { return m_users; }

private:
    Identity m_identity;
    ClientContext m_context;
    std::unique_ptr<User> m_user;
    DefaultImSession m_session;
    DefaultStreamSession m_streamSession;
    UserManager m_users;
    bool m_entered = false;
};
