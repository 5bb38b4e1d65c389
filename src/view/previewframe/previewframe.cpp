#include "view/previewframe/previewframe.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/userstate.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframehandupframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/previewstatusbar.h"
#include "view/previewframe/previewuserinfobar.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"
#include "view/videocanvas/videocanvas.h"

#include <QImage>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPreviewFrame, "classdesk.view.previewframe")

namespace {

// A pointer moved this far from the press, downwards, starts a drag.
constexpr int kDragThreshold = 5;

// Without a class, and in an experience lesson, the name bar follows the
// status bar; otherwise it keeps its visibility.
bool nameBarFollowsStatusBar()
{
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *current = context ? context->currentClass : nullptr;
    return !current || current->lessonType == kLessonTypeExperience;
}

} // namespace

PreviewFrame::PreviewFrame(QWidget *parent, bool foregroundAsWindow)
    : QFrame(parent)
    , m_canvas(nullptr)
    , m_foreground(nullptr)
{
    setAutoFillBackground(true);
    setObjectName(QStringLiteral("previewFrame"));
    setStyleSheet(QStringLiteral("QFrame{background-color: rgba(0,0,0,2);} "
                                 "QToolTip{background-color:white;color:black;}"));
    m_canvas = new VideoCanvas(this);
    // The layer stays an ordinary child (no native window of its own) where
    // it may: a native child would hide the video beneath it.
    m_foreground = new VideoForegroundFrame(this, foregroundAsWindow);
    if (m_foreground->isWindowLayer())
        m_foreground->installEventFilter(this);

    m_seatStatus = new PreviewSeatStatusFrame(m_foreground);
    connect(m_seatStatus,
            &PreviewSeatStatusFrame::signal_handUpClicked,
            this,
            &PreviewFrame::signal_handUpClicked);
    m_seatStatus->setup();

    m_statusBar = new PreviewStatusBar(this);
    m_statusBar->setup();
    m_userInfoBar = new PreviewUserInfoBar(this);
    m_userInfoBar->setup();
    auto *layout = new QVBoxLayout(m_foreground);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_statusBar, 0, Qt::AlignTop);
    layout->addWidget(m_userInfoBar, 0, Qt::AlignBottom);

    if (appcontext::appMode() == AppModeSmallClass)
        connect(SmallClassGroupManager::instance(),
                &SmallClassGroupManager::signal_updateGroup,
                this,
                &PreviewFrame::onUpdateGroup);
    connect(m_foreground, &VideoForegroundFrame::signal_enter, this, &PreviewFrame::mouseEnter);
}

PreviewFrame::~PreviewFrame()
{
    // The containers share one hover control bar between their seats: it
    // outlives the seat it lies on.
    if (QFrame *bar = heldControlBar()) {
        if (roomaccess::mainWindow()) {
            bar->setParent(roomaccess::mainWindow());
            bar->hide();
        }
    }
}

QFrame *PreviewFrame::heldControlBar() const
{
    return m_foreground->findChild<QFrame *>(QStringLiteral("previewControlBar"));
}

// Layout.

void PreviewFrame::resize()
{
    m_lastSize = size();
    const int x0 = m_canvasOffset.x();
    const int y0 = m_canvasOffset.y();
    const QRect canvas(x0, y0, width() - 2 * x0, height() - y0);
    m_canvas->setGeometry(canvas);
    m_foreground->setFixedSize(canvas.size());
    if (m_foreground->isWindowLayer())
        queueForegroundMove();
    else
        m_foreground->move(canvas.topLeft());
    m_seatStatus->resize(canvas.size());
}

void PreviewFrame::queueForegroundMove()
{
    QTimer::singleShot(0, this, &PreviewFrame::updateForegroundFramePosAsWindow);
}

void PreviewFrame::updateForegroundFramePosAsWindow()
{
    m_foreground->move(mapToGlobal(m_canvasOffset));
}

void PreviewFrame::updateSeatSize()
{
    m_seatStatus->resize(m_foreground->size());
}

void PreviewFrame::showImage(const QImage *image, int x, int y, int width, int height)
{
    m_image.reset();
    if (image) {
        m_image = std::make_unique<QImage>(*image);
        m_imagePlace = QRect(x, y, width, height);
    }
    repaint();
}

void PreviewFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!m_image)
        return;
    const bool placed = m_imagePlace.width() != 0 && m_imagePlace.height() != 0;
    const QRect target = placed ? m_imagePlace : rect();
    QPainter painter(this);
    painter.drawImage(
            target.topLeft(),
            m_image->scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void PreviewFrame::updateDisplay(int mode)
{
    m_displayMode = mode;
    m_userInfoBar->updateDisplay(mode);
}

void PreviewFrame::updateActorName()
{
    m_userInfoBar->updateActorName();
}

void PreviewFrame::setVideoAvail(bool video, bool foreground)
{
    m_videoAvail = video;
    m_foregroundAvail = foreground;
    const bool shown = video && !isHidden();
    m_canvas->setVisible(shown);
    m_foreground->setVisible(shown && foreground);
}

void PreviewFrame::setVisible(bool visible)
{
    if (m_videoAvail) {
        m_canvas->setVisible(visible);
        if (m_foregroundAvail)
            m_foreground->setVisible(visible);
        resize();
    }
    QFrame::setVisible(visible);
}

void PreviewFrame::hideMeTemporary()
{
    setLayerOpacity(0.0);
}

void PreviewFrame::recoverFromHide()
{
    setLayerOpacity(1.0);
}

void PreviewFrame::setLayerOpacity(qreal opacity)
{
    // Canvas and overlay are children of the seat and of its foreground:
    // they follow the opacity of those two.
    UiHelper::setWidgetOpacity(this, opacity);
    if (m_foreground->isWindow())
        UiHelper::setWidgetOpacity(m_foreground, opacity);
}

// The holder and what it reports.

PreviewVideoHolder *PreviewFrame::previewHolder() const
{
    return qobject_cast<PreviewVideoHolder *>(m_holder.data());
}

void PreviewFrame::updatePreviewHolder(VideoHolder *holder)
{
    if (holder == m_holder)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = holder;
    m_statusBar->updatePreviewHolder(holder);
    m_userInfoBar->updatePreviewHolder(holder);
    m_statusBar->setVisible(holder != nullptr);
    if (nameBarFollowsStatusBar())
        m_userInfoBar->setVisible(holder != nullptr);
    updateAccessibleName();
    if (holder) {
        connect(holder, &VideoHolder::signal_rendered, this, &PreviewFrame::updateAccessibleName);
        connect(holder, &VideoHolder::signal_reseted, this, &PreviewFrame::updateAccessibleName);
    }
}

void PreviewFrame::updateAccessibleName()
{
    // Assistive tools name the seat after the user it shows.
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    setAccessibleName(user ? user->name : QString());
}

void PreviewFrame::reset()
{
    qCInfo(lcPreviewFrame) << "PreviewFrame::reset()";
    m_canvas->repaint();
    m_firstShow = false;
    m_seatStatus->showSeat(false);
    m_deviceHintSource = VideoSourceNone;
    m_cameraNormal = false;
}

void PreviewFrame::updateVideoDeviceStatusHint(VideoSourceType source,
                                               StreamDeviceStatus status,
                                               const QString &name)
{
    m_deviceHintSource = source;
    if (status == StreamDeviceStatus_Normal) {
        m_firstShow = false;
        m_seatStatus->showSeat(false);
        m_cameraNormal = true;
        return;
    }
    addVideoDeviceStatusHint(source, status, name);
    m_cameraNormal = false;
}

void PreviewFrame::addVideoDeviceStatusHint(VideoSourceType source,
                                            StreamDeviceStatus status,
                                            const QString &name)
{
    Q_UNUSED(source)
    qCInfo(lcPreviewFrame) << "PreviewFrame::addVideoDeviceStatusHint";
    m_seatStatus->showSeat(true);
    m_canvas->repaint();
    m_seatStatus->updateCameraStatus(status, name);
}

void PreviewFrame::removeVideoDeviceStatusHint()
{
    hideSeat();
}

void PreviewFrame::hideSeat()
{
    m_firstShow = false;
    m_seatStatus->showSeat(false);
}

void PreviewFrame::showSeat()
{
    m_seatStatus->showSeat(true);
}

void PreviewFrame::showShareScreen(const QString &text)
{
    Q_UNUSED(text) // the overlay's own text says it
    qCInfo(lcPreviewFrame) << "PreviewFrame::showShareScreen()";
    if (QLabel *share = m_seatStatus->shareText())
        share->show();
    m_seatStatus->showSeat(true);
}

void PreviewFrame::hideShareScreen()
{
    qCInfo(lcPreviewFrame) << "PreviewFrame::hideShareScreen()";
    if (QLabel *share = m_seatStatus->shareText())
        share->hide();
    // A camera hint keeps the panel.
    if (m_cameraNormal)
        hideSeat();
}

void PreviewFrame::updateUserSeatStatus(int code)
{
    if (code != PreviewSeatStatusFrame::UserStatus_Left
        && code != PreviewSeatStatusFrame::UserStatus_OnPodium) {
        m_seatStatus->updateUserStatus(true, code);
        return;
    }
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (user && user->isTeacher())
        m_seatStatus->updateUserStatus(true, code);
    else if (user && user->isStudent())
        m_seatStatus->updateUserStatus(false, code);
}

int PreviewFrame::getUserSeatStatus() const
{
    return m_seatStatus->getUserStatus();
}

void PreviewFrame::updateUserState(const UserState *state)
{
    PreviewFrameHandUpFrame *mark = m_seatStatus->handUpFrame();
    if (state && appcontext::appMode() != AppModeLargeClass && m_handupEffect && mark) {
        mark->resize(m_seatStatus->size());
        mark->setShow(state->isHandup());
    }
    if (auto *bar = qobject_cast<PreviewControlBar *>(heldControlBar()))
        bar->updateUserState(state);
}

void PreviewFrame::enableHandupEffect(bool enable)
{
    if (appcontext::appMode() == AppModeLargeClass)
        return;
    PreviewFrameHandUpFrame *mark = m_seatStatus->handUpFrame();
    if (!enable && mark) {
        mark->resize(m_seatStatus->size());
        mark->setShow(false);
    }
    m_handupEffect = enable;
}

void PreviewFrame::setAnimationVisable(bool clickable)
{
    if (PreviewFrameHandUpFrame *mark = m_seatStatus->handUpFrame())
        mark->setAnimationVisable(clickable);
}

void PreviewFrame::showRandomRollCallStyle(bool on)
{
    m_seatStatus->showRandomRollCallStyle(on);
}

void PreviewFrame::showPreviewFrameBar(bool show)
{
    m_statusBar->setVisible(show);
    if (nameBarFollowsStatusBar())
        m_userInfoBar->setVisible(show);
}

void PreviewFrame::setDragStop()
{
    m_lastMousePressEvent.reset();
    m_dragging = false;
}

void PreviewFrame::onUpdateGroup()
{
    const User *user = m_holder ? m_holder->getUser() : nullptr;
    if (!user || !user->isStudent())
        return;
    if (const SmallClassGroup *group
        = SmallClassGroupManager::instance()->getGroupByStudentId(user->id))
        m_seatStatus->updateGroupColor(group->color);
}

void PreviewFrame::mouseEnter(bool isEnter)
{
    if (isEnter)
        Q_EMIT signal_enter(this);
    else
        Q_EMIT signal_left(this);
}

void PreviewFrame::slot_showSeatSize()
{
    if (!m_firstShow) {
        qCInfo(lcPreviewFrame) << "PreviewFrame::slot_showSeatSize Video is Show";
        return;
    }
    m_seatStatus->resize(m_foreground->size());
    m_seatStatus->showSeat(true);
    m_firstShow = false;
}

// Pointer.

bool PreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only the foreground window is watched: its events are the seat's too,
    // and still go on to it.
    if (watched != m_foreground)
        return QFrame::eventFilter(watched, event);
    // Only a mouse event is one: the cast waits for the type.
    const auto mouse = [event] {
        return static_cast<QMouseEvent *>(event);
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        qCDebug(lcPreviewFrame) << "PreviewFrame::eventFilter: press on the foreground";
        mousePressEvent(mouse());
        break;
    case QEvent::MouseButtonRelease:
        qCDebug(lcPreviewFrame) << "PreviewFrame::eventFilter: release on the foreground";
        mouseReleaseEvent(mouse());
        break;
    case QEvent::MouseButtonDblClick:
        qCDebug(lcPreviewFrame) << "PreviewFrame::eventFilter: double click on the foreground";
        mouseDoubleClickEvent(mouse());
        break;
    case QEvent::MouseMove:
        qCDebug(lcPreviewFrame) << "PreviewFrame::eventFilter: move on the foreground";
        mouseMoveEvent(mouse());
        break;
    default:
        break;
    }
    return false;
}

