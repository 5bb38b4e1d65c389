#include "view/sharescreenview/adjustsizeableframelessbasewidget.h"

#include "utils/mac/machelper.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

AdjustSizeAbleFramelessBaseWidget::AdjustSizeAbleFramelessBaseWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    setMinimumSize(10, 10);
}

bool AdjustSizeAbleFramelessBaseWidget::isFullScreen() const
{
    return QWidget::isFullScreen();
}

void AdjustSizeAbleFramelessBaseWidget::checkEdge()
{
    if (isFullScreen()) {
        m_edges = 0;
        return;
    }
    if (!mResizeEnabled)
        return;
    const QRect frame = frameGeometry();
    const QPoint pointer = QCursor::pos();
    const bool top = std::abs(pointer.y() - frame.top()) < kEdgeWidth;
    const bool bottom = std::abs(pointer.y() - frame.bottom()) < kEdgeWidth;
    const bool left = std::abs(pointer.x() - frame.left()) < kEdgeWidth;
    const bool right = std::abs(pointer.x() - frame.right()) < kEdgeWidth;

    Qt::CursorShape shape = Qt::ArrowCursor;
    if (top && left) {
        m_edges = EdgeTop | EdgeLeft;
        shape = Qt::SizeFDiagCursor;
    } else if (top && right) {
        m_edges = EdgeTop | EdgeRight;
        shape = Qt::SizeBDiagCursor;
    } else if (top) {
        m_edges = EdgeTop;
        shape = Qt::SizeVerCursor;
    } else if (bottom && left) {
        m_edges = EdgeBottom | EdgeLeft;
        shape = Qt::SizeBDiagCursor;
    } else if (bottom && right) {
        m_edges = EdgeBottom | EdgeRight;
        shape = Qt::SizeFDiagCursor;
    } else if (bottom) {
        m_edges = EdgeBottom;
        shape = Qt::SizeVerCursor;
    } else if (left) {
        m_edges = EdgeLeft;
        shape = Qt::SizeHorCursor;
    } else if (right) {
        m_edges = EdgeRight;
        shape = Qt::SizeHorCursor;
    } else {
        m_edges = 0;
    }
    setCursor(shape);
}

bool AdjustSizeAbleFramelessBaseWidget::isAcceptResize(const QRect &rect)
{
    QVector<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens.append(screen->geometry());
    return isAcceptResize(rect, screens);
}

bool AdjustSizeAbleFramelessBaseWidget::isAcceptResize(const QRect &rect,
                                                       const QVector<QRect> &screens)
{
    const QPoint corners[]
            = {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()};
    int held = 0;
    for (const QRect &screen : screens)
        for (const QPoint &corner : corners)
            if (screen.contains(corner))
                ++held;
    // Four exactly: a corner off every screen, or on two overlapping ones,
    // refuses the rectangle.
    return held == 4;
}

bool AdjustSizeAbleFramelessBaseWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The pointer on a child strip is away from the edges.
    if (watched != this && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_edges = 0;
        setCursor(Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void AdjustSizeAbleFramelessBaseWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QRect frame = frameGeometry();
        m_pressedRight = frame.right();
        m_pressedBottom = frame.bottom();
        m_leftButtonHeld = true;
    }
    QWidget::mousePressEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_leftButtonHeld)
        checkEdge();
    else if (m_edges != 0)
        resizeTo(QPoint(qRound(event->screenPos().x()), qRound(event->screenPos().y())));
    QWidget::mouseMoveEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_edges != 0)
        checkEdge();
    if (m_resized) {
        m_resized = false;
        Q_EMIT signal_resize_finished();
    }
    m_leftButtonHeld = false;
    QWidget::mouseReleaseEvent(event);
}

void AdjustSizeAbleFramelessBaseWidget::leaveEvent(QEvent *event)
{
    if (m_edges != 0)
        checkEdge();
    QWidget::leaveEvent(event);
}

// One step of an edge drag to the pointer at globalPos. An edge at a size
// limit only moves the way that leaves the limit.
void AdjustSizeAbleFramelessBaseWidget::resizeTo(const QPoint &globalPos)
{
    if (isFullScreen())
        return;
    QRect frame = frameGeometry();
    const QSize size = geometry().size();
    const QSize min = minimumSize();
    const QSize max = maximumSize();

    if (m_edges & EdgeTop) {
        if (size.height() == min.height())
            frame.setTop(qMin(frame.top(), globalPos.y()));
        else if (size.height() == max.height())
            frame.setTop(qMax(frame.top(), globalPos.y()));
        else
            frame.setTop(qMin(globalPos.y(), m_pressedBottom - min.height()));
    } else if (m_edges & EdgeBottom) {
        if (size.height() == min.height())
            frame.setBottom(qMax(frame.bottom(), globalPos.y()));
        else if (size.height() == max.height())
            frame.setBottom(qMin(frame.bottom(), globalPos.y()));
        else
            frame.setBottom(globalPos.y());
    }
    if (m_edges & EdgeLeft) {
        if (size.width() == min.width())
            frame.setLeft(qMin(frame.left(), globalPos.x()));
        else if (size.width() == max.width())
            frame.setLeft(qMax(frame.left(), globalPos.x()));
        else
            frame.setLeft(qMin(globalPos.x(), m_pressedRight - min.width()));
    } else if (m_edges & EdgeRight) {
        if (size.width() == min.width())
            frame.setRight(qMax(frame.right(), globalPos.x()));
        else if (size.width() == max.width())
            frame.setRight(qMin(frame.right(), globalPos.x()));
        else
            frame.setRight(globalPos.x());
    }

    m_resized = isAcceptResize(frame);
    if (m_resized)
        setGeometry(frame);
}

void AdjustSizeAbleFramelessBaseWidget::followApplicationState(Qt::ApplicationState state)
{
    const bool visible = isVisible();
    const Qt::WindowFlags kept
            = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint;
    if (state == Qt::ApplicationInactive) {
        setWindowFlags(Qt::Window | kept);
    } else if (state == Qt::ApplicationActive) {
        setWindowFlags(Qt::Tool | kept);
        setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    }
    setVisible(visible);
    machelper::setMacWindowLevel(this, machelper::PopUpMenuLevel);
}
