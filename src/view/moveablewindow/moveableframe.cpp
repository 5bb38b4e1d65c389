#include "view/moveablewindow/moveableframe.h"

#include "utils/viewutility/uihelper.h"
#include "view/common/roomaccess.h"

#include <QLoggingCategory>
#include <QMouseEvent>

namespace {

Q_LOGGING_CATEGORY(lcMoveableFrame, "classdesk.view.moveableframe")

} // namespace

MoveableFrame::MoveableFrame(QWidget *parent)
    : FrameBase(parent)
{}

MoveableFrame::~MoveableFrame()
{
    qCDebug(lcMoveableFrame) << "life-cycle:MoveableFrame::~MoveableFrame";
}

void MoveableFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    raise();
    if (event->type() == QEvent::MouseButtonPress) {
        m_dragging = true;
        m_grabOffset = event->pos();
    }
    event->accept();
}

void MoveableFrame::mouseMoveEvent(QMouseEvent *event)
{
    QWidget *window = roomaccess::mainWindow();
    if (!m_dragging || !window)
        return;
    QPoint topLeft = window->mapFromGlobal(event->globalPos() - m_grabOffset);
    topLeft.setX(qMax(0, topLeft.x()));
    topLeft.setY(qMax(0, topLeft.y()));
    if (topLeft.x() + width() > window->width())
        topLeft.setX(window->width() - width());
    if (topLeft.y() + height() > window->height())
        topLeft.setY(window->height() - height());
    UiHelper::moveToGlobal(this, window->mapToGlobal(topLeft));
    event->accept();
}

void MoveableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_dragging = false;
}
