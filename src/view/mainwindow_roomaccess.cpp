// The room's narrow face (view/common/roomaccess.h), answered by the main
// window and the class room page it holds.

#include "view/common/roomaccess.h"

#include "view/classboard/classboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/classroompage/classroompage.h"
#include "view/exploreframe/exploreframe.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"

namespace roomaccess {

namespace {

// The class room page, unless it is leaving its class.
ClassRoomPage *page()
{
    ClassRoomPage *roomPage
            = MainWindow::mainWindow ? MainWindow::mainWindow->getClassRoomPage() : nullptr;
    return roomPage && !roomPage->isLeaving() ? roomPage : nullptr;
}

ClassBoard *board()
{
    ClassRoomPage *roomPage = page();
    return roomPage ? roomPage->getClassBoard() : nullptr;
}

} // namespace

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

QWidget *classRoomPage()
{
    return page();
}

QWidget *seatContainer()
{
    const ClassRoomPage *roomPage = page();
    return roomPage ? static_cast<QWidget *>(roomPage->getActorsPreviewFrame()) : nullptr;
}

QWidget *exploreFrame()
{
    const ClassRoomPage *roomPage = page();
    return roomPage ? static_cast<QWidget *>(roomPage->getExploreFrame()) : nullptr;
}

QMetaObject::Connection onRecordTypeChange(QObject *context, std::function<void(int)> handler)
{
    auto *teacherBoard = qobject_cast<TeacherClassBoard *>(board());
    if (!teacherBoard)
        return {};
    return QObject::connect(
            teacherBoard, &TeacherClassBoard::signal_updateRecordType, context, std::move(handler));
}

QWidget *slideFrame()
{
    const ClassBoard *classBoard = board();
    return classBoard ? classBoard->getSlideFrame() : nullptr;
}

WhiteBoardPanel *whiteBoardPanel()
{
    const ClassBoard *classBoard = board();
    return classBoard ? classBoard->getWhiteBoardPanel() : nullptr;
}

ScribbleRoom *whiteboardRoom()
{
    const ClassBoard *classBoard = board();
    return classBoard ? classBoard->getScribbleRoom() : nullptr;
}

void dockFloatExploreFrame()
{
    if (ClassRoomPage *roomPage = page())
        roomPage->dockFloatExploreFrame();
}

} // namespace roomaccess
