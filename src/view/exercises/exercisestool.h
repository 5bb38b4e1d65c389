#pragma once

#include "classtools/classtool.h"

/*
 * The exercises on one board. The exercise windows are the exercise
 * manager's (one for the program, which the room's changes close); the tool
 * is the board's way to them: the teacher opens the exercise page, and a
 * student's board follows the teacher's exercise commands, which the
 * exercise session relays. GUI thread.
 */
class ExercisesTool : public ClassTool
{
    Q_OBJECT

public:
    using ClassTool::ClassTool;

    // Teacher: the exercise page, from the tool case; the roll-call page
    // gives way to it.
    void openForTeacher(ClassToolHost &host) override;
    // The exercise commands come through the exercise session, not the
    // dispatch.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    // Student: the teacher's exercise commands.
    void start(ClassToolHost &host, const QString &command, bool withImage);
    void showTeaching(ClassToolHost &host, const QString &command);
    void showAnswerEnd(ClassToolHost &host, const QString &command);
    void showCorrectAnswer(ClassToolHost &host, const QString &command);
    void closeWindows();
};
