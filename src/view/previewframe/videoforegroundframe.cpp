#include "view/previewframe/videoforegroundframe.h"

#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"

#include <QMouseEvent>

namespace {

// Asked once a run: the answer does not change while the program runs.
bool foregroundMustBeWindow()
{
    static const bool lowSystem = machelper::isLowMacSystemVer();
    return lowSystem;
}

} // namespace

VideoForegroundFrame::VideoForegroundFrame(QWidget *parent, bool asWindow)
    : FrameBase(parent)
{
    setObjectName(QStringLiteral("VideoForegroundFrame"));
    SetTrackMouse(true);
    if (!asWindow && !foregroundMustBeWindow())
        return;
    m_isWindow = true;
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    SetTrackVisible(true, false);
}

void VideoForegroundFrame::bindWindow(QWidget *window)
{
    m_boundWindow = window && window->isWindow() && isWindow() ? window : nullptr;
}

void VideoForegroundFrame::raiseBoundWindow()
{
    if (m_boundWindow && !m_boundWindow->isHidden())
        m_boundWindow->raise();
}

void VideoForegroundFrame::raise()
{
    raiseBoundWindow();
    FrameBase::raise();
}

void VideoForegroundFrame::lower()
{
    FrameBase::lower();
    if (m_boundWindow && !m_boundWindow->isHidden())
        m_boundWindow->lower();
}

void VideoForegroundFrame::mousePressEvent(QMouseEvent *event)
{
    FrameBase::mousePressEvent(event);
    raiseBoundWindow();
    FrameBase::raise();
}

void VideoForegroundFrame::mouseEnter()
{
    Q_EMIT signal_enter(true);
}

void VideoForegroundFrame::mouseLeave()
{
    Q_EMIT signal_enter(false);
}
