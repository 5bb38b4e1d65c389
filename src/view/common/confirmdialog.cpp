#include "confirmdialog.h"

ConfirmDialog::ConfirmDialog(QWidget *parent)
    : QDialog(parent)
{}

ConfirmDialog *ConfirmDialog::createInst(
        QWidget *parent, E_ConfirmDlgType, bool, const QStringList &, const QStringList &)
{
    return new ConfirmDialog(parent);
}

void ConfirmDialog::setText(const QString &)
{
    // The dialog's face comes with the common widgets.
}

int ConfirmDialog::exec()
{
    // Nothing can be shown until the dialog has a face and a main window
    // tracks it.
    return 0;
}
