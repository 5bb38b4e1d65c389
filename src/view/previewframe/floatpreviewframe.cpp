#include "view/previewframe/floatpreviewframe.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"
#include "view/common/ninepatch.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"
#include "view/previewcontainer/actorssmallclasspreviewframestudentflexible.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"
#include "view/smallclasschatview/smallclasschatview.h"
#include "view/videocanvas/videocanvas.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

Q_LOGGING_CATEGORY(lcFloatSeat, "classdesk.view.floatseat")

namespace {

const char kBackgroundImage[] = ":/icon/images/floatframe_preview_background.png";
const char kGripImage[] = ":/icon/images/floatpreview_drag.png";

bool autoAdjustOn()
{
    return FloatPreviewAutoAdjustMgr::instance()->m_isAutoAdjustOn;
}

// The strip and the side panel: a seat dropped there goes back to its strip
// seat.
bool meansStrip(const QWidget *target)
{
    if (!target)
        return true;
    const QString name = target->property("objName").toString();
    return name == QLatin1String("ExploreFrame") || name == QLatin1String("ActorsPreviewFrame");
}

// The small-class strip hid its seats with the minimised main window: a
// student's or an assistant's strip shows them again once it is back.
void refreshSmallClassSeats()
{
    const User *self = appcontext::currentUser();
    if (appcontext::appMode() != AppModeSmallClass || !self || self->isTeacher())
        return;
    ActorsPreviewFrame *strip = roomaccess::seatContainer();
    if (auto *student = qobject_cast<ActorsSmallClassPreviewFrameStudentFlexible *>(strip))
        student->updateStudentSeatsShow5(0);
    else if (auto *small = qobject_cast<ActorsSmallClassPreviewFrameFlexible *>(strip))
        small->updateStudentSeatsShow();
    else if (auto *strip32 = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(strip))
        strip32->updateStudentSeatsShow();
}

// While the seats are arranged the small-class chat stays above them.
void raiseArrangedChat()
{
    SmallClassChatView *chat = SmallClassChatView::s_soleChatDialog;
    if (autoAdjustOn() && chat && chat->isVisible())
        chat->raise();
}

QRect globalRectOf(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

qint64 areaOf(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

void metricpost(const char *event, const char *key, const char *value)
{
    QMap<QString, QString> properties{{QLatin1String(key), QLatin1String(value)}};
    MetricpostManager::instance()->metricpost(QLatin1String(event), properties);
}

} // namespace

bool ScoredWidgetGreatThan(const ScoredWidget &a, const ScoredWidget &b)
{
    return a.score > b.score;
}

FloatPreviewFrame::FloatPreviewFrame(QWidget *parent, QList<QWidget *> dropTargets)
    : FrameBase(parent)
    , m_backgroundImage(std::make_unique<QImage>(QString::fromLatin1(kBackgroundImage)))
    , m_background(std::make_unique<TNinePatch>(*m_backgroundImage))
{
    for (QWidget *target : dropTargets)
        m_dropTargets.append(target);
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    const User *self = appcontext::currentUser();
    m_teacher = self && self->isTeacher();
    roomaccess::onWindowStateChanged(this,
                                     [this](Qt::WindowStates state) { windowStateChanged(state); });
}

FloatPreviewFrame::~FloatPreviewFrame()
{
    qCDebug(lcFloatSeat) << "life-cycle:FloatPreviewFrame::~FloatPreviewFrame";
    FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(this);
    stopHover();
    stopFollow();
    // The stream must not keep drawing into a canvas that goes with us.
    if (m_floatHolder)
        m_floatHolder->unbindVideoFrame();
}

// Attaching and detaching.

void FloatPreviewFrame::attachPreview(PreviewVideoHolder *holder)
{
    qCDebug(lcFloatSeat) << "FloatPreviewFrame::attachPreview";
    if (!holder)
        return;
    if (m_floatHolder || m_seat)
        detachPreview();
    const bool lowMac = machelper::isLowMacSystemVer();
    if (!(m_gather && lowMac))
        SetTrackVisible(true, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (roomaccess::isMinimized()) {
        roomaccess::restoreMainWindow();
        refreshSmallClassSeats();
    }

    m_videoFrame = new QFrame(this);
    m_videoFrame->setWindowTitle(QStringLiteral("FloatPreviewFrame-VideoFrame"));
    m_videoFrame->setStyleSheet(
            UISettings::soleInstance()->getBackground(QStringLiteral("contentFrame")));
    m_videoFrame->setGeometry(rect());
    if (!m_teacher)
        m_videoFrame->setAttribute(Qt::WA_ShowWithoutActivating);
    createPreviewFrame();

    VideoForegroundFrame *foreground = m_seat->foregroundLayer();
    m_foreground = foreground;
    foreground->setWindowTitle(QStringLiteral("FloatPreviewFrame-ForgroundFrame"));
    foreground->installEventFilter(this);
    if (!m_teacher)
        foreground->setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_teacher && !m_gather && appcontext::appMode() != AppModeLargeClass)
        foreground->setToolTip(
                UISettings::soleInstance()->getString(QStringLiteral("studentOntoPlatform")));
    if (isWindow() && foreground->isWindowLayer())
        foreground->bindWindow(this);

    m_dragging = true;
    setVisible(true);
    raise();

    makeFloatPreviewVideoHolder(holder);
    m_seat->updateStreamAuthorizeState(holder->getStreamAuthorizeState());
    adjustSize();
    m_floatHolder->render();

    if (m_teacher) {
        const User *shown = m_floatHolder->getUser();
        if (appcontext::appMode() == AppModeLargeClass && !(shown && shown->isTeacher()))
            m_dragging = false;
        if (!m_resizeGrip
            && (appcontext::appMode() != AppModeLargeClass || (shown && shown->isStudent())))
            createResizeGrip();
    }
    connect(foreground,
            &VideoForegroundFrame::signal_enter,
            this,
            qOverload<bool>(&FloatPreviewFrame::mouseEnter));
}

void FloatPreviewFrame::createPreviewFrame()
{
    auto *seat = new PreviewFrame(m_videoFrame, false);
    m_seat = seat;
    // Hover over the floating seat is this frame's to judge.
    disconnect(seat->foregroundLayer(),
               &VideoForegroundFrame::signal_enter,
               seat,
               &PreviewFrame::mouseEnter);
    if (isWindow() && seat->foregroundLayer()->isWindowLayer())
        seat->installEventFilter(this);
    seat->setFixedWidth(m_videoFrame->width());
    seat->setFixedHeight(int(float(m_videoFrame->width()) / m_scaleWidth * m_scaleHeight));
    seat->setAttribute(Qt::WA_TranslucentBackground);
    if (!m_teacher)
        seat->setAttribute(Qt::WA_ShowWithoutActivating);
    connect(seat, &PreviewFrame::signal_doubleClicked, this, &FloatPreviewFrame::doubleClickFrame);
    connect(seat,
            &PreviewFrame::signal_doubleClicked_sensors,
            this,
            &FloatPreviewFrame::doubleClickPreview_sensors);
    const User *self = appcontext::currentUser();
    if (!self || !self->isTeacher())
        return;
    seat->setAnimationVisable(true);
    roomaccess::relayFloatHandUpClicks(seat);
}

void FloatPreviewFrame::makeFloatPreviewVideoHolder(PreviewVideoHolder *stripHolder)
{
    auto *holder = new PreviewVideoHolder(stripHolder->getUser(),
                                          stripHolder->getVideoSource(),
                                          stripHolder->getStream(),
                                          m_seat,
                                          stripHolder->getStreamType(),
                                          false);
    m_floatHolder = QSharedPointer<PreviewVideoHolder>(holder, &QObject::deleteLater);
    holder->setStreamAuthorizeState(stripHolder->getStreamAuthorizeState());
    holder->setVideoFrame(m_seat);
    QFrame *canvas = m_seat->getVideoCanvas();
    if (holder->getVideoSource() == VideoSourcePlayer) {
        if (auto *player = qobject_cast<PlayerAdapter *>(holder->getStream()))
            player->setVideoFrame(canvas);
    } else if (holder->getVideoSource() == VideoSourceCapture) {
        if (auto *camera = dynamic_cast<ICameraCapture *>(holder->getStream()))
            camera->setPreviewFrame(canvas);
    }
    connect(stripHolder,
            &VideoHolder::signal_streamDeviceStatusUpdated,
            holder,
            &VideoHolder::signal_streamDeviceStatusUpdated);
    connect(stripHolder,
            &VideoHolder::signal_volumeChanged,
            holder,
            &VideoHolder::signal_volumeChanged);
}

void FloatPreviewFrame::createResizeGrip()
{
    auto *grip = new QLabel(m_foreground);
    grip->setPixmap(QPixmap(QString::fromLatin1(kGripImage)));
    grip->setFocusPolicy(Qt::NoFocus);
    grip->setAttribute(Qt::WA_TranslucentBackground);
    grip->setGeometry(m_foreground->width() - kGripSide,
                      m_foreground->height() - kGripSide,
                      kGripSide,
                      kGripSide);
    grip->setVisible(!autoAdjustOn() && appcontext::appMode() != AppModeLargeClass);
    grip->installEventFilter(this);
    m_resizeGrip = grip;
}

void FloatPreviewFrame::detachPreview()
{
    if (m_foreground)
        m_foreground->disconnect(this);
    if (m_seat)
        m_seat->disconnect();
    stopHover();
    stopFollow();
    if (m_floatHolder) {
        FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(holderUserId());
        Q_EMIT signal_onDetachPreview(m_floatHolder.data());
        m_floatHolder->unbindVideoFrame();
    }
    m_floatHolder.reset();
    if (!(m_gather && machelper::isLowMacSystemVer()))
        SetTrackVisible(false, windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    if (m_seat)
        m_seat->hide();
    if (m_videoFrame) {
        m_videoFrame->hide();
        m_videoFrame->deleteLater();
    }
    m_resizeGrip = nullptr;
    m_gripPressed = false;
    m_seat = nullptr;
    m_dropTarget = nullptr;
    m_foreground = nullptr;
    m_videoFrame = nullptr;
}

PreviewFrame *FloatPreviewFrame::getPreviewFrame() const
{
    return m_seat;
}

QString FloatPreviewFrame::holderUserId() const
{
    const User *user = m_floatHolder ? m_floatHolder->getUser() : nullptr;
    return user ? user->id : QString();
}

// Settings.

void FloatPreviewFrame::setScale(int w, int h)
{
    if (float(w) == m_scaleWidth && float(h) == m_scaleHeight)
        return;
    m_scaleWidth = float(w);
    m_scaleHeight = float(h);
    const QRect now = globalGeometry();
    setGlobalGeometry(QRect(now.topLeft(),
                            QSize(int(float(now.height()) / float(h) * float(w)), now.height())));
}

void FloatPreviewFrame::setUsedByGather()
{
    m_teacher = false;
    m_gather = true;
}

void FloatPreviewFrame::setGrabMouse(bool grab)
{
    m_grabbing = grab;
    if (grab && isVisible())
        grabMouse();
    else if (!grab)
        releaseMouse();
}

void FloatPreviewFrame::setDragingFalg(bool dragging)
{
    m_dragging = dragging;
    const QPoint cursor = QCursor::pos();
    const QRect now = globalGeometry();
    m_pressPoint = std::make_unique<QPoint>(cursor - now.topLeft());
    setGlobalGeometry(QRect(cursor - QPoint(now.width() / 2, now.height() / 2), now.size()));
    adjustSize();
}

QRect FloatPreviewFrame::globalGeometry() const
{
    return isWindow() ? geometry() : globalRectOf(this);
}

void FloatPreviewFrame::setGlobalGeometry(const QRect &rect)
{
    if (isWindow() || !parentWidget())
        setGeometry(rect);
    else
        setGeometry(QRect(parentWidget()->mapFromGlobal(rect.topLeft()), rect.size()));
}

// Sizing and painting.

void FloatPreviewFrame::adjustSize()
{
    if (!m_floatHolder)
        return;
    if (!m_resizing && !m_dragging)
        reportGeometryIfChanged();
    const bool bare = autoAdjustOn() || m_gather;
    const int b = bare ? 0 : m_border;
    const int extra = bare ? 0 : 6;
    const int w = width();
    const int h = height();
    QSize size;
    if (b) {
        const int sw = int(m_scaleWidth);
        const int sh = int(m_scaleHeight);
        int innerW = std::max(0, w - 2 * b);
        innerW -= innerW % sw;
        int innerH = int(float(innerW) / m_scaleWidth * m_scaleHeight);
        if (h - 2 * b < innerH) {
            innerH = std::max(0, h - 2 * b);
            innerH -= innerH % sh;
            innerW = int(m_scaleWidth * (float(innerH) / m_scaleHeight));
        }
        size = QSize(innerW + extra, innerH + extra);
    } else {
        size = QSize(w, autoAdjustOn() ? h : int(float(w) / m_scaleWidth * m_scaleHeight));
    }
    setGlobalGeometry(QRect(globalGeometry().topLeft(), size));
    if (m_videoFrame)
        m_videoFrame->setGeometry(m_videoFrame->isWindow() ? geometry() : QRect(QPoint(), size));
    if (m_seat && m_videoFrame) {
        m_seat->setCanvasOffset(QPoint(0, 0));
        m_seat->move(0, 0);
        m_seat->setFixedSize(m_videoFrame->size());
        m_seat->resize();
    }
}

void FloatPreviewFrame::reportGeometryIfChanged()
{
    const QRect now = globalGeometry();
    if (now == m_reportedGeometry)
        return;
    m_reportedGeometry = now;
    if (!m_gather)
        Q_EMIT signal_onGeometryChanged(this, m_reportedGeometry);
}

void FloatPreviewFrame::notifyGeometryChanged()
{
    Q_EMIT signal_onGeometryChanged(this, globalGeometry());
}

void FloatPreviewFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    try {
        m_background->SetImageSize(width(), height());
        m_background->Draw(painter, 0, 0);
    } catch (NinePatchException *error) {
        // Thrown by pointer: the catcher owns it.
        const std::unique_ptr<NinePatchException> owned(error);
        qCDebug(lcFloatSeat) << "FloatPreviewFrame::paintEvent:" << error->what();
    }
}

void FloatPreviewFrame::showEvent(QShowEvent *event)
{
    FrameBase::showEvent(event);
    // A grab asked for while hidden: the rest of the drag, its release too,
    // is this frame's.
    if (m_grabbing)
        grabMouse();
}

void FloatPreviewFrame::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    adjustSize();
    if (m_resizeGrip && m_foreground)
        m_resizeGrip->move(m_foreground->width() - kGripSide, m_foreground->height() - kGripSide);
}

bool FloatPreviewFrame::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return FrameBase::nativeEvent(eventType, message, result);
}

