#include "view/scribbleviews/whiteboardpanel.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/booltext.h"
#include "view/common/transparentlayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardoverlayframe.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

Q_LOGGING_CATEGORY(lcWhiteBoardPanel, "classdesk.view.whiteboardpanel")

const QString WhiteBoardPanel::kScreenshareDocId = QStringLiteral("screenshare");

namespace {

// One notch of a common mouse wheel, in eighths of a degree.
constexpr double kWhiteBoardPanelWheelNotch = 120.0;

// Whole notches, halves away from zero: a half turn over the drawing still
// moves the document.
int roundedSteps(int delta)
{
    return int(std::lround(delta / kWhiteBoardPanelWheelNotch));
}

} // namespace

WhiteBoardPanel::WhiteBoardPanel(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::StrongFocus);
    setup();
    installEventFilter(this);
}

WhiteBoardPanel::~WhiteBoardPanel()
{
    qCInfo(lcWhiteBoardPanel) << "life-cycle:WhiteBoardPanel::~WhiteBoardPanel";
}

void WhiteBoardPanel::setup()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_overlay = new WhiteBoardOverlayFrame(this);
    m_overlay->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_overlay->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0)"));
    connect(m_overlay,
            &WhiteBoardOverlayFrame::signal_wheelScrolled,
            this,
            &WhiteBoardPanel::overlayWheelScrolled);
    connect(m_overlay, &WhiteBoardOverlayFrame::signal_keyed, this, &WhiteBoardPanel::overlayKeyed);
    layout->addWidget(m_overlay);
    // Out of scribble mode the wheel reaches the courseware page beneath;
    // a page that scrolls hands it on so that the drawing scrolls with it.
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_courseWheelEvent,
            this,
            &WhiteBoardPanel::slot_handleWheelEventFromCourse);
}

void WhiteBoardPanel::setScribbleRoom(const QSharedPointer<ScribbleRoom> &room)
{
    if (m_room)
        disconnect(m_room.data(), nullptr, this, nullptr);
    m_room = room;
    if (!m_room)
        return;
    connect(m_room.data(),
            &ScribbleRoom::EnterRoomResult,
            this,
            &WhiteBoardPanel::onScribbleRoomEnterComplete);
    connect(m_room.data(),
            &ScribbleRoom::NotifyShowDoc,
            this,
            &WhiteBoardPanel::onScribbleNotifyShowDoc);
}

void WhiteBoardPanel::resetScribbleRoom()
{
    if (m_room)
        m_room->reset();
}

// ---- Modes and rights ---------------------------------------------------------

void WhiteBoardPanel::setScribbleMode(bool on)
{
    qCInfo(lcWhiteBoardPanel).noquote() << "WhiteBoardPanel::setScribbleMode:" + boolText(on);
    m_scribbleMode = on;
    setAttribute(Qt::WA_TranslucentBackground, !on);
    followScribbleMode();
    if (auto *layer = qobject_cast<TransparentLayer *>(parentWidget()))
        layer->SetTransparent(!on, false);
}

void WhiteBoardPanel::followScribbleMode()
{
    // In scribble mode the panel takes the mouse; otherwise the courseware
    // beneath does, the panel being an ordinary widget over it: a change of
    // rights never leaves the panel swallowing the courseware's clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_scribbleMode);
}

void WhiteBoardPanel::followRights()
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    followScribbleMode();
}

void WhiteBoardPanel::enableScribble(bool enabled)
{
    m_enabled = enabled;
    Q_EMIT onScribbleStatusChanged(enabled);
    setVisible(m_slideVisible);
    if (!shouldEnableScribble())
        return;
    if (canSetCurrentDoc() && !m_deferredDocId.isEmpty()) {
        keepPending(m_deferredDocId, m_deferredPage);
        clearDeferred();
    }
    if (m_pendingDocId.isEmpty())
        return;
    // A copy: showing the document clears the pending request.
    const QString pendingDocId = m_pendingDocId;
    setCurrentDoc(pendingDocId, m_pendingPage);
}

bool WhiteBoardPanel::shouldEnableScribble()
{
    return roomEntered() && (m_room->getRole() == 1 || m_room->getRoomType() != 0);
}

void WhiteBoardPanel::onScribbleRoomEnterComplete(int code)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteBoardPanel::onScribbleRoomEnterComplete:" << code << "(0 success)";
    if (code == 0)
        enableScribble(m_enabled);
}

void WhiteBoardPanel::flipToVideoMode()
{
    m_slideVisible = false;
    enableScribble(false);
}

void WhiteBoardPanel::flipToSlideMode()
{
    m_slideVisible = true;
    enableScribble(true);
}

