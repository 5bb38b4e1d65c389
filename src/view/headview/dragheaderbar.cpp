#include "dragheaderbar.h"

#include "dragbarbutton.h"
#include "utils/utility.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDragHeaderBar, "classdesk.view.dragheaderbar")

namespace {

// How far above the work area a drag may land the page and still be put
// back under its top.
constexpr int kSnapDistance = 99;

} // namespace

DragHeaderBar::DragHeaderBar(QWidget *target)
    : QFrame(nullptr)
    , m_target(target)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(28);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(5);
    auto *inner = new QFrame(this);
    inner->setAttribute(Qt::WA_TranslucentBackground);
    column->addWidget(inner, 0, Qt::AlignTop);

    m_refreshBtn = addButton(
            QStringLiteral("refreshButton-black"), QStringLiteral("refresh"), "refreshPage");
    m_minBtn = addButton(
            QStringLiteral("minimizeButton-black"), QStringLiteral("minimize"), "minimize");
    // A lightweight client runs in a fixed window.
    if (!isLightWeightMode()) {
        m_maxBtn = addButton(
                QStringLiteral("maxButton-black"), QStringLiteral("maximize"), "slot_max");
        connect(m_maxBtn, &QToolButton::clicked, this, &DragHeaderBar::slot_max);
        m_resetBtn = addButton(
                QStringLiteral("resetButton-black"), QStringLiteral("restore"), "slot_reset");
        connect(m_resetBtn, &QToolButton::clicked, this, &DragHeaderBar::slot_reset);
        m_resetBtn->hide();
    }
    m_closeBtn = addButton(QStringLiteral("closeButton-black"), QStringLiteral("close"), "exitApp");

    m_buttonRow = new QHBoxLayout(inner);
    m_buttonRow->setSpacing(0);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->addWidget(m_refreshBtn, 0, Qt::AlignRight | Qt::AlignTop);
    m_buttonRow->addSpacing(8);
    m_buttonRow->addWidget(m_minBtn, 0, Qt::AlignTop);
    if (m_maxBtn && m_resetBtn) {
        m_buttonRow->addSpacing(8);
        m_buttonRow->addWidget(m_maxBtn, 0, Qt::AlignTop);
        m_buttonRow->addWidget(m_resetBtn, 0, Qt::AlignTop);
    }
    m_buttonRow->addSpacing(8);
    m_buttonRow->addWidget(m_closeBtn, 0, Qt::AlignTop);
    m_buttonRow->addSpacing(13);
}

QToolButton *
DragHeaderBar::addButton(const QString &objectName, const QString &toolTipKey, const char *slot)
{
    QToolButton *button = makeDragBarButton(this, objectName, toolTipKey);
    button->setStyleSheet(QStringLiteral("QToolButton{background-color:transparent}"));
    // The page's slot first; the bar's own switching (connected after) next.
    connect(button, &QToolButton::clicked, this, [this, slot] { callTarget(slot); });
    return button;
}

void DragHeaderBar::callTarget(const char *slot)
{
    if (!m_target)
        return;
    if (!QMetaObject::invokeMethod(m_target, slot, Qt::DirectConnection))
        qCWarning(lcDragHeaderBar) << "DragHeaderBar: the page has no slot" << slot;
}

void DragHeaderBar::invisibleRefreshBtn()
{
    m_refreshBtn->hide();
    m_buttonRow->removeWidget(m_minBtn);
    m_buttonRow->removeWidget(m_closeBtn);
    m_buttonRow->addWidget(m_minBtn, 0, Qt::AlignRight | Qt::AlignTop);
    m_buttonRow->addSpacing(8);
    m_buttonRow->addWidget(m_closeBtn, 0, Qt::AlignTop);
    m_buttonRow->addSpacing(10);
}

void DragHeaderBar::slot_max()
{
    if (m_maxBtn)
        m_maxBtn->hide();
    if (m_resetBtn)
        m_resetBtn->show();
    m_maximised = true;
}

void DragHeaderBar::slot_reset()
{
    if (m_resetBtn)
        m_resetBtn->hide();
    if (m_maxBtn)
        m_maxBtn->show();
    m_maximised = false;
}

// Each handler lets the event travel on to the ancestors (ignored): the title
// strip hands presses to the page.
void DragHeaderBar::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
    if (m_maximised || event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = event->localPos().toPoint();
    setCursor(Qt::ArrowCursor);
}

void DragHeaderBar::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
    if (m_maximised || !m_pressed || !m_target)
        return;
    QPoint p = event->screenPos().toPoint() - m_pressPoint;
    // A page dropped a little above the work area would hide its title bar
    // under the screen's top: put it back under the top.
    const QRect available = screen()->availableGeometry();
    if (!available.contains(p) && p.y() < available.top()
        && qAbs(p.y()) - qAbs(available.top()) <= kSnapDistance) {
        p.setY(available.top());
    }
    m_target->move(p);
}

void DragHeaderBar::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
    if (m_maximised)
        return;
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
}