// Visibility.

void FloatPreviewFrame::setVisible(bool visible)
{
    if (visible && roomaccess::isMinimized())
        return;
    FrameBase::setVisible(visible);
    if (m_videoFrame)
        m_videoFrame->show();
    if (m_seat)
        m_seat->setVisible(visible);
}

void FloatPreviewFrame::raise()
{
    FrameBase::raise();
    auto *foreground = qobject_cast<VideoForegroundFrame *>(m_foreground.data());
    if (foreground && foreground->isWindowLayer())
        foreground->raise();
}

void FloatPreviewFrame::windowStateChanged(Qt::WindowStates windowState)
{
    qCDebug(lcFloatSeat) << "FloatPreviewFrame::windowStateChanged:" << windowState;
    if (!m_videoFrame)
        return;
    if (windowState.testFlag(Qt::WindowMinimized)) {
        // Hidden with the main window, still meant to be seen when it comes
        // back.
        FrameBaseEx::setVisible(false);
        return;
    }
    if (!wantsVisible())
        return;
    if (m_foreground) {
        m_foreground->setAttribute(Qt::WA_Mapped);
        m_foreground->update();
    }
    setVisible(true);
}

// Hover and the resize grip.

void FloatPreviewFrame::mouseEnter(bool isEnter)
{
    if (isEnter) {
        if (m_resizeGrip) {
            if (autoAdjustOn()) {
                m_resizeGrip->setCursor(Qt::ArrowCursor);
                m_resizeGrip->hide();
            } else {
                m_resizeGrip->show();
                m_resizeGrip->setCursor(Qt::SizeFDiagCursor);
                if (m_foreground)
                    m_foreground->setCursor(Qt::ArrowCursor);
            }
        }
        if (m_seat)
            Q_EMIT signal_enter(m_seat);
        return;
    }
    if (m_seat)
        Q_EMIT signal_left(m_seat);
    if (m_gripPressed || m_resizing)
        return;
    if (m_resizeGrip) {
        m_resizeGrip->setCursor(Qt::ArrowCursor);
        m_resizeGrip->hide();
    }
    m_gripPressed = false;
    m_resizing = false;
    reportGeometryIfChanged();
}