void WhiteBoardPanel::setAuthorizeMode(bool authorized)
{
    m_authorized = authorized;
    if (m_room)
        m_room->EnableDraw(authorized);
    followRights();
    if (authorized && m_room) {
        const int penType = m_room->getPenType();
        m_room->setPenType(penType == Scribble::PenType_None ? Scribble::PenType_Pen
                                                             : Scribble::PenType(penType));
    }
}

void WhiteBoardPanel::setAuthorizeCourswareMode(bool authorized)
{
    m_coursewareAuthorized = authorized;
    if (m_room)
        m_room->EnableDraw(m_authorized || authorized ? !authorized : false);
    followRights();
}

void WhiteBoardPanel::setScribblePenColor(const QColor &color)
{
    if (m_room)
        m_room->SetPenColor(color);
}

// ---- Placing the drawing --------------------------------------------------------

void WhiteBoardPanel::resize(int width, int height, const QRect &drawArea)
{
    if (m_screenSharing)
        return;
    const QWidget *parent = parentWidget();
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteboardPanel::resize: width=" << width << ",height=" << height
            << ";drawArea: x=" << drawArea.x() << ",y=" << drawArea.y()
            << ",width=" << drawArea.width() << ",height=" << drawArea.height() << geometry()
            << (parent ? parent->objectName() : QString())
            << (parent ? parent->geometry() : QRect());
    m_paintRegion = drawArea;
    if (ScribbleContext *context = currentContext()) {
        context->resetSmartPenAdapter();
        giveDrawArea(context, m_paintRegion);
    }
}

void WhiteBoardPanel::giveDrawArea(ScribbleContext *context, const QRect &area)
{
    context->setDrawArea(area.x(), area.y(), area.width(), area.height());
}

// ---- Documents --------------------------------------------------------------------

bool WhiteBoardPanel::canSetCurrentDoc()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == 2;
}

void WhiteBoardPanel::setCurrentDoc(const QString &docId, int page)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteBoardPanel::setCurrentDoc: docId=" << docId << ",pageIndex=" << page;
    if (m_screenSharing) {
        // The shared screen keeps the drawing until the share ends; the
        // board's document of now is the one to come back to. Taking it now
        // would have the share's end close its drawing and bring back the
        // document the share began on, over another document's tab.
        m_savedDocId = docId;
        m_savedPage = page;
        m_savedDocChosenDuringShare = true;
        return;
    }
    if (!roomEntered()) {
        qCInfo(lcWhiteBoardPanel) << "-- pending: ";
        keepPending(docId, page);
        return;
    }
    if (m_currentDocId != docId)
        hideCurrentContext();
    clearPending();
    m_currentDocId = docId;
    m_currentPage = page;
    ScribbleContext *context = m_room->createOrGetContextByDocId(m_currentDocId);
    if (!context)
        return;
    Q_EMIT onScribbleCurrentDocIdChanged(m_currentDocId);
    attachToPanel(context, m_paintRegion);
    if (m_currentPage != -1)
        context->ShowPage(m_currentPage);
    if (m_scrollFrame)
        m_scrollFrame->adjustSingleStepLen();
}

void WhiteBoardPanel::showPage(const QString &docId, int page)
{
    if (m_screenSharing) {
        if (docId == m_savedDocId)
            m_savedPage = page;
        return;
    }
    if (!roomEntered()) {
        qCInfo(lcWhiteBoardPanel).noquote().nospace()
                << "WhiteBoardPanel::showPage [" << docId << "," << page << "] failed";
        keepPending(docId, page);
        return;
    }
    if (docId != m_currentDocId)
        return;
    m_currentPage = page;
    if (ScribbleContext *context = currentContext())
        context->ShowPage(page);
}

void WhiteBoardPanel::onScribbleNotifyShowDoc(const QString &docId, int page)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteBoardPanel::onScribbleNotifyShowDoc: docId=" << docId
            << ", pageIndex=" << page;
    followTeacherDoc(docId, page);
}

void WhiteBoardPanel::setCurrentDocOnRecvMsg(const QString &docId, int page)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteBoardPanel::setCurrentDocOnRecvMsg: docId=" << docId << ", pageIndex=" << page;
    followTeacherDoc(docId, page);
}

void WhiteBoardPanel::followTeacherDoc(const QString &docId, int page)
{
    if (!canSetCurrentDoc()) {
        m_deferredDocId = docId;
        m_deferredPage = page;
        return;
    }
    clearDeferred();
    setCurrentDoc(docId, page);
}

void WhiteBoardPanel::switchScribbleToWhiteboard()
{
    Q_EMIT onScribbleCurrentDocIdChanged(m_currentDocId);
}

