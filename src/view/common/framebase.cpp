#include "framebase.h"

#include "framemanager.h"

#include "controller/viewlayercontroller.h"
#include "notificationcenter.h"

#include <QCursor>
#include <QTimerEvent>

FrameBase::FrameBase(QWidget *parent)
    : FrameBaseEx(parent)
{
    FrameManager::instance()->RegisterFrame(this);
}

FrameBase::~FrameBase()
{
    FrameManager::instance()->UnregisterFrame(this);
}

void FrameBase::SetTrackVisible(bool track, bool onTop)
{
    m_trackVisible = track;
    m_onTop = onTop;
    if (!track)
        return;
    const bool wasShown = isVisible();
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (onTop)
        flags |= Qt::WindowStaysOnTopHint;
    // New window flags recreate the window; the translucency asked for before
    // must survive that.
    const bool translucent = testAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(flags);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    setAttribute(Qt::WA_TranslucentBackground, translucent);
    SetWindowLevel(m_windowLevel);
    notifySubWindowCreate();
    if (wasShown)
        setVisible(true);
}

void FrameBase::SetTrackMouse(bool track)
{
    m_trackMouse = track;
    if (!track)
        stopHoverPoll();
}

void FrameBase::SetWindowLevel(int level)
{
    m_windowLevel = level;
    ViewLayerController::setWindowLayerForMac(this, level);
}

void FrameBase::setVisible(bool visible)
{
    m_wantVisible = visible;
    if (visible && m_trackVisible && FrameManager::instance()->isMainWindowMinimized())
        return;
    FrameBaseEx::setVisible(visible);
}

void FrameBase::show()
{
    setVisible(true);
    emit NotificationCenter::instance()->signal_showPopWindow(this, true);
}

void FrameBase::hide()
{
    setVisible(false);
    emit NotificationCenter::instance()->signal_showPopWindow(this, false);
}

void FrameBase::UpdateVisible(bool mainWindowVisible)
{
    if (m_trackVisible)
        FrameBaseEx::setVisible(mainWindowVisible && m_wantVisible);
}

void FrameBase::UpdateAttribute(bool applicationActive)
{
    // Coming back to the application brings its floating frames back above
    // the main window.
    if (applicationActive && m_trackVisible && isVisible())
        raise();
}

void FrameBase::enterEvent(QEvent *event)
{
    FrameBaseEx::enterEvent(event);
    if (!m_trackMouse)
        return;
    if (!m_hoverTimerId)
        m_hoverTimerId = startTimer(hoverPollMs);
    mouseEnter();
}

void FrameBase::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_hoverTimerId) {
        FrameBaseEx::timerEvent(event);
        return;
    }
    // Polled rather than taken from leave events: child windows and tool tips
    // over the frame send leave events while the pointer is still on it.
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    if (!inner.contains(mapFromGlobal(QCursor::pos()))) {
        stopHoverPoll();
        mouseLeave();
    }
}

void FrameBase::stopHoverPoll()
{
    if (m_hoverTimerId) {
        killTimer(m_hoverTimerId);
        m_hoverTimerId = 0;
    }
}
