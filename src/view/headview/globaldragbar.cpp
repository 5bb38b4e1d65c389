#include "globaldragbar.h"

#include "dragbarbutton.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

GlobalDragBar::GlobalDragBar(QWidget *parent)
    : QFrame(parent)
    , m_target(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void GlobalDragBar::iniUi()
{
    createCloseBtn();
    createMinBtn();
    createMaxBtn();
    createResetBtn();
    createRefreshBtn();

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (QToolButton *button : {m_refreshBtn, m_minBtn, m_resetBtn, m_maxBtn, m_closeBtn}) {
        if (button)
            row->addWidget(button, 0, Qt::AlignRight);
    }
    row->addSpacing(10);
}

QToolButton *GlobalDragBar::createBtn(const QString &objectName, const QString &toolTipKey)
{
    QToolButton *button = makeDragBarButton(this, objectName, toolTipKey);
    button->setFixedSize(30, 30);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void GlobalDragBar::createCloseBtn()
{
    m_closeBtn = createBtn(QStringLiteral("closeButton"), QStringLiteral("close"));
    connect(m_closeBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_closeClicked);
}

void GlobalDragBar::createMinBtn()
{
    m_minBtn = createBtn(QStringLiteral("minimizeButton"), QStringLiteral("minimize"));
    m_minBtn->hide();
    connect(m_minBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_minClicked);
}

void GlobalDragBar::createMaxBtn()
{
    m_maxBtn = createBtn(QStringLiteral("maximizeButton"), QStringLiteral("maximize"));
    m_maxBtn->hide();
    connect(m_maxBtn, &QToolButton::clicked, this, &GlobalDragBar::slot_maxClicked);
}

void GlobalDragBar::createResetBtn()
{
    m_resetBtn = createBtn(QStringLiteral("resetButton"), QStringLiteral("restore"));
    connect(m_resetBtn, &QToolButton::clicked, this, &GlobalDragBar::slot_resetClicked);
}

void GlobalDragBar::createRefreshBtn()
{
    m_refreshBtn = createBtn(QStringLiteral("refreshButton"), QStringLiteral("refresh"));
    connect(m_refreshBtn, &QToolButton::clicked, this, &GlobalDragBar::signal_refreshClicked);
}

void GlobalDragBar::setClosbtnVisible(bool visible)
{
    if (m_closeBtn)
        m_closeBtn->setVisible(visible);
}

void GlobalDragBar::setMinbtnVisble(bool visible)
{
    if (m_minBtn)
        m_minBtn->setVisible(visible);
}

void GlobalDragBar::setMaxbtnVisble(bool visible)
{
    if (m_maxBtn)
        m_maxBtn->setVisible(visible);
    if (m_resetBtn)
        m_resetBtn->setVisible(!visible);
}

void GlobalDragBar::setResetbtnVisble(bool visible)
{
    setMaxbtnVisble(!visible);
}

void GlobalDragBar::setCanDrag(bool canDrag)
{
    m_canDrag = canDrag;
}

void GlobalDragBar::slot_maxClicked(bool checked)
{
    setResetbtnVisble(true);
    emit signal_maxClicked(checked);
    m_maximised = true;
}

void GlobalDragBar::slot_resetClicked(bool checked)
{
    setMaxbtnVisble(true);
    emit signal_resetClicked(checked);
    m_maximised = false;
}

// The default handlers leave the event ignored, so it travels on to the
// ancestors, where an edge resizer on the window sees it as well.
void GlobalDragBar::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    if (m_maximised || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = mapToGlobal(QPoint(0, 0)) - event->globalPos();
    setCursor(Qt::DragMoveCursor);
}

void GlobalDragBar::mouseMoveEvent(QMouseEvent *event)
{
    QFrame::mouseMoveEvent(event);
    if (m_maximised || !m_pressed || !m_canDrag || !m_target)
        return;
    moveDraggedWindow(m_target, event->globalPos() + m_pressPoint);
}

void GlobalDragBar::moveDraggedWindow(QWidget *window, const QPoint &topLeft)
{
    window->move(topLeft);
}

void GlobalDragBar::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_maximised)
        return;
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
}
