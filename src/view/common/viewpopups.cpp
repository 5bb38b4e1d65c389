// The pop-ups and toasts that utils/viewutility/viewutility.h declares for
// code below the view, which cannot include the dialogs or the toast manager:
// answered here, beside them.

#include "notificationcenter.h"
#include "utils/democontroller/demoswitches.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"

#include <QLoggingCategory>
#include <QPointer>

// The same category as the rest of the view helpers.
Q_LOGGING_CATEGORY(lcViewPopups, "classdesk.view.utility")

namespace {

// Runs the dialog announced on the signal hub and deletes it afterwards;
// true when OK closed it.
bool runAnnounced(ConfirmDialog *dialog)
{
    QPointer<ConfirmDialog> guard(dialog);
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, true);
    dialog->exec();
    if (!guard)
        return false; // gone with its parent during the run
    emit NotificationCenter::instance()->signal_showPopWindow(dialog, false);
    const bool ok = dialog->selectOk();
    dialog->deleteLater();
    return ok;
}

} // namespace

void popTipDialog(const QString &text, bool modal, QWidget *parent)
{
    if (isSimulateStudent())
        return;
    qCDebug(lcViewPopups).noquote() << "popTipDialog:" + text;
    ConfirmDialog *dialog = ConfirmDialog::createInst(parent, ConfirmDlg_Tip, modal, {}, {});
    dialog->setText(text);
    runAnnounced(dialog);
}

void popTipDialogWithKey(const QString &key, bool modal, QWidget *parent)
{
    if (isSimulateStudent())
        return;
    const QString text = uiText(key);
    if (text.isEmpty()) {
        qCDebug(lcViewPopups) << "popTipDialogWithKey: no text for" << key;
        return;
    }
    popTipDialog(text, modal, parent);
}

bool popInquiryDlg(const QString &text, const QString &hint, QWidget *parent)
{
    if (isSimulateStudent())
        return true;
    qCDebug(lcViewPopups).noquote() << "popInquiryDlg:" + text;
    ConfirmDialog *dialog
            = ConfirmDialog::createInst(parent, ConfirmDlg_OkCancel, true, {}, QStringList{hint});
    dialog->setText(text);
    return runAnnounced(dialog);
}

bool popInquiryDlgWithKey(const QString &textKey,
                          const QString &hintKey,
                          const QString &okKey,
                          const QString &cancelKey,
                          QWidget *parent)
{
    if (isSimulateStudent())
        return true;
    const QString text = uiText(textKey);
    if (text.isEmpty()) {
        qCDebug(lcViewPopups) << "popInquiryDlgWithKey: no text for" << textKey;
        return false;
    }
    qCDebug(lcViewPopups).noquote() << "popInquiryDlg:" + text;
    const QString hint = hintKey.isEmpty() ? QString() : uiText(hintKey);
    ConfirmDialog *dialog
            = ConfirmDialog::createInst(parent, ConfirmDlg_OkCancel, true, {}, QStringList{hint});
    dialog->setText(text);
    if (!okKey.isEmpty())
        dialog->setOkText(uiText(okKey));
    if (!cancelKey.isEmpty())
        dialog->setCancelText(uiText(cancelKey));
    return runAnnounced(dialog);
}

bool popInquiryDlgWithKey(const QString &textKey, const QString &hintKey, QWidget *parent)
{
    return popInquiryDlgWithKey(textKey, hintKey, QString(), QString(), parent);
}

void recoverFromMinimized()
{
    if (!isSimulateStudent())
        emit NotificationCenter::instance()->signal_recoverFromMinimized();
}

int makeToast(EToastTipType type, const QString &textOrKey, int ms)
{
    return ToastTipManager::instance()->makeToast(type, textOrKey, ms, nullptr);
}

void closeToast(int id)
{
    ToastTipManager::instance()->closeTip(id);
}

void updateToastText(int id, const QString &textOrKey)
{
    ToastTipManager::instance()->updateToastText(id, textOrKey);
}

bool toastShown(int id)
{
    return id > 0 && ToastTipManager::instance()->shownToastIds().contains(id);
}

bool toastTextShown(const QString &textOrKey)
{
    return ToastTipManager::instance()->isToastHasDisplay(textOrKey);
}