void FloatPreviewFrame::autoAdjustPostion()
{
    stopHover();
    mouseEnter(false);
}

bool FloatPreviewFrame::gripEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint at = static_cast<QMouseEvent *>(event)->pos();
        m_gripPressed = true;
        m_gripPressX = at.x();
        m_gripPressY = at.y();
        m_pressPoint = std::make_unique<QPoint>(at);
        if (m_seat)
            Q_EMIT signal_left(m_seat);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_gripPressed)
            return false;
        m_resizing = true;
        const int dx = static_cast<QMouseEvent *>(event)->pos().x() - m_gripPressX;
        const int newWidth = std::max(kMinGripWidth, width() + dx);
        const int newHeight = int(float(newWidth) / m_scaleWidth * m_scaleHeight);
        setGlobalGeometry(QRect(globalGeometry().topLeft(), QSize(newWidth, newHeight)));
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_gripPressed = false;
        m_resizing = false;
        if (m_seat)
            Q_EMIT signal_enter(m_seat);
        reportGeometryIfChanged();
        return true;
    default:
        return false;
    }
}

bool FloatPreviewFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_resizeGrip && gripEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::Leave:
        if (globalGeometry().contains(QCursor::pos()) && !m_hoverTimer)
            m_hoverTimer = startTimer(kHoverMs, Qt::CoarseTimer);
        break;
    case QEvent::WindowActivate:
        raiseArrangedChat();
        break;
    default:
        break;
    }
    if (!m_teacher)
        return FrameBase::eventFilter(watched, event);
    // Cast once the type says it is a mouse event (casting any other is
    // undefined).
    switch (event->type()) {
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
    default:
        return FrameBase::eventFilter(watched, event);
    }
}