void WhiteBoardPanel::removeScribbleWithDocId(const QString &docId)
{
    qCInfo(lcWhiteBoardPanel).noquote()
            << "WhiteBoardPanel::removeScribbleWithDocId: docId=" + docId;
    ScribbleContext *context = m_room ? m_room->getContextByDocId(docId) : nullptr;
    if (!context)
        return;
    qCInfo(lcWhiteBoardPanel).noquote() << "--hide old doc " + m_currentDocId;
    context->attachToDrawArea(nullptr);
    context->reset();
    m_room->closeContextByDocId(docId);
}

void WhiteBoardPanel::reset()
{
    hide();
    if (m_room) {
        m_room->reset();
        setScribbleRoom(nullptr);
    }
    m_pendingPage = -1;
    m_currentPage = -1;
    m_deferredPage = -1;
    m_enabled = false;
    m_scribbleMode = false;
    m_slideVisible = false;
}

bool WhiteBoardPanel::roomEntered() const
{
    return m_room && m_room->isEntered();
}

void WhiteBoardPanel::keepPending(const QString &docId, int page)
{
    m_pendingDocId = docId;
    m_pendingPage = page;
}

void WhiteBoardPanel::clearPending()
{
    m_pendingDocId.clear();
    m_pendingPage = -1;
}

void WhiteBoardPanel::clearDeferred()
{
    m_deferredDocId.clear();
    m_deferredPage = -1;
}

void WhiteBoardPanel::hideCurrentContext()
{
    ScribbleContext *context = currentContext();
    if (!context)
        return;
    qCInfo(lcWhiteBoardPanel).noquote() << "--hide old doc " + m_currentDocId;
    context->attachToDrawArea(nullptr);
    filterHostFrame(context, false);
}

void WhiteBoardPanel::attachToPanel(ScribbleContext *context, const QRect &area)
{
    context->attachToDrawArea(this);
    giveDrawArea(context, area);
    filterHostFrame(context, true);
}

void WhiteBoardPanel::filterHostFrame(ScribbleContext *context, bool on)
{
    QFrame *host = context->hostFrame();
    if (!m_scrollFrame || !host)
        return;
    if (on)
        host->installEventFilter(this);
    else
        host->removeEventFilter(this);
}

ScribbleContext *WhiteBoardPanel::currentContext() const
{
    if (!m_room || m_currentDocId.isEmpty())
        return nullptr;
    return m_room->getContextByDocId(m_currentDocId);
}

// ---- Scrolling long documents ------------------------------------------------------

void WhiteBoardPanel::setScrollFrame(ScrollBarFrame *frame)
{
    if (m_scrollFrame)
        disconnect(m_scrollFrame.data(), nullptr, this, nullptr);
    m_scrollFrame = frame;
    if (!frame)
        return;
    // Direct: the drawing follows within the scroll itself.
    connect(frame,
            &ScrollBarFrame::signal_updateScribbleCanvasArea,
            this,
            &WhiteBoardPanel::updateScribbleCanvasArea,
            Qt::DirectConnection);
    connect(frame,
            &ScrollBarFrame::signal_updateScribbleScrollOffset,
            this,
            &WhiteBoardPanel::updateScribbleScrollOffset,
            Qt::DirectConnection);
}

void WhiteBoardPanel::updateScribbleCanvasArea(const QString &docId, int width, int height)
{
    if (!m_room) {
        qCWarning(lcWhiteBoardPanel) << "update scribble canvas area error, scribble room is NULL.";
        return;
    }
    ScribbleContext *context = m_room->getContextByDocId(docId);
    if (!context)
        return;
    // The canvas only grows: what was drawn further down stays.
    if (context->getCanvasHeight() < height)
        context->updateCanvasArea(width, height);
    if (m_scrollFrame)
        m_scrollFrame->adjustSingleStepLen();
}

void WhiteBoardPanel::updateScribbleScrollOffset(const QString &docId, int offset)
{
    if (!m_room) {
        qCWarning(lcWhiteBoardPanel)
                << "update scribble scroll offset error, scribble room is NULL.";
        return;
    }
    if (ScribbleContext *context = m_room->getContextByDocId(docId))
        context->setScrollOffset(offset);
}

void WhiteBoardPanel::scrollBy(const QWheelEvent *wheel)
{
    const int vertical = roundedSteps(wheel->angleDelta().y());
    const int horizontal = roundedSteps(wheel->angleDelta().x());
    if (vertical != 0 || horizontal != 0)
        m_scrollFrame->scroll(vertical);
}

void WhiteBoardPanel::slot_handleWheelEventFromCourse(QEvent *event)
{
    if (event && event->type() == QEvent::Wheel && m_scrollFrame)
        scrollBy(static_cast<QWheelEvent *>(event));
}

