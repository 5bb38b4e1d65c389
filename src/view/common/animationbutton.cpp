#include "animationbutton.h"

#include <QPainter>
#include <QTimerEvent>

AnimationButton::AnimationButton(QWidget *parent)
    : QPushButton(parent)
{}

bool AnimationButton::playPnga(const QString &path)
{
    PngaAnimation animation;
    if (!animation.load(path) || animation.frames.isEmpty())
        return false;
    stopPnga();
    m_animation = animation;
    showFrame(0);
    m_timerId = startTimer(m_animation.frameIntervalMs);
    return true;
}

void AnimationButton::stopPnga()
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_frame = QImage();
    m_frameIndex = 0;
    update();
}

void AnimationButton::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QPushButton::timerEvent(event);
        return;
    }
    showFrame((m_frameIndex + 1) % m_animation.frames.size());
}

void AnimationButton::showFrame(int index)
{
    m_frameIndex = index;
    m_frame = QImage::fromData(m_animation.frames.at(index), "PNG");
    update();
}

void AnimationButton::paintEvent(QPaintEvent *event)
{
    if (m_frame.isNull()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize size = m_frame.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.drawImage(target, m_frame);
}
