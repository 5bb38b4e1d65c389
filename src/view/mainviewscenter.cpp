#include "mainviewscenter.h"

#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainwindow.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcMainViews, "classdesk.mainviews")

MainViewsCenter *MainViewsCenter::viewsCenter = nullptr;

void MainViewsCenter::initialize()
{
    if (!viewsCenter)
        viewsCenter = new MainViewsCenter;
}

void MainViewsCenter::uninitialize()
{
    delete std::exchange(viewsCenter, nullptr);
}

ClassRoomPage *MainViewsCenter::pageOnShow()
{
    return viewsCenter ? viewsCenter->getClassRoomPage() : nullptr;
}

ClassBoard *MainViewsCenter::boardOnShow()
{
    return viewsCenter ? viewsCenter->getClassBoard() : nullptr;
}

void MainViewsCenter::attachViews()
{
    qCInfo(lcMainViews) << "MainViewsCenter::attachViews";
    m_attached = true;
}

void MainViewsCenter::detachViews()
{
    qCInfo(lcMainViews) << "MainViewsCenter::detachViews";
    m_attached = false;
}

MainWindow *MainViewsCenter::getMainwindow() const
{
    return MainWindow::mainWindow;
}

TransparentLayer *MainViewsCenter::getTransparentLayer() const
{
    return MainWindow::mainWindow ? MainWindow::mainWindow->transparentLayer() : nullptr;
}

ClassRoomPage *MainViewsCenter::getClassRoomPage() const
{
    if (!m_attached || !MainWindow::mainWindow)
        return nullptr;
    return MainWindow::mainWindow->getClassRoomPage();
}

ClassBoard *MainViewsCenter::getClassBoard() const
{
    ClassRoomPage *page = getClassRoomPage();
    return page ? page->getClassBoard() : nullptr;
}

ClassBoardHeaderBar *MainViewsCenter::getClassHeaderBar() const
{
    ClassRoomPage *page = getClassRoomPage();
    return page ? page->getHeaderBar() : nullptr;
}

ActorsPreviewFrame *MainViewsCenter::getActorsPreviewFrame() const
{
    ClassRoomPage *page = getClassRoomPage();
    return page ? page->getActorsPreviewFrame() : nullptr;
}

ExploreFrame *MainViewsCenter::getExploreFrame() const
{
    ClassRoomPage *page = getClassRoomPage();
    return page ? page->getExploreFrame() : nullptr;
}

FloatExploreFrame *MainViewsCenter::getFloatExploreFrame() const
{
    ClassRoomPage *page = getClassRoomPage();
    return page ? page->getFloatExploreFrame() : nullptr;
}

ScribbleFrame *MainViewsCenter::getScribbleFrame() const
{
    ClassBoard *board = getClassBoard();
    return board ? board->getScribbleFrame() : nullptr;
}