bool WhiteBoardPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress)
        Q_EMIT onScribbleCurrentDocIdChanged(m_currentDocId);
    if (event->type() == QEvent::Wheel && m_scrollFrame) {
        const ScribbleContext *context = currentContext();
        if (context && watched == context->hostFrame()) {
            scrollBy(static_cast<QWheelEvent *>(event));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void WhiteBoardPanel::keyPressEvent(QKeyEvent *event)
{
    if (m_scrollFrame && event->key() == Qt::Key_Down) {
        m_scrollFrame->scroll(-1);
        return;
    }
    if (m_scrollFrame && event->key() == Qt::Key_Up) {
        m_scrollFrame->scroll(1);
        return;
    }
    QFrame::keyPressEvent(event);
}

void WhiteBoardPanel::overlayClicked()
{
    qCInfo(lcWhiteBoardPanel) << "WhiteBoardPanel::overlayClicked";
}

void WhiteBoardPanel::overlayWheelScrolled(int steps)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace()
            << "WhiteBoardPanel::overlayWheelScrolled: " << steps << " steps";
}

void WhiteBoardPanel::overlayKeyed(int keyCode)
{
    qCInfo(lcWhiteBoardPanel).noquote().nospace() << "WhiteBoardPanel::overlyKeyed:" << keyCode;
}

// ---- Drawing over a shared screen -----------------------------------------------------

void WhiteBoardPanel::startScreenshare(QFrame *shareFrame, ScribbleFrame *shareToolBar)
{
    if (!m_room || !shareFrame)
        return;
    m_screenSharing = true;
    m_savedToolBar = m_room->getScribbleFrame();
    m_savedDocId = m_currentDocId;
    m_savedPage = m_currentPage;
    m_savedDocChosenDuringShare = false;
    m_room->bindScribbleFrame(shareToolBar);
    if (!roomEntered()) {
        qCInfo(lcWhiteBoardPanel) << "-- pending: ";
        keepPending(kScreenshareDocId, 0);
        return;
    }
    if (m_currentDocId != kScreenshareDocId)
        hideCurrentContext();
    clearPending();
    m_currentDocId = kScreenshareDocId;
    m_currentPage = 0;
    ScribbleContext *context = m_room->createOrGetContextByDocId(kScreenshareDocId);
    if (!context)
        return;
    context->attachToDrawArea(shareFrame);
    giveDrawArea(context, QRect(0, 0, shareFrame->width(), shareFrame->height()));
    if (shareToolBar) {
        shareToolBar->scribbleContextIdChanged(kScreenshareDocId);
        carryToolSettings(m_savedToolBar, shareToolBar);
    }
    context->ShowPage(0);
}

void WhiteBoardPanel::setScreenshareScribbleArea(QFrame *shareFrame)
{
    ScribbleContext *context
            = m_room && shareFrame ? m_room->createOrGetContextByDocId(m_currentDocId) : nullptr;
    if (context)
        giveDrawArea(context, QRect(0, 0, shareFrame->width(), shareFrame->height()));
}

void WhiteBoardPanel::clearScreenshareScribble()
{
    if (ScribbleContext *context
        = m_room ? m_room->createOrGetContextByDocId(m_currentDocId) : nullptr)
        context->setCmdType(Scribble::CmdType_Clear);
}

void WhiteBoardPanel::stopScreenshare(const QString &buttonName)
{
    if (!m_room)
        return;
    ScribbleFrame *shareToolBar = m_room->getScribbleFrame();
    m_room->closeContextByDocId(kScreenshareDocId);
    m_room->bindScribbleFrame(m_savedToolBar);
    m_currentDocId = m_savedDocId;
    m_currentPage = m_savedPage;
    ScribbleContext *context = currentContext();
    // A document the board turned to during the share has no drawing yet.
    if (!context && m_savedDocChosenDuringShare && !m_currentDocId.isEmpty())
        context = m_room->createOrGetContextByDocId(m_currentDocId);
    m_savedDocChosenDuringShare = false;
    if (!context) {
        qCCritical(lcWhiteBoardPanel) << "stopScreenshare-but-current-doc-is-null";
        m_savedToolBar = nullptr;
        m_screenSharing = false;
        return;
    }
    attachToPanel(context, QRect(0, 0, width(), height()));
    if (m_savedToolBar)
        m_savedToolBar->scribbleContextIdChanged(m_currentDocId);
    if (m_currentPage != -1)
        context->ShowPage(m_currentPage);
    if (m_savedToolBar) {
        carryToolSettings(shareToolBar, m_savedToolBar);
        m_savedToolBar->clickedBtn(buttonName);
    }
    m_savedToolBar = nullptr;
    m_screenSharing = false;
}

void WhiteBoardPanel::carryToolSettings(ScribbleFrame *from, ScribbleFrame *to)
{
    if (!from || !to)
        return;
    to->setPen(from->getPenColor(),
               from->getPenStyle(),
               from->getPenThickness(),
               from->getPenDashStyle());
    to->setText(from->getTextColor(), from->getTextSize());
}
