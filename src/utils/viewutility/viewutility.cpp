#include "viewutility.h"

#include "notificationcenter.h"
#include "utils/democontroller/democontroller.h"
#include "view/common/confirmdialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcViewUtility, "classdesk.viewutility")

void popTipDialog(const QString &text, bool modal, QWidget *parent)
{
    if (isSimulateStudent())
        return;
    qCDebug(lcViewUtility).noquote() << "popTipDialog:" + text;
    ConfirmDialog *dialog = ConfirmDialog::createInst(parent, ConfirmDlgOk, modal, {}, {});
    dialog->setText(text);
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, true);
    dialog->exec();
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, false);
    dialog->deleteLater();
}