void FloatPreviewFrame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_followTimer)
        followTick();
    else if (event->timerId() == m_hoverTimer)
        hoverTick();
    else
        FrameBase::timerEvent(event);
}

void FloatPreviewFrame::hoverTick()
{
    if (m_gripPressed || globalGeometry().contains(QCursor::pos()))
        return;
    stopHover();
    mouseEnter(false);
}

void FloatPreviewFrame::stopHover()
{
    if (m_hoverTimer)
        killTimer(m_hoverTimer);
    m_hoverTimer = 0;
}

// Dragging.

void FloatPreviewFrame::mousePressEvent(QMouseEvent *event)
{
    if (!m_teacher || event->button() != Qt::LeftButton)
        return;
    m_pressPoint = std::make_unique<QPoint>(event->globalPos() - globalGeometry().topLeft());
    if (m_dragging) {
        setGlobalGeometry(QRect(event->globalPos() - *m_pressPoint, size()));
        adjustSize();
    }
    auto *foreground = qobject_cast<VideoForegroundFrame *>(m_foreground.data());
    if (foreground && foreground->isWindowLayer() && foreground->isVisible())
        foreground->raise();
}

void FloatPreviewFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_teacher || !m_pressPoint)
        return;
    if (!m_dragging) {
        const QPoint moved = event->globalPos() - globalGeometry().topLeft() - *m_pressPoint;
        if (std::abs(moved.x()) <= kDragThresholdPx && std::abs(moved.y()) <= kDragThresholdPx)
            return;
        onStartDrag();
        return;
    }
    dragTo(event->globalPos());
    Q_EMIT signal_onDragingMove(this);
}

