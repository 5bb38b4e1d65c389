// ClassBoard: the class tools both boards hold, and what the board answers
// them as their host.

#include "view/classboard/classboard.h"

#include "classtools/classtoolregistry.h"
#include "model/classentry.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/red_packet/redpackettool.h"
#include "view/classboard/classboard_p.h"
#include "view/common/roomaccess.h"
#include "view/exercises/exercisestool.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/onlinetest/onlinetesttool.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/scribbleviews/scribbleframe.h"

void ClassBoard::closeOnlineTestDialog(bool fromPage)
{
    onlineTest()->closePageWindow(fromPage);
}

void ClassBoard::closeOnlineTestPopup()
{
    onlineTest()->closeStrip();
}

void ClassBoard::resetClassToolsAndOnlineTest()
{
    closeClassTools();
    onlineTest()->closeWindows();
}

ClassTool *ClassBoard::classTool(const QString &name)
{
    if (ClassTool *made = madeClassTool(name))
        return made;
    const ClassToolKind *kind = ClassToolRegistry::named(name);
    if (!kind)
        return nullptr;
    ClassTool *tool = kind->make(this);
    m_classTools.insert(name, tool);
    return tool;
}

ClassTool *ClassBoard::madeClassTool(const QString &name) const
{
    return m_classTools.value(name);
}

void ClassBoard::closeClassTools()
{
    for (const QPointer<ClassTool> &tool : qAsConst(m_classTools)) {
        if (tool)
            tool->close();
    }
}

QWidget *ClassBoard::toolArea(ClassToolArea area) const
{
    switch (area) {
    case ClassToolArea::Board:
        break;
    case ClassToolArea::Content:
        if (m_contentFrame)
            return m_contentFrame;
        break;
    case ClassToolArea::Slides:
        return m_slideFrame;
    case ClassToolArea::Course:
        return getCurCourseAreaFrame();
    case ClassToolArea::SlidesUnlessShared:
        return roomaccess::isScreenShared() ? nullptr : m_slideFrame;
    case ClassToolArea::CoreVideo:
        return m_coreVideoFrame;
    case ClassToolArea::Seats:
        return m_actorsPreviewFrame;
    case ClassToolArea::WhiteboardBar:
        return m_scribbleFrame;
    case ClassToolArea::SidePanel:
        return m_floatExploreFrame;
    case ClassToolArea::TabBar:
        return nullptr;
    case ClassToolArea::HeaderBar:
        return m_headerBar;
    case ClassToolArea::Window:
        return MainWindow::mainWindow ? MainWindow::mainWindow : window();
    }
    return const_cast<ClassBoard *>(this);
}

void ClassBoard::holdPageWindow(WebOnlineTestDialog *window)
{
    onlineTest()->holdPageWindow(window);
}

RedPacketTool *ClassBoard::redPacket()
{
    return qobject_cast<RedPacketTool *>(classTool(ToolName::redPacket));
}

OnlineTestTool *ClassBoard::onlineTest()
{
    return qobject_cast<OnlineTestTool *>(classTool(ToolName::onlineTest));
}

ExercisesTool *ClassBoard::exercises()
{
    return qobject_cast<ExercisesTool *>(classTool(ToolName::exercises));
}

GatherManager *ClassBoard::gatherManager()
{
    return qobject_cast<GatherManager *>(classTool(ToolName::mass));
}

NoteBoardTool *ClassBoard::noteBoard()
{
    return qobject_cast<NoteBoardTool *>(classTool(ToolName::noteBoard));
}

QString ClassBoard::classId() const
{
    return m_currentClass ? m_currentClass->getClassId() : QString();
}
