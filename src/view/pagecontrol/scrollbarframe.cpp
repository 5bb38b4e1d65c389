#include "view/pagecontrol/scrollbarframe.h"

#include "view/pagecontrol/slidescrollbar.h"

#include <QVBoxLayout>

ScrollBarFrame::ScrollBarFrame(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("scrollBarFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void ScrollBarFrame::scroll(int steps)
{
    if (m_scrollBar)
        m_scrollBar->scroll(steps);
}

void ScrollBarFrame::adjustSingleStepLen()
{
    if (m_scrollBar)
        m_scrollBar->adjustSingleStepLen();
}

void ScrollBarFrame::setScrollBar(QSharedPointer<SlideScrollBar> bar)
{
    if (bar == m_scrollBar)
        return;
    if (m_scrollBar)
        layout()->removeWidget(m_scrollBar.data());
    m_scrollBar = bar;
    if (!bar)
        return;
    // The bar shows in the frame, whoever made it.
    if (bar->parentWidget() != this)
        bar->setParent(this);
    layout()->addWidget(bar.data());
    bar->adjustSingleStepLen();
}

void ScrollBarFrame::resetScrollBar()
{
    if (m_scrollBar)
        layout()->removeWidget(m_scrollBar.data());
    m_scrollBar.reset();
}