void FloatPreviewFrame::onStartDrag()
{
    if (autoAdjustOn())
        return;
    m_dragStartGeometry = globalGeometry();
    m_dragging = true;
    Q_EMIT NotificationCenter::instance()->signal_FloatPreviewDragStatus(true);
    Q_EMIT signal_onDragingStart(this);
}

void FloatPreviewFrame::dragTo(const QPoint &globalPos)
{
    setGlobalGeometry(QRect(globalPos - *m_pressPoint, size()));
    adjustSize();
}

void FloatPreviewFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_teacher)
        return;
    if (m_dragging) {
        if (m_pressPoint)
            dragTo(event->globalPos());
        onDrop();
        mouseEnter(true);
        m_grabbing = false;
        releaseMouse();
    }
    m_pressPoint.reset();
}

// Dropping.

QList<ScoredWidget> FloatPreviewFrame::scoreTargets(const QRect &frame, const QList<QRect> &targets)
{
    QList<ScoredWidget> scores;
    const qint64 frameArea = areaOf(frame);
    for (int i = 0; i < targets.size(); ++i) {
        const qint64 overlap = areaOf(frame.intersected(targets.at(i)));
        scores.append({frameArea ? double(overlap) / double(frameArea) : 0.0, i});
    }
    std::stable_sort(scores.begin(), scores.end(), ScoredWidgetGreatThan);
    return scores;
}

