#pragma once

#include <QObject>
#include <QString>

/*
 * The in-class session: sends and receives the JSON messages of the class
 * room. One session, ImSession::imSession, is made at start-up; until then it
 * is null and nothing is sent.
 */
class ImSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static ImSession *imSession;

    // Sends a "userState" message about actorId; an empty target is the room.
    virtual void sendUserState(const QString &actorId, const QString &states, const QString &target)
            = 0;
    // Sends the small-class groups to the room as a "group" message.
    virtual void sendSmallClassGroupInfo(bool first) = 0;

Q_SIGNALS:
    // A user-state text arrived for userId, alone or as part of an
    // "alluserstates" message.
    void signal_onReceivedUserState(const QString &userId, const QString &states);
    // A participant's join or leave message, which carries its "actorId".
    void signal_userJoined(const QString &message);
    void signal_userLeft(const QString &message);
};
