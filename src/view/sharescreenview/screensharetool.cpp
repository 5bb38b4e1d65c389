#include "view/sharescreenview/screensharetool.h"

#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/uisettings.h"
#include "view/sharescreenview/sharescreenbutton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcScreenshareTool, "classdesk.view.screensharetool")

namespace {

const QSize kToolBarWithSound(417, 44);
const QSize kToolBarWithoutSound(330, 44);
const QSize kFoldedToolBar(44, 24);
// The share border's line along the window's edges.
constexpr int kBorderLine = 4;

// The line along the edges of a window of that size, in its coordinates.
QRegion borderLine(const QSize &size)
{
    const QRect outer(QPoint(0, 0), size);
    return QRegion(outer).subtracted(
            QRegion(outer.adjusted(kBorderLine, kBorderLine, -kBorderLine, -kBorderLine)));
}

} // namespace

ScreenshareTool::ScreenshareTool(QWidget *parent, bool computerSoundOffered)
    : AdjustSizeAbleFramelessBaseWidget(parent)
    , m_computerSoundOffered(computerSoundOffered)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    setWindowTitle(UISettings::soleInstance()->getString(QStringLiteral("maintitle")));
    setAttribute(Qt::WA_MouseTracking);

    m_toolBar = new DragBaseLabel(this);
    m_toolBar->setObjectName(QStringLiteral("screenshareToolBar"));
    m_toolBar->installEventFilter(this);
    connect(m_toolBar, &DragBaseLabel::signal_move_start, this, &ScreenshareTool::onMoveStart);
    connect(m_toolBar,
            &DragBaseLabel::signal_move,
            this,
            &ScreenshareTool::onMoveEvent,
            Qt::QueuedConnection);
    connect(m_toolBar,
            &DragBaseLabel::signal_move_finished,
            this,
            &ScreenshareTool::onMoveFinished);
    connect(this, &ScreenshareTool::signal_resize_finished, this, &ScreenshareTool::onMoveFinished);
    qRegisterMetaType<DragBaseLabel::MousePosition>("DragBaseLabel::MousePosition");
    connect(m_toolBar,
            &DragBaseLabel::signal_mouse_position_changed,
            this,
            &ScreenshareTool::onShowOrHideDragHeadBarWidget);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_controls = ScreenshareControls::create(this, layout);
    m_toolBar->setLayout(layout);
    connect(m_controls.computerSound,
            &ShareScreenButton::signal_Clicked,
            this,
            &ScreenshareTool::onComputerSoundClicked);
    connect(m_controls.newShare,
            &ShareScreenButton::signal_Clicked,
            this,
            &ScreenshareTool::onNewScreenshareClicked);
    connect(m_controls.end, &QToolButton::clicked, this, &ScreenshareTool::onEndClicked);
    m_toolBar->setFixedSize(computerSoundOffered ? kToolBarWithSound : kToolBarWithoutSound);
    setMinimumSize(520, 390);

    onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePositionEnter);
    updateButtonImages();
    setClassElapsedSeconds(0);
    connect(qApp,
            &QGuiApplication::applicationStateChanged,
            this,
            &ScreenshareTool::applicationStateChanged);
}

void ScreenshareTool::setClassElapsedSeconds(int seconds)
{
    m_elapsedSeconds = seconds;
    if (m_clockTimer)
        return;
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, &ScreenshareTool::slot_onUpdateColockLabel);
    m_clockTimer->start();
}

void ScreenshareTool::PCVoice(bool on)
{
    if (!m_computerSoundOffered)
        return;
    m_computerSoundOn = on;
    updateComputerSoundIcon(on);
    Q_EMIT signal_onComputerSound(on);
}

void ScreenshareTool::setWindowMove(bool movable)
{
    m_toolBar->mMoveEnabled = movable;
}

QRect ScreenshareTool::getShareArea() const
{
    if (m_fullScreen)
        return QRect(pos(), size());
    // The inside of the border.
    return geometry().adjusted(4, 4, -4, -4);
}

