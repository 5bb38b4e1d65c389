#include "mainwindow.h"

#include <cefmanager.h>

#include <QLabel>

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

void MainWindow::closeModalDialog()
{
    if (m_shownDialog)
        m_shownDialog->close();
}

void MainWindow::maskScreen(bool mask, const QString &text)
{
    if (!mask) {
        if (m_screenMask)
            m_screenMask->hide();
        return;
    }
    if (!m_screenMask) {
        m_screenMask = new QLabel(this);
        m_screenMask->setObjectName(QStringLiteral("screenMask"));
        m_screenMask->setTextFormat(Qt::PlainText);
        m_screenMask->setAlignment(Qt::AlignCenter);
        m_screenMask->setWordWrap(true);
        m_screenMask->setStyleSheet(
                QStringLiteral("QLabel{background-color:rgba(0,0,0,153);color:#ffffff;"
                               "font-size:20px;}"));
    }
    m_screenMask->setText(text);
    m_screenMask->setGeometry(rect());
    m_screenMask->show();
    m_screenMask->raise();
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
