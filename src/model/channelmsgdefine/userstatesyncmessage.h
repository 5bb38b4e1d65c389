#pragma once

#include "model/channelmsgdefine/immessagebase.h"

#include <QList>
#include <QString>

// One user's state in an "alluserstates" message.
struct UserStateEntry
{
    QString id;
    int hp = 0; // hand raised: 1 yes
    int au = 0; // authorised to draw: 1 yes
    int dm = 0; // document mode of the authorisation
    int sn = 0; // stars
};

// The "sync" command: the states of the users in list order.
class SyncAllStudentsStateCmd : public ImMessageCmdBase
{
public:
    SyncAllStudentsStateCmd();
    // Appends, duplicates and empty ids included.
    void addUserState(const QString &id, int hp, int au, int dm, int sn);
    void addToJsonObj(QJsonObject *object) const override;
    // A missing or malformed entry field reads as empty or 0.
    void fromJsonObject(const QJsonObject &command) override;

    QList<UserStateEntry> states;
};

/*
 * The message with which the teacher tells a user who joins a running class
 * the state of every other participant: "alluserstates", version "1", no
 * ordering header. It has no command until init() or fromJsonStr() gives it
 * one.
 */
class AllUserStateMessage : public ImMessageBase
{
public:
    AllUserStateMessage();
    void init();
    // Does nothing before init().
    void addUserState(const QString &id, int hp, int au, int dm, int sn);
    QList<UserStateEntry> getUserStates() const;
    // Takes the command only when its "cmd" is exactly "sync".
    void fromJsonStr(const QString &text);
};

// Sends the message to receiver alone through the in-class session; before
// the channel's login it waits in the channel's cache.
void sendAllUserStateMessage(AllUserStateMessage &message, const QString &receiver);

/*
 * Applies a received "alluserstates" message: each listed user's state
 * arrives, in list order, as one "sync" state text through the in-class
 * session's signal_onReceivedUserState, exactly as if it had come alone.
 * Only the class's teacher may send it.
 */
void dealAllUserStateMessage(const QString &message);
