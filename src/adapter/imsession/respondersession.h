#pragma once

#include <QObject>
#include <QString>

/*
 * The responder session: the "responder" commands of the quick-answer
 * contest, in which the teacher starts a responder and the students race to
 * answer first. Its one instance is made at start-up; instance() is null
 * until then. GUI thread only; an empty target addresses the whole room.
 */
class ResponderSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static ResponderSession *responderSession;
    static ResponderSession *instance() { return responderSession; }

    // 1, 2, 3 ... for the program's run, across classes.
    virtual int getNextResponderId() = 0;
    // Peers get timeout + 5.
    virtual void startResponder(int id, int timeout, const QString &target) = 0;
    virtual void closeResponder(int id, const QString &target) = 0;
    virtual void sendResponderResult(int id,
                                     const QString &winUserId,
                                     const QString &winUserName,
                                     const QString &useTime,
                                     const QString &target)
            = 0;
    // The current user answers.
    virtual void answerResponder(int id, const QString &target) = 0;
    virtual bool enabled() const { return true; }
    virtual void enableSend() = 0;
    virtual void reset() = 0;
};
