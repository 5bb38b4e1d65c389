#include "modules/tab-bar/tabbarshadow.h"

#include <QPainter>

namespace {

// Under the add button and its spacing.
constexpr int kUpperTop = 27;
// Above the separator and the two scroll buttons.
constexpr int kLowerBottomGap = 51;

} // namespace

TabBarShadow::TabBarShadow(QWidget *parent)
    : QWidget(parent)
    , m_upper(QStringLiteral(":/icon/images/tab_bar_shadow_up.png"))
    , m_lower(QStringLiteral(":/icon/images/tab_bar_shadow_down.png"))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TabBarShadow::setShowDown(bool show)
{
    if (m_showDown == show)
        return;
    m_showDown = show;
    update();
}

void TabBarShadow::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    if (m_upper.isNull() || m_lower.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, kUpperTop, m_upper);
    if (m_showDown)
        painter.drawPixmap(0, height() - kLowerBottomGap - m_lower.height(), m_lower);
}
