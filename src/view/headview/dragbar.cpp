#include "dragbar.h"

#include "dragbarbutton.h"
#include "view/common/roomaccess.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

DragBar::DragBar(QWidget *parent)
    : QFrame(parent)
    , m_target(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(40);
    setAttribute(Qt::WA_TranslucentBackground);

    QToolButton *closeButton = makeDragBarButton(this, QStringLiteral("closeWebUIButton"));
    closeButton->setFixedSize(30, 30);
    closeButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(closeButton, &QToolButton::clicked, this, &DragBar::signal_closeClicked);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(15);
    auto *inner = new QFrame(this);
    column->addWidget(inner, 0, Qt::AlignTop);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(closeButton, 0, Qt::AlignRight);
    row->addSpacing(18);
}

void DragBar::setCloseButtonVisible(bool visible)
{
    if (auto *closeButton = findChild<QToolButton *>(QStringLiteral("closeWebUIButton")))
        closeButton->setVisible(visible);
}

void DragBar::setCanDrag(bool canDrag)
{
    m_canDrag = canDrag;
}

// Each handler lets the event travel on to the ancestors (ignored), so that
// an edge resizer on the window sees it as well.
void DragBar::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = event->localPos().toPoint();
    setCursor(Qt::ArrowCursor);
}

void DragBar::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    QWidget *mainWindow = roomaccess::mainWindow();
    if (!m_pressed || !m_canDrag || !m_target || !mainWindow)
        return;
    // Kept inside the main window; a window larger than it stops at its
    // top-left corner.
    QPoint p = mainWindow->mapFromGlobal(event->globalPos() - m_pressPoint);
    p.setX(qMax(p.x(), 0));
    p.setY(qMax(p.y(), 0));
    if (p.x() + m_target->width() > mainWindow->width())
        p.setX(mainWindow->width() - m_target->width());
    if (p.y() + m_target->height() > mainWindow->height())
        p.setY(mainWindow->height() - m_target->height());
    m_target->move(mainWindow->mapToGlobal(p));
}

void DragBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
}
