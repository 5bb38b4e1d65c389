// StudentClassBoard: the two scribble modes a teacher grants, drawing on the
// whiteboard and operating the courseware, and the whiteboard room's set-up.

#include "view/classboard/studentclassboard.h"

#include "model/classentry.h"
#include "model/user.h"
#include "model/userstate.h"
#include "scribble/windows/scribbleroom.h"
#include "view/classboard/classboard_p.h"
#include "view/common/toasttipmanager.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

namespace {

constexpr Scribble::PenType kPenTool = Scribble::PenType_Pen;
// The engine's tool 12 shows as the pen on the tool bar.
constexpr Scribble::PenType kPenLikeTool = Scribble::PenType_Document;
constexpr int kScribbleInitFailedToastMs = 5000;

bool scribbleIsAssistant()
{
    const User *self = classboard::currentUser();
    return self && self->isAssistant();
}

} // namespace

void StudentClassBoard::setScribbleStatus(int status)
{
    // 0 switches both modes off: or-ing it in would change nothing.
    int next = status < 0    ? (status & m_scribbleStatus)
               : status == 0 ? int(ScribbleStatus_None)
                             : (status | m_scribbleStatus);
    if (next == m_scribbleStatus) {
        qCInfo(lcClassBoard) << "setScribbleStatus"
                             << "scribblestatus no change";
        return;
    }
    if (next < 0) {
        qCWarning(lcClassBoard) << "setScribbleStatus"
                                << "scribblestatus lower 0 error";
        next = ScribbleStatus_None;
    }
    m_scribbleStatus = next;
    switch (status) {
    case 1:
        setScribbleDoc();
        break;
    case 2:
        setScribbleDraw();
        break;
    case 3:
        setScribbleDraw();
        setScribbleDoc();
        qCWarning(lcClassBoard) << "setScribbleStatus"
                                << "DrawAndDoc error";
        break;
    case -3:
        setScribbleUnDraw();
        break;
    case -2:
        setScribbleUnDoc();
        break;
    default:
        m_scribbleStatus = ScribbleStatus_None;
        setScribbleUnDraw();
        setScribbleUnDoc();
        break;
    }
}

void StudentClassBoard::logScribbleModes(const char *where) const
{
    if (!m_whiteBoardPanel)
        return;
    qCInfo(lcClassBoard) << where
                         << "isScribbleEnabled = " << m_whiteBoardPanel->isScribbleEnabled();
    qCInfo(lcClassBoard) << where
                         << "getScribbleEnabled = " << m_whiteBoardPanel->getScribbleEnabled();
    qCInfo(lcClassBoard) << where << "scribbleIsDocMode =" << m_whiteBoardPanel->isDocMode();
    qCInfo(lcClassBoard) << where << "scribbleIsDrawMode =" << m_whiteBoardPanel->isDrawMode();
}

bool StudentClassBoard::showScribbleToolsForRights() const
{
    const UserState *own = classboard::currentUserState();
    return own && (own->isAuthorized() || own->getAuthorizeCoursware())
           && getCurrentClassStatus() == 2;
}

void StudentClassBoard::setScribbleDoc()
{
    if (!classboard::currentUserState() || !m_scribbleFrame)
        return;
    logScribbleModes("setScribbleDoc");
    m_scribbleFrame->setVisible(showScribbleToolsForRights());
    m_scribbleFrame->setDocEnable(true);
    m_scribbleFrame->setDocChecked(true);
    switchScribbleMode(false);
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->setAuthorizeCourswareMode(true);
}

void StudentClassBoard::setScribbleUnDoc()
{
    if (!classboard::currentUserState() || !m_scribbleFrame)
        return;
    logScribbleModes("setScribbleUnDoc");
    if (m_scribbleRoom)
        qCInfo(lcClassBoard) << "setScribbleUnDoc"
                             << "getPenType = " << m_scribbleRoom->getPenType();
    const bool wasDocMode = m_whiteBoardPanel && m_whiteBoardPanel->isDocMode();
    m_scribbleFrame->setVisible(showScribbleToolsForRights());
    m_scribbleFrame->setDocEnable(false);
    m_scribbleFrame->setDocChecked(false);
    if (m_scribbleStatus != ScribbleStatus_None) {
        // Back from the courseware to the drawing that is still granted.
        if (wasDocMode) {
            if (m_whiteBoardPanel)
                m_whiteBoardPanel->setAuthorizeMode(true);
            switchScribbleMode(true);
            m_scribbleFrame->setPenChecked(true);
            if (m_scribbleRoom)
                m_scribbleRoom->setPenType(kPenTool);
        }
        return;
    }
    stopScribbling();
}

