#include "view/previewframe/corevideoframe.h"

#include "view/common/framebase.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewuserinfobar.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/previewframe/videoholder.h"

#include <QMoveEvent>
#include <QResizeEvent>

CoreVideoFrame::CoreVideoFrame(QWidget *parent)
    : QFrame(parent)
{}

void CoreVideoFrame::attachVideo(VideoHolder *holder)
{
    if (m_seat)
        detachVideo();
    m_seat = new PreviewFrame(this, false);
    if (m_foregroundAvail && m_seat->foregroundLayer()->isWindowLayer()) {
        m_windowContainer = new FrameBase(this);
        m_windowContainer->SetTrackVisible(true, false);
        if (isVisible())
            m_windowContainer->setVisible(true);
        m_seat->setParent(m_windowContainer);
        m_seat->foregroundLayer()->bindWindow(m_windowContainer);
    }
    applyVideoAvail();
    m_seat->setVisible(isVisible());
    m_seat->updatePreviewHolder(holder);
    resize();
    connect(m_seat,
            &PreviewFrame::signal_doubleClicked,
            this,
            &CoreVideoFrame::signal_doubleClicked);
}

void CoreVideoFrame::detachVideo()
{
    if (m_windowContainer) {
        m_windowContainer->setVisible(false);
        if (m_seat)
            m_seat->setVisible(false);
        m_windowContainer->deleteLater();
    } else if (m_seat) {
        m_seat->setVisible(false);
        m_seat->disconnect();
        m_seat->deleteLater();
    }
    m_windowContainer = nullptr;
    m_seat = nullptr;
}

void CoreVideoFrame::resize()
{
    if (m_windowContainer) {
        m_windowContainer->setFixedSize(size());
        moveWindowContainer();
    }
    if (m_seat) {
        m_seat->setFixedSize(size());
        m_seat->resize();
    }
}

bool CoreVideoFrame::needResize() const
{
    return m_seat && m_seat->size() != m_seat->lastSize();
}

PreviewFrame *CoreVideoFrame::getPreviewFrame() const
{
    return m_seat;
}

VideoCanvas *CoreVideoFrame::getVideoCanvas() const
{
    return m_seat ? m_seat->getVideoCanvas() : nullptr;
}

VideoForegroundFrame *CoreVideoFrame::getForegroundFrame() const
{
    return m_seat ? m_seat->foregroundLayer() : nullptr;
}

int CoreVideoFrame::getVideoSourceType() const
{
    return m_seat ? int(m_seat->getDeviceHintSource()) : 0;
}

void CoreVideoFrame::reset()
{
    if (m_seat)
        m_seat->reset();
}

void CoreVideoFrame::removeVideoDeviceStatusHint()
{
    if (m_seat)
        m_seat->removeVideoDeviceStatusHint();
}

void CoreVideoFrame::updateUserState(const UserState *state)
{
    if (m_seat)
        m_seat->getUserInfoBar()->updateUserState(state);
}

void CoreVideoFrame::setVideoAvail(bool video, bool foreground)
{
    m_videoAvail = video;
    m_foregroundAvail = foreground;
    if (m_seat)
        m_seat->setVideoAvail(video, foreground);
}

void CoreVideoFrame::applyVideoAvail()
{
    // The seat's own setVideoAvail shows or hides canvas and foreground with
    // the seat's visibility, and keeps the flags for its later showings.
    m_seat->setVideoAvail(m_videoAvail, m_foregroundAvail);
}

void CoreVideoFrame::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    if (m_windowContainer)
        m_windowContainer->setVisible(visible);
    if (m_seat)
        m_seat->setVisible(visible);
}

void CoreVideoFrame::moveEvent(QMoveEvent *event)
{
    QFrame::moveEvent(event);
    if (m_windowContainer)
        moveWindowContainer();
}

void CoreVideoFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    resize();
}

void CoreVideoFrame::moveWindowContainer()
{
    m_windowContainer->move(mapToGlobal(QPoint(0, 0)));
}
