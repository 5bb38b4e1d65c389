#include "mainwindow.h"

#include <cefmanager.h>

MainWindow *MainWindow::mainWindow = nullptr;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    mainWindow = this;
    connect(CefManager::instance(), &CefManager::signal_exit, this, &MainWindow::exitApp);
}

MainWindow::~MainWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void MainWindow::onDialogShown(QWidget *dialog)
{
    m_shownDialog = dialog;
}

void MainWindow::maskScreen(bool, const QString &)
{
    // The screen mask comes with the class room's join flow.
}

void MainWindow::reloadSchedulePage()
{
    // There is no schedule page yet.
}

void MainWindow::exitApp()
{
    // The exit path (leaving the class, closing the windows) comes with the
    // class room.
}
