#pragma once

#include "classtools/classtool.h"

#include <QPointer>

class ResponderController;
class StudentResponderController;

/*
 * The quick-answer race on one board: the teacher's panel and her side of
 * the race on the teacher's board, the answer button on a student's board
 * (each side's controller, made when first needed). Closing ends the race
 * on both sides. GUI thread.
 */
class ResponderTool : public ClassTool
{
    Q_OBJECT

public:
    explicit ResponderTool(QObject *parent = nullptr);

    void openForTeacher(ClassToolHost &host) override;
    // A "responder" command from the teacher, on a student's board.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;
    void close() override;

    // A student's answer on the teacher's board; senderId is who the channel
    // says sent it (empty when it named nobody). Dropped while no race was
    // opened.
    void takeAnswer(const QString &command, const QString &senderId);

    ResponderController *teacherSide() const;
    StudentResponderController *studentSide() const;

private:
    QPointer<ResponderController> m_teacherSide;
    QPointer<StudentResponderController> m_studentSide;
};
