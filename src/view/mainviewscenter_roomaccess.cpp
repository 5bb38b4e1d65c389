// The part of the room's narrow face (view/common/roomaccess.h) that the views
// centre answers: the class room page's parts while its views are attached,
// and the main window's slots the class tools hand their signals to.

#include "view/common/roomaccess.h"

#include "view/headview/classboardheaderbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/smallblackboard/smallblackboardmanager.h"

namespace roomaccess {

ClassBoardHeaderBar *classHeaderBar()
{
    return MainViewsCenter::viewsCenter ? MainViewsCenter::viewsCenter->getClassHeaderBar()
                                        : nullptr;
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