void ScreenshareTool::shareArea()
{
    m_areaTracker.hold();
    showNormal();
    emitShareAreaChangedSignal();
}

void ScreenshareTool::showNormal()
{
    show();
    leaveFullScreen();
}

void ScreenshareTool::leaveFullScreen()
{
    if (!m_fullScreen)
        return;
    setGeometry(m_normalGeometry);
    move(m_normalGeometry.topLeft());
    m_fullScreen = false;
}

void ScreenshareTool::shareFull()
{
    m_areaTracker.hold();
    showFullScreen();
    emitShareAreaChangedSignal();
}

void ScreenshareTool::showFullScreen()
{
    show();
    const QScreen *screen = this->screen();
    if (m_fullScreen || !screen)
        return;
    m_normalGeometry = geometry();
    setGeometry(screen->geometry());
    m_fullScreen = true;
}

ShareScreenButton *ScreenshareTool::createButton(const QString &text)
{
    return createShareScreenButton(this, text);
}

void ScreenshareTool::emitShareAreaChangedSignal()
{
    const QRect area = getShareArea();
    qCDebug(lcScreenshareTool) << "ScreenshareTool::emitShareAreaChangedSignal:" << area;
    if (m_areaTracker.settle(area))
        Q_EMIT signal_shareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

void ScreenshareTool::followOutsideChange(const char *what)
{
    const QRect area = getShareArea();
    if (!m_areaTracker.follow(area))
        return;
    qCDebug(lcScreenshareTool) << what << area;
    Q_EMIT signal_shareAreaChanged(area.x(), area.y(), area.width(), area.height());
}

void ScreenshareTool::updateButtonImages()
{
    if (!m_toolBar || !m_controls.newShare)
        return;
    m_toolBar->setStyleSheet(
            QStringLiteral("DragBaseLabel{background-color:#454961;border-bottom-left-radius:8px;"
                           "border-bottom-right-radius:8px;}"));
    m_controls.updateButtonImages(m_computerSoundOn);
}

void ScreenshareTool::updateComputerSoundIcon(bool on)
{
    m_controls.updateComputerSoundIcon(on);
}

void ScreenshareTool::onMoveStart()
{
    if (!m_fullScreen)
        m_areaTracker.hold();
}

void ScreenshareTool::onMoveEvent(int x, int y)
{
    if (m_fullScreen || !isMainScreenMoved(x, y, geometry()))
        return;
    move(x, y);
    m_normalGeometry = geometry();
    update();
}

void ScreenshareTool::onMoveFinished()
{
    if (m_fullScreen)
        return;
    QRect dropped(mapToGlobal(QPoint(0, 0)), size());
    if (calcWinStopRectMutiScreen(dropped)) {
        move(dropped.topLeft());
        resize(dropped.size());
    }
    emitShareAreaChangedSignal();
}

void ScreenshareTool::onComputerSoundClicked()
{
    m_computerSoundOn = !m_computerSoundOn;
    updateComputerSoundIcon(m_computerSoundOn);
    Q_EMIT signal_onComputerSound(m_computerSoundOn);
}

void ScreenshareTool::onNewScreenshareClicked()
{
    // The click returns before the controller opens its picker.
    QTimer::singleShot(0, this, [this] { Q_EMIT signal_onNewScreenshare(); });
}

void ScreenshareTool::onEndClicked()
{
    qCDebug(lcScreenshareTool) << "ScreenshareTool::onEndClicked()";
    Q_EMIT signal_onEnd();
}

void ScreenshareTool::slot_onUpdateColockLabel()
{
    if (!m_controls.clock)
        return;
    ++m_elapsedSeconds;
    m_controls.clock->setText(formatClassClock(m_elapsedSeconds));
}

void ScreenshareTool::applicationStateChanged(Qt::ApplicationState state)
{
    qCDebug(lcScreenshareTool) << "applicationStateChanged" << this << state;
    followApplicationState(state);
}

void ScreenshareTool::onShowOrHideDragHeadBarWidget(DragBaseLabel::MousePosition position)
{
    if (m_collapseTimerId) {
        killTimer(m_collapseTimerId);
        m_collapseTimerId = 0;
    }
    if (position != DragBaseLabel::MousePositionEnter || !m_toolBar)
        return;
    m_toolBar->setFixedSize(m_computerSoundOffered ? kToolBarWithSound : kToolBarWithoutSound);
    placeToolBar();
    m_controls.showExpanded(true, m_computerSoundOffered);
}

void ScreenshareTool::placeToolBar()
{
    m_toolBar->move((width() - m_toolBar->width()) / 2, 0);
    // The area inside the line is the shared screen: it shows and takes the
    // clicks, with or without a compositing manager.
    setMask(borderLine(size()) + m_toolBar->geometry());
}

void ScreenshareTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_collapseTimerId || !m_collapseTimerId)
        return;
    killTimer(m_collapseTimerId);
    m_collapseTimerId = 0;
    m_toolBar->setFixedSize(kFoldedToolBar);
    placeToolBar();
    m_controls.showExpanded(false, m_computerSoundOffered);
    // The window system redraws the folded bar only on a new show.
    hide();
    show();
}

