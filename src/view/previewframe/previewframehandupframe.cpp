#include "view/previewframe/previewframehandupframe.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPropertyAnimation>

Q_LOGGING_CATEGORY(lcHandUpMark, "classdesk.view.handupmark")

void HandUpIcon::mousePressEvent(QMouseEvent *event)
{
    QLabel::mousePressEvent(event);
    Q_EMIT signal_mousePressEvent();
}

PreviewFrameHandUpFrame::PreviewFrameHandUpFrame(QWidget *parent)
    : QFrame(parent)
    , m_icon(new HandUpIcon(this))
{
    setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,150);"));
    m_icon->setStyleSheet(
            QStringLiteral("QLabel {image: url(':/icon/images/icon_handsup_video.png');         "
                           "background-color: transparent;}"));
    connect(m_icon,
            &HandUpIcon::signal_mousePressEvent,
            this,
            &PreviewFrameHandUpFrame::slot_handupicon_mousePressEvent);
}

PreviewFrameHandUpFrame::~PreviewFrameHandUpFrame()
{
    stopAnimation();
}

QRect PreviewFrameHandUpFrame::iconSquare(const QSize &markSize)
{
    const int width = markSize.width();
    const int height = markSize.height();
    return QRect(width / 2 - height / 4, height / 4, height / 2, height / 2);
}

void PreviewFrameHandUpFrame::setShow(bool show)
{
    stopAnimation();
    if (show)
        placeIcon();
    setVisible(show);
    if (show)
        raise();
}

void PreviewFrameHandUpFrame::setAnimationVisable(bool clickable)
{
    m_clickable = clickable;
}

void PreviewFrameHandUpFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeIcon();
    if (m_animation)
        setFlight();
}

void PreviewFrameHandUpFrame::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (!m_clickable)
        return;
    qCInfo(lcHandUpMark) << "mousePressEvent" << size();
    if (iconSquare(size()).contains(event->pos()))
        startAnimation();
}

void PreviewFrameHandUpFrame::slot_handupicon_mousePressEvent()
{
    if (m_clickable)
        startAnimation();
}

void PreviewFrameHandUpFrame::startAnimation()
{
    if (!m_animation) {
        m_animation = new QPropertyAnimation(m_icon, "geometry", this);
        m_animation->setDuration(flightMs);
        m_animation->setEasingCurve(QEasingCurve::Linear);
        qCInfo(lcHandUpMark) << "startAnimation" << size();
        setFlight();
        connect(m_animation,
                &QPropertyAnimation::finished,
                this,
                &PreviewFrameHandUpFrame::slot_animationFinished);
    }
    // A press on the hand arrives here twice, through the hand and through
    // the mark: the second finds the hand in flight.
    if (m_animation->state() == QAbstractAnimation::Running)
        return;
    Q_EMIT signal_handUpClicked();
    m_animation->start();
}

void PreviewFrameHandUpFrame::slot_animationFinished()
{
    stopAnimation();
    hide();
}

void PreviewFrameHandUpFrame::stopAnimation()
{
    if (m_animation && m_animation->state() != QAbstractAnimation::Stopped)
        m_animation->stop();
}

void PreviewFrameHandUpFrame::placeIcon()
{
    m_icon->setGeometry(iconSquare(size()));
}

void PreviewFrameHandUpFrame::setFlight()
{
    m_animation->setStartValue(iconSquare(size()));
    m_animation->setEndValue(QRect(width(), 0, 0, 0));
}
