#include "view/avplayer/avplayerbaseview.h"

#include "adapter/windowsnapshotprovider.h"

#include <QEvent>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAVPlayer, "classdesk.avplayer")

constexpr float kMinPlaybackRate = 0.1F;
constexpr float kMaxPlaybackRate = 3.0F;

} // namespace

AVPlayerBaseView::AVPlayerBaseView(QWidget *parent, bool controller)
    : QWidget(parent)
    , m_controller(controller)
{}

AVPlayerBaseView::~AVPlayerBaseView() = default;

void AVPlayerBaseView::changePlaybackRate(float rate)
{
    if (rate > kMaxPlaybackRate || rate < kMinPlaybackRate) {
        qCWarning(lcAVPlayer) << "AVPlayerBaseView::changePlaybackRate:rate not right:" << rate;
        return;
    }
    m_playbackRate = rate;
}

void AVPlayerBaseView::compositeToExternalScreenProvider(WindowSnapShotProvider *provider)
{
    m_screenProvider = provider;
}

WindowSnapShotProvider *AVPlayerBaseView::externalScreenProvider() const
{
    return m_screenProvider.data();
}

void AVPlayerBaseView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    announceGeometry();
}

void AVPlayerBaseView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    announceGeometry();
}

void AVPlayerBaseView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (!m_controller)
        return;
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT signal_activated();
    else if (event->type() == QEvent::WindowStateChange)
        announceGeometry();
}

// Only a shown controller speaks: placing a hidden window tells nobody.
void AVPlayerBaseView::announceGeometry()
{
    if (m_controller && isVisible())
        Q_EMIT signal_geometryUpdated(isFullScreen(), geometry());
}