void ScreenshareTool::mousePressEvent(QMouseEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::mousePressEvent(event);
    if (leftButtonHeld())
        m_areaTracker.hold();
}

void ScreenshareTool::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        QPen pen(QColor(m_fullScreen ? "#477FFF" : "#5280FB"),
                 4,
                 Qt::SolidLine,
                 Qt::SquareCap,
                 Qt::BevelJoin);
        painter.setPen(pen);
        painter.drawRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)));
    }
    AdjustSizeAbleFramelessBaseWidget::paintEvent(event);
}

void ScreenshareTool::moveEvent(QMoveEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::moveEvent(event);
    followOutsideChange("ScreenshareTool::moveEvent:");
}

void ScreenshareTool::resizeEvent(QResizeEvent *event)
{
    AdjustSizeAbleFramelessBaseWidget::resizeEvent(event);
    if (m_toolBar)
        placeToolBar();
    followOutsideChange("ScreenshareTool::resizeEvent:");
}

void ScreenshareTool::closeEvent(QCloseEvent *event)
{
    qCDebug(lcScreenshareTool) << "ScreenshareTool::closeEvent";
    if (m_clockTimer)
        m_clockTimer->stop();
    if (m_collapseTimerId) {
        killTimer(m_collapseTimerId);
        m_collapseTimerId = 0;
    }
    onEndClicked();
    AdjustSizeAbleFramelessBaseWidget::closeEvent(event);
}

ScreenshareBorder::ScreenshareBorder(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    hide();
    machelper::setMacWindowLevel(this, machelper::PopUpMenuLevel);
}

void ScreenshareBorder::setup(unsigned long long windowId, const QRect &rect)
{
    Q_UNUSED(windowId)
    move(rect.topLeft());
    setFixedSize(rect.size());
    show();
}

void ScreenshareBorder::setPoint(const QPoint &point)
{
    move(point);
}

void ScreenshareBorder::setSize(const QSize &size)
{
    setFixedSize(size);
}

void ScreenshareBorder::setShow(bool show)
{
    setVisible(show);
}

QRect ScreenshareBorder::getWindowGeometry() const
{
    return geometry();
}

unsigned long long ScreenshareBorder::getWindowId()
{
    return winId();
}

void ScreenshareBorder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setMask(borderLine(size()));
}

void ScreenshareBorder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Half of the 8 px pen falls outside: 4 px line the window's edges.
    painter.setPen(QPen(
            QColor(71, 127, 255), 2 * kBorderLine, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRect(0, 0, width(), height()));
}