void PreviewFrame::mousePressEvent(QMouseEvent *event)
{
    qCDebug(lcPreviewFrame) << "PreviewFrame::mousePressEvent" << event->button();
    if (event->button() != Qt::LeftButton)
        return;
    m_lastMousePressEvent = std::make_shared<QMouseEvent>(*event);
    m_dragging = false;
}

void PreviewFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_lastMousePressEvent || m_dragging)
        return;
    // Screen positions: the same distances as in the seat, wherever the
    // event came from.
    const QPointF press = m_lastMousePressEvent->screenPos();
    const QPointF now = event->screenPos();
    const int dx = qRound(press.x()) - qRound(now.x());
    const int dy = qRound(press.y()) - qRound(now.y());
    const bool below = dy < 0;
    if (!below || (qAbs(dx) <= kDragThreshold && qAbs(dy) <= kDragThreshold))
        return;
    m_dragging = true;
    qCInfo(lcPreviewFrame).nospace()
            << "upplatform:PreviewFrame::emit signal_onDragingStart:xDistance:" << dx
            << ",yDistance:" << dy;
    Q_EMIT signal_onDragingStart(this);
}

void PreviewFrame::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    setDragStop();
}

void PreviewFrame::mouseDoubleClickEvent(QMouseEvent *event)
{
    qCDebug(lcPreviewFrame) << "PreviewFrame::mouseDoubleClickEvent" << event->button();
    if (event->button() != Qt::LeftButton)
        return;
    Q_EMIT signal_doubleClicked(this);
    Q_EMIT signal_doubleClicked_sensors(this);
}

// Other events.

void PreviewFrame::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (m_foreground->isWindowLayer())
        queueForegroundMove();
}

void PreviewFrame::resizeEvent(QResizeEvent *event)
{
    // The owner lays the layers out with resize() once it has sized the seat.
    Q_EMIT signal_resize(event->size());
}

void PreviewFrame::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_firstShow)
        slot_showSeatSize();
}
