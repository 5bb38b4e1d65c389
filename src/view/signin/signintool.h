#pragma once

#include "classtools/classtool.h"

#include <QPointer>

class ConfirmDialog;

/*
 * The large class's sign-in on one board: the teacher's sign-in page, and
 * on a student's board the dialog that a teacher's "signIn" start opens and
 * her "signOut" (or a newer start) takes away. The student answers the class
 * server, not the teacher. Neither window closes with the other tools: the
 * page closes when the class room asks every sign-in window to, the dialog
 * on the teacher's word or its own count-down. GUI thread.
 */
class SignInTool : public ClassTool
{
    Q_OBJECT

public:
    // The kind's name; its item sits on the float tool bar.
    static const QString kindName;

    explicit SignInTool(QObject *parent = nullptr);

    void openForTeacher(ClassToolHost &host) override;
    // A "signIn" or "signOut" command from the teacher, on a student's board.
    void receive(ClassToolHost &host, const QString &type, const QString &command) override;

    ConfirmDialog *studentDialog() const;

private:
    // Runs modal: not inside the message handling.
    void runStudentDialog(ClassToolHost &host, const QString &command);
    void removeStudentDialog(const ConfirmDialog *dialog = nullptr);

    QPointer<ConfirmDialog> m_studentDialog;
};
