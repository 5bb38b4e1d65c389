// The find-partner dialog of a large-group student without a group.

#include "mainwindow.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

void MainWindow::showFindGroupDialog()
{
    // The dialog comes with its own work; until then the student stays
    // without a group.
    qCInfo(lcMainWindow) << "MainWindow::showFindGroupDialog: no find-partner dialog yet";
}