void StudentClassBoard::setScribbleDraw()
{
    if (!classboard::currentUserState() || !m_scribbleFrame)
        return;
    m_scribbleFrame->setVisible(getCurrentClassStatus() == 2 && !scribbleIsAssistant());
    m_scribbleFrame->setDrawEnable(true);
    if (m_scribbleRoom && m_scribbleRoom->getPenType() == kPenLikeTool)
        m_scribbleFrame->setPenChecked(true);
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->setAuthorizeMode(true);
    switchScribbleMode(true);
}

void StudentClassBoard::setScribbleUnDraw()
{
    const UserState *own = classboard::currentUserState();
    if (!own || !m_scribbleFrame)
        return;
    const bool wasDocMode = m_whiteBoardPanel && m_whiteBoardPanel->isDocMode();
    m_scribbleFrame->setVisible(own->getAuthorizeCoursware() && getCurrentClassStatus() == 2
                                && !scribbleIsAssistant());
    m_scribbleFrame->setDrawEnable(false);
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->setAuthorizeMode(false);
    if (m_scribbleStatus == ScribbleStatus_None) {
        stopScribbling();
        return;
    }
    // The courseware right remains: the courseware takes the mouse.
    if (!wasDocMode) {
        if (m_whiteBoardPanel)
            m_whiteBoardPanel->setAuthorizeCourswareMode(true);
        m_scribbleFrame->setDocChecked(true);
    }
}

void StudentClassBoard::stopScribbling()
{
    if (m_scribbleRoom)
        m_scribbleRoom->EnableDraw(false);
    if (m_whiteBoardPanel) {
        m_whiteBoardPanel->setScribbleMode(true);
        m_whiteBoardPanel->enableScribble(false);
    }
}

void StudentClassBoard::switchScribbleMode(bool on)
{
    ClassBoard::switchScribbleMode(on);
    resizeScribbleFrame();
}

void StudentClassBoard::slot_authorizedCourswareChanged(const QString &studentid, bool bauthorize)
{
    qCInfo(lcClassBoard).noquote()
            << "slot_authorizedCourswareChanged" << studentid << (bauthorize ? "true" : "false");
    const User *self = classboard::currentUser();
    UserState *own = classboard::currentUserState();
    if (!self || !own || studentid != self->id)
        return;
    own->setAuthorizeCoursware(bauthorize);
    setScribbleStatus(bauthorize ? 1 : -2);
}

void StudentClassBoard::showAuthorizeCoursware(bool bauthorize)
{
    Q_UNUSED(bauthorize)
}

void StudentClassBoard::scribbleInit()
{
    if (!m_scribbleRoom->initialize())
        ToastTipManager::instance()->makeToast(ToastTip_Manual,
                                               QStringLiteral("scribbleInitializeFailed"),
                                               kScribbleInitFailedToastMs,
                                               nullptr);
    m_scribbleRole = 2;
    ScribbleRoom *room = m_scribbleRoom.data();
    disconnect(room, &ScribbleRoom::signal_pullStaticStrokesBegin, nullptr, nullptr);
    disconnect(room, &ScribbleRoom::signal_pullStaticStrokesEnd, nullptr, nullptr);
    disconnect(room, &ScribbleRoom::signal_scribbleDisconnect, nullptr, nullptr);
    disconnect(room, &ScribbleRoom::signal_scribbleReconnect, nullptr, nullptr);
    connect(room,
            &ScribbleRoom::signal_pullStaticStrokesBegin,
            this,
            &StudentClassBoard::onPullStaticStrokesBegin);
    connect(room,
            &ScribbleRoom::signal_pullStaticStrokesEnd,
            this,
            &StudentClassBoard::onPullStaticStrokesEnd);
    connect(room,
            &ScribbleRoom::signal_scribbleDisconnect,
            this,
            &StudentClassBoard::onScribbleDisconnect);
    connect(room,
            &ScribbleRoom::signal_scribbleReconnect,
            this,
            &StudentClassBoard::onScribbleReconnect);
    connect(room,
            &ScribbleRoom::EnterRoomResult,
            this,
            &StudentClassBoard::slot_onScribbleEnterRoom,
            Qt::UniqueConnection);
    ClassBoard::scribbleInit();
}
