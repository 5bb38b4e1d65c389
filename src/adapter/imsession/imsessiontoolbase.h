#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

/*
 * Base of the class-tool modules that own one in-class message kind, named by
 * its "api". A tool registers itself with the in-class session, which then
 * hands it every received message of its api, tells it of teachers and
 * students joining, acknowledging and leaving, and forwards the requests for
 * the tools' current state; the tool unregisters itself before it goes.
 *
 * Each notification becomes a call of a virtual handler posted to the event
 * loop: the handler runs after the session's receive code has returned, and
 * not at all when the tool is destroyed first. GUI thread only; the session
 * does not own its tools.
 */
class ImSessionToolBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The api whose messages this tool receives.
    virtual QString getApiName() const = 0;

    // Entry points for the in-class session. Join, acknowledgement and leave
    // reach a handler only for userType "teacher" or "student", exactly.
    void onRecvMsg(const QString &message);
    void onUserJoin(const QString &userId, const QString &userName, const QString &userType);
    void onUserJoinAck(const QString &userId, const QString &userName, const QString &userType);
    void onUserLeave(const QString &userId, const QString &userType);
    // requesterId is the user who asked for the current state.
    void onRecvSyncStateRequest(const QString &requesterId);

    // Sends through the in-class session (ImSession::imSession); an empty
    // target is the whole room. Without a session nothing is sent.
    void sendMsgAfterJoin(const QString &message, const QString &target);
    void sendMsgAfterJoinWithByPass(const QString &message, const QString &target);
    // Once the class runs; before that, withCache holds the message until
    // the start and otherwise it is dropped.
    void sendMsgAfterStartClass(const QString &message, const QString &target, bool withCache);
    // Under the type "subType"; may be lost.
    void sendLowQualityMessage(const QString &message, const QString &target);

protected:
    // The sender a received message names: its own sender field, else the
    // envelope's actor; empty when it names neither.
    static QString senderOf(const QJsonObject &envelope);
    // Whether senderId is the class's teacher, or a user the room knows as a
    // teacher: the only sender whose class-tool commands are obeyed.
    static bool isClassTeacher(const QString &senderId);
    // Whether the envelope's sender is the class's teacher; when not, logs
    // that the command (named by what) was dropped.
    bool isFromClassTeacher(const QJsonObject &envelope, const char *what) const;

    // The handlers; the base ones do nothing.
    virtual void dealRecvMessage(const QString &message);
    virtual void dealStudentJoin(const QString &userId, const QString &userName);
    virtual void dealStudentJoinAck(const QString &userId, const QString &userName);
    virtual void dealTeacherJoin(const QString &userId, const QString &userName);
    virtual void dealTeacherJoinAck(const QString &userId, const QString &userName);
    virtual void dealTeacherLeave(const QString &userId);
    virtual void dealStudentLeave(const QString &userId);
    virtual void dealSyncStateRequest(const QString &requesterId);

private:
    template<typename Handler>
    void post(Handler handler);
};
