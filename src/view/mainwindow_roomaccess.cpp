// The main window's part of the room's narrow face (view/common/roomaccess.h).

#include "view/common/roomaccess.h"

#include "view/mainwindow.h"
#include "view/smallblackboard/smallblackboardmanager.h"

namespace roomaccess {

QWidget *mainWindow()
{
    return MainWindow::mainWindow;
}

bool isMinimized()
{
    return MainWindow::minimized();
}

bool isScreenShared()
{
    return MainWindow::mainWindow && MainWindow::mainWindow->isScreenShared();
}

void activateMainWindow()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->activateWindow();
}

void restoreMainWindow()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->restore();
}

bool isUpdateDialogShown()
{
    return MainWindow::mainWindow && MainWindow::mainWindow->isShowupdatedlg();
}

TransparentLayer *transparentLayer()
{
    return MainWindow::mainWindow ? MainWindow::mainWindow->transparentLayer() : nullptr;
}

void onDialogShown(QWidget *dialog)
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->onDialogShown(dialog);
}

QWidget *shownDialog()
{
    return MainWindow::mainWindow ? MainWindow::mainWindow->shownDialog() : nullptr;
}

void exitApp()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->exitApp();
}

void maskScreen(bool shown, const QString &message)
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->maskScreen(shown, message);
}

void closeModalDialog()
{
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->closeModalDialog();
}

QMetaObject::Connection onWindowStateChanged(QObject *context,
                                             std::function<void(Qt::WindowStates)> handler)
{
    if (!MainWindow::mainWindow)
        return {};
    return QObject::connect(MainWindow::mainWindow,
                            &MainWindow::signal_windowStateChanged,
                            context,
                            std::move(handler));
}

void routeOfflineCoursewareToasts(smallblackBoardManager *manager)
{
    if (!manager || !MainWindow::mainWindow)
        return;
    QObject::connect(manager,
                     &smallblackBoardManager::signal_UIShowToast,
                     MainWindow::mainWindow,
                     &MainWindow::slot_UIShowToast,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

} // namespace roomaccess