void FloatPreviewFrame::onDrop()
{
    m_dragging = false;
    Q_EMIT NotificationCenter::instance()->signal_FloatPreviewDragStatus(false);
    QList<QRect> areas;
    for (const QPointer<QWidget> &target : qAsConst(m_dropTargets))
        areas.append(target ? globalRectOf(target) : QRect());
    const QList<ScoredWidget> scores = scoreTargets(globalGeometry(), areas);
    QWidget *best = scores.isEmpty() ? nullptr : m_dropTargets.at(scores.first().index).data();
    const double bestScore = scores.isEmpty() ? 0.0 : scores.first().score;

    if (bestScore < double(kDropShare)) {
        qCDebug(lcFloatSeat) << "upplatform:FloatPreviewFrame::onDrop:back to actorspreviewframe";
        // A seat dragged straight off the strip has no place of its own to
        // return to: it goes back to the strip.
        const int mode = appcontext::appMode();
        if (mode == AppModeSmallClass || mode == AppMode1vsN || m_dragStartGeometry.isNull())
            doubleClickFrame(m_seat);
        else
            dropOnWidget(best, m_dragStartGeometry, true);
        return;
    }
    const bool firstDrop = !m_dropTarget;
    m_dropTarget = best;
    qCDebug(lcFloatSeat) << "upplatform:FloatPreviewFrame::onDrop:emit signal_onDrop";
    Q_EMIT signal_onDrop(best, this, firstDrop);
    dropOnWidget(best, globalGeometry(), true);
    FloatPreviewAutoAdjustMgr::instance()->adjustFloatSeatPos(PosType_FillCell);
    if (meansStrip(best))
        metricpost("PC_Offstage_Click", "offstage_type", "offstage_drag");
    else if (firstDrop)
        metricpost("PC_Onstage_Click", "onstage_type", "onstage_drag");
}

