#pragma once

#include "model/registeredanswer.h"

#include <QString>

/*
 * What the in-class records (the messages of this folder) ask of the
 * in-class session, which sits above them: the request numbers, the send
 * paths they use, and the hand-over of a user state they read. The session's
 * unit registers the answer; current() is the session in hand
 * (ImSession::imSession) at each call, whoever set it, so a record sends
 * nothing while there is none. GUI thread.
 */
class InClassSender : public RegisteredAnswer<InClassSender>
{
public:
    virtual ~InClassSender() = default;

    // The next request number of the session.
    virtual int nextRequestId() = 0;
    // The session's send paths of the same names.
    virtual void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline)
            = 0;
    virtual void sendStreamMessageWithByPass(const QString &message, const QString &target) = 0;
    virtual void sendSmallClassGroupInfo(bool first) = 0;
    // Tells the session's listeners of the states received for userId.
    virtual void takeReceivedUserState(const QString &userId, const QString &states) = 0;
};

/*
 * The same for the online document session (OnlineDocSession::instance()),
 * which carries the note boards' commands: its unit registers the answer,
 * null while there is no such session. GUI thread.
 */
class DocumentSessionSender : public RegisteredAnswer<DocumentSessionSender>
{
public:
    virtual ~DocumentSessionSender() = default;

    // The session's syncNoteState: target's note board shows (noteState 1)
    // or hides.
    virtual void syncNoteState(const QString &docId,
                               const QString &actorId,
                               const QString &actorType,
                               int page,
                               int noteState,
                               const QString &target)
            = 0;
};
