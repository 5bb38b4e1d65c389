// The class room page's part of the room's narrow face
// (view/common/roomaccess.h): the page on show, as the views centre holds it.

#include "view/common/roomaccess.h"

#include "view/classroompage/classroompage.h"
#include "view/exploreframe/exploreframe.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainviewscenter.h"

namespace roomaccess {

QWidget *classRoomPage()
{
    return MainViewsCenter::pageOnShow();
}

ClassBoardHeaderBar *classHeaderBar()
{
    const ClassRoomPage *page = MainViewsCenter::pageOnShow();
    return page ? page->getHeaderBar() : nullptr;
}

QWidget *exploreFrame()
{
    const ClassRoomPage *page = MainViewsCenter::pageOnShow();
    return page ? static_cast<QWidget *>(page->getExploreFrame()) : nullptr;
}

void dockFloatExploreFrame()
{
    if (ClassRoomPage *page = MainViewsCenter::pageOnShow())
        page->dockFloatExploreFrame();
}

} // namespace roomaccess