void FloatPreviewFrame::dropOnWidget(QWidget *target, const QRect &rect, bool follow)
{
    if (!autoAdjustOn() || m_gather)
        dropOnWidgetNormal(target, rect, follow);
    else
        dropOnWidgetAutoAdjust(target, rect);
}

QRect FloatPreviewFrame::clampInto(const QRect &rect,
                                   const QRect &target,
                                   float scaleW,
                                   float scaleH)
{
    QRect r = rect;
    const int tw = target.width();
    const int th = target.height();
    if (tw < r.width()) {
        r.setWidth(tw);
        r.setHeight(int(float(tw) / scaleW * scaleH));
    }
    if (th < r.height()) {
        r.setHeight(th);
        r.setWidth(int(float(th) / scaleH * scaleW));
    }
    if (r.left() < target.left())
        r.moveLeft(target.left());
    if (r.right() > target.left() + tw - 1)
        r.moveRight(target.left() + tw - 1);
    if (r.top() < target.top())
        r.moveTop(target.top());
    if (r.bottom() > target.top() + th - 1)
        r.moveBottom(target.top() + th - 1);
    return r;
}

void FloatPreviewFrame::dropOnWidgetNormal(QWidget *target, const QRect &rect, bool follow)
{
    if (!m_seat || !m_floatHolder) {
        qCWarning(lcFloatSeat) << "error:FloatPreviewFrame::dropOnWidgetNormal:but previewFrame or "
                                  "previewVideoHolder is null";
        return;
    }
    stopFollow();
    if (meansStrip(target)) {
        qCDebug(lcFloatSeat)
                << "upplatform:dropOnWidgetNormal:doubleClickFrame back to actorspreviewframe:";
        doubleClickFrame(m_seat);
        return;
    }
    settleInto(target, rect, follow ? kFollowMs : 0, follow ? kFollowTicks : 0);
}

void FloatPreviewFrame::settleInto(QWidget *target,
                                   const QRect &rect,
                                   int followMs,
                                   int followTicks)
{
    const QRect placed = clampInto(rect, globalRectOf(target), m_scaleWidth, m_scaleHeight);
    m_targetOffset = target->mapFromGlobal(placed.topLeft());
    setGlobalGeometry(placed);
    if (followTicks > 0) {
        m_followCount = followTicks;
        m_followTimer = startTimer(followMs, Qt::CoarseTimer);
    }
    adjustSize();
}

void FloatPreviewFrame::dropOnWidgetAutoAdjust(QWidget *target, const QRect &rect)
{
    if (!m_seat || !m_floatHolder)
        return;
    stopFollow();
    if (meansStrip(target)) {
        doubleClickFrame(m_seat);
        qCDebug(lcFloatSeat) << "upplatform:dropOnWidgetAutoAdjust:doubleClickFrame";
        return;
    }
    m_targetOffset = target->mapFromGlobal(rect.topLeft());
    if (m_arrangedRect.left() != 0 && m_arrangedRect.top() != 0)
        setGlobalGeometry(m_arrangedRect);
    adjustSize();
}

void FloatPreviewFrame::stopFollow()
{
    if (m_followTimer)
        killTimer(m_followTimer);
    m_followTimer = 0;
    m_followCount = 0;
}

