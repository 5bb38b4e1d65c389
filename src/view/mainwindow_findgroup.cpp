// The find-partner dialog of a large-group student without a group.

#include "mainwindow.h"

#include "view/dialog/findpartnerdialog.h"

#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

void MainWindow::showFindGroupDialog()
{
    qCInfo(lcMainWindow) << "MainWindow::showFindGroupDialog";
    // A new dialog for every showing, gone with the run; the window may go
    // during the run, and the dialog with it as its child.
    QPointer<FINDPARTNERDIALOG> dialog = new FINDPARTNERDIALOG(this, ConfirmDlg_Tip, false, {}, {});
    dialog->setOKButtonVisible(false);
    dialog->createFindDialog();
    dialog->exec();
    delete dialog.data();
}
