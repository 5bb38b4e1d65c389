// Leaving, re-joining and exiting. Only what the join road and the window's
// other parts call is here yet, each doing the least; the leave flows come
// with their own work.

#include "mainwindow.h"

#include "view/classroompage/classroompage.h"

#include <QCloseEvent>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

void MainWindow::classRoomLeft(eLeaveFrom reason)
{
    Q_UNUSED(reason)
}

void MainWindow::leaveClassRoom(eLeaveFrom reason)
{
    Q_UNUSED(reason)
}

void MainWindow::forceLeaveClassRoom(eLeaveFrom reason)
{
    Q_UNUSED(reason)
}

void MainWindow::reJoinCurrentClassRoom() {}

void MainWindow::reenterClass() {}

void MainWindow::postLeaveClassRoom() {}

void MainWindow::slotLeavedClassRoom() {}

void MainWindow::destroyClassRoomPage()
{
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::destroyClassRoomPage";
    if (!m_classRoomPage)
        return;
    clear_transparent_layer();
    delete m_classRoomPage.data();
    m_classRoomPage = nullptr;
    setCentralWidget(nullptr);
}

void MainWindow::currentUserChanged()
{
    destroyClassRoomPage();
}

void MainWindow::exitApp() {}

void MainWindow::forceClose(QCloseEvent *event, QWidget *widget)
{
    Q_UNUSED(widget)
    event->accept();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}