void FloatPreviewFrame::followTick()
{
    QWidget *target = m_dropTarget;
    if (!target)
        return;
    if (m_followCount-- <= 0) {
        stopFollow();
        return;
    }
    if (m_dragging || m_resizing)
        return;
    if (target->width() < width() + m_targetOffset.x()
        || target->height() < height() + m_targetOffset.y()) {
        dropOnWidget(target, globalGeometry(), false);
        return;
    }
    setGlobalGeometry(QRect(target->mapToGlobal(m_targetOffset), size()));
    adjustSize();
}

// Going back, forced moves and the arrangement.

void FloatPreviewFrame::doubleClickFrame(const PreviewFrame *frame)
{
    qCDebug(lcFloatSeat) << "upplatform:FloatPreviewFrame::doubleClickFrame:";
    if (!m_teacher || !frame || frame != m_seat)
        return;
    if (m_floatHolder)
        FloatPreviewAutoAdjustMgr::instance()->removeFloatSeatInfo(holderUserId());
    Q_EMIT signal_doubleClickFloatFrame(this);
    qCDebug(lcFloatSeat) << "upplatform:FloatPreviewFrame::signal_doubleClickFloatFrame";
}

void FloatPreviewFrame::doubleClickPreview_sensors(const PreviewFrame *frame)
{
    Q_UNUSED(frame)
    metricpost("PC_Offstage_Click", "offstage_type", "offstage_double_click");
}

void FloatPreviewFrame::forceMoveGeometry(QWidget *target, const QRect &rect)
{
    if (!target)
        return;
    if (m_gather && machelper::isLowMacSystemVer()) {
        if (parentWidget() != target)
            setParent(target);
        setGeometry(rect);
        QTimer::singleShot(0, this, &FloatPreviewFrame::adjustSize);
    } else {
        m_dropTarget = target;
        m_dragging = false;
        dropOnWidget(target, QRect(target->mapToGlobal(rect.topLeft()), rect.size()), true);
    }
    updateSeatUserState();
}

void FloatPreviewFrame::updateSeatUserState()
{
    const QString userId = holderUserId();
    if (!m_seat || !m_floatHolder || userId.isEmpty() || !UserManager::soleInstance)
        return;
    m_seat->updateUserState(UserManager::soleInstance->getUserState(userId));
}

void FloatPreviewFrame::forceSeatup()
{
    const auto board = std::find_if(
            m_dropTargets.cbegin(), m_dropTargets.cend(), [](const QPointer<QWidget> &target) {
                return target && !meansStrip(target);
            });
    if (board == m_dropTargets.cend())
        return;
    QWidget *target = *board;
    m_dragging = false;
    const bool firstDrop = !m_dropTarget;
    m_dropTarget = target;
    Q_EMIT signal_onDrop(target, this, firstDrop);
    dropOnWidget(target, globalGeometry(), true);
    FloatPreviewAutoAdjustMgr::instance()->adjustFloatSeatPos(PosType_FillCell);
}

void FloatPreviewFrame::changeToRect(const QRect &rect, enPosType posType)
{
    m_arrangedRect = rect;
    stopFollow();
    setGlobalGeometry(rect);
    adjustSize();
    if (posType == PosType_CenterFixed && m_dropTarget) {
        dropOnWidgetNormal(m_dropTarget, m_arrangedRect, true);
        // Kept in its place while the board settles after the switch.
        stopFollow();
        m_followCount = 600;
        m_followTimer = startTimer(1, Qt::CoarseTimer);
    }
    raiseArrangedChat();
}

void FloatPreviewFrame::getCenterFixPos(QRect &cell, int boardHeight) const
{
    const int h = int(boardHeight * 7.0 / 20.0);
    const int w = int(float(h) / m_scaleHeight * m_scaleWidth);
    const int top = cell.top() + (cell.height() - h) / 2;
    const int left = cell.width() > w ? cell.left() + (cell.width() - w) / 2 : cell.left();
    cell = QRect(left, top, w, h);
    qCDebug(lcFloatSeat) << "FloatPreviewFrame::getCenterFixPos rect:" << cell;
}
