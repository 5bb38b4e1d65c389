#pragma once

#include <QDialog>
#include <QStringList>

enum E_ConfirmDlgType {
    ConfirmDlgOk = 1,       // an OK button only
    ConfirmDlgOkCancel = 2, // OK and cancel
};

/*
 * The modal question and tip dialog of the class room.
 */
class ConfirmDialog : public QDialog
{
    Q_OBJECT

public:
    static ConfirmDialog *createInst(QWidget *parent,
                                     E_ConfirmDlgType kind,
                                     bool modal,
                                     const QStringList &buttonTexts,
                                     const QStringList &hintTexts);

    virtual void setText(const QString &text);
    // Shows the dialog and waits until it is closed; 0 at once without showing
    // when it cannot be shown.
    int exec() override;

private:
    explicit ConfirmDialog(QWidget *parent);
};
