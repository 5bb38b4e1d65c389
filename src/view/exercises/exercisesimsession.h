#pragma once

#include "adapter/imsession/imsessiontoolbase.h"
#include "model/channelmsgdefine/immessagebase.h"

#include <QString>

// The envelope of api "exercises", version "1.0", with at most one of the
// five exercise commands below.
class ExercisesMessage : public ImMessageBase
{
public:
    ExercisesMessage();
    // Attaches the command its case-sensitive "cmd" names; any other name, or
    // a text without "command", leaves the message without one.
    void fromJsonStr(const QString &text);
};

// A command that carries the teacher page's exercise document ("strcmd") as
// JSON text, passed through untouched.
class ExercisesDocumentCmd : public ImMessageCmdBase
{
public:
    void addToJsonObj(QJsonObject *object) const override;
    // A "strcmd" that is not a string reads as empty.
    void fromJsonObject(const QJsonObject &command) override;

    QString strcmd;

protected:
    explicit ExercisesDocumentCmd(const QString &name);
};

// Also names the tool in both languages, for other clients.
class ExercisesStartCmd : public ExercisesDocumentCmd
{
public:
    ExercisesStartCmd();
    void addToJsonObj(QJsonObject *object) const override;
    // A "bimagehave" that is not a boolean reads as false.
    void fromJsonObject(const QJsonObject &command) override;

    bool bimagehave = false;
};

class ExercisesTeachingCmd : public ExercisesDocumentCmd
{
public:
    ExercisesTeachingCmd();
};

class ExercisesAnswerEndCmd : public ExercisesDocumentCmd
{
public:
    ExercisesAnswerEndCmd();
};

class ExerciseCorrectAnswer : public ExercisesDocumentCmd
{
public:
    ExerciseCorrectAnswer();
};

class ExercisesCloseCmd : public ImMessageCmdBase
{
public:
    ExercisesCloseCmd();
};

/*
 * Sends the teacher's exercise commands and turns received ones into
 * signals; it keeps no exercise state (the exercises manager does). The
 * commands are the teacher's: one from any other sender is logged and
 * dropped, so that a student cannot put an exercise on everybody's screen.
 * A simulated student of the demonstration ignores them all.
 *
 * A receiver is a user id, or empty for the whole class. Nothing is queued:
 * a command sent while the in-class session may not send is lost, and the
 * manager's re-send to late joiners makes up for it. GUI thread; every
 * signal comes from a handler the base posted to the event loop.
 */
class ExercisesImSession : public ImSessionToolBase
{
    Q_OBJECT

public:
    using ImSessionToolBase::ImSessionToolBase;

    QString getApiName() const override;

    void exercisesStart(const QString &strcmd, bool bimagehave, const QString &receiver);
    void exercisesTeaching(const QString &strcmd, const QString &receiver);
    void exercisesAnswerEnd(const QString &strcmd, const QString &receiver);
    void exerciseCorrectAnswer(const QString &strcmd, const QString &receiver);
    // Always to the whole class.
    void exercisesClose();

Q_SIGNALS:
    void signal_exercisesStart(const QString &strcmd, bool bimagehave);
    void signal_exercisesTeaching(const QString &strcmd);
    void signal_exercisesAnswerEnd(const QString &strcmd);
    void signal_exerciseCorrectAnswer(const QString &strcmd);
    void signal_exercisesClose();

protected:
    void dealRecvMessage(const QString &message) override;

private:
    void send(ImMessageCmdBase *command, const QString &receiver);
    void
    sendDocument(ExercisesDocumentCmd *command, const QString &strcmd, const QString &receiver);
};
