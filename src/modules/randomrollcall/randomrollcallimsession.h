#pragma once

#include "adapter/imsession/imsessiontoolbase.h"
#include "model/channelmsgdefine/immessagebase.h"

#include <QJsonArray>
#include <QString>

// The envelope of api "randomrollcall", version "1.0", with at most one of
// the two commands below.
class RandomRollCallMessage : public ImMessageBase
{
public:
    RandomRollCallMessage();
    // Attaches a "start" or "close" command; any other text or one without
    // "command" leaves the message without one.
    void fromJsonStr(const QString &text);
};

// The teacher's pick: the picked student's id and the students offered.
class RandomRollCallStartCmd : public ImMessageCmdBase
{
public:
    RandomRollCallStartCmd();
    void addToJsonObj(QJsonObject *object) const override;
    // A key of the wrong type reads as empty; a missing one leaves its field.
    void fromJsonObject(const QJsonObject &command) override;

    QString rollcallid;
    QJsonArray studentlist;
};

class RandomRollCallCloseCmd : public ImMessageCmdBase
{
public:
    RandomRollCallCloseCmd();
};

/*
 * Sends the roll call's "start" and "close" to the room and turns received
 * ones, and participants arriving and leaving, into signals. A pick is
 * obeyed only from the class's teacher (the envelope's sender), so that a
 * student cannot put a roll call on everybody's screen. A simulated student
 * of the demonstration ignores the roll call but still hears participants.
 *
 * Registered with the in-class session by the roll-call controller. GUI
 * thread; every signal comes from a handler the base posted to the event
 * loop.
 */
class RandomRollCallImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override;

    // The students offered to the page; the next "start" carries them.
    void addStudentList(const QJsonArray &students) { m_studentList = students; }
    QJsonArray studentList() const { return m_studentList; }

    // Dropped by the in-class session until it has joined the room.
    void RandomRollCallStart(const QString &rollcallid);
    void RandomRollCallClose();

Q_SIGNALS:
    // studentlist is the received array as indented JSON text.
    void signal_randomRollCallStart(const QString &rollcallid, const QString &studentlist);
    void signal_randomRollCallClose();
    void signal_student_enter(const QString &userid);
    void signal_student_leave(const QString &userid);
    void signal_teacher_enter();
    void signal_teacher_leave();

protected:
    void dealRecvMessage(const QString &message) override;
    void dealStudentJoin(const QString &userId, const QString &userName) override;
    void dealStudentJoinAck(const QString &userId, const QString &userName) override;
    void dealTeacherJoin(const QString &userId, const QString &userName) override;
    void dealTeacherLeave(const QString &userId) override;
    void dealStudentLeave(const QString &userId) override;

private:
    void send(ImMessageCmdBase *command);

    QJsonArray m_studentList;
};
