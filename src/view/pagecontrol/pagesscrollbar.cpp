#include "view/pagecontrol/pagesscrollbar.h"

#include "adapter/docadapter/slideadapter.h"
#include "utils/utility.h"
#include "view/pagecontrol/scrollbarframe.h"

#include <QTimerEvent>

PagesScrollBar::PagesScrollBar(const QString &docId, QWidget *parent)
    : SlideScrollBar(docId, parent)
{
    setObjectName(docId);
}

PagesScrollBar::~PagesScrollBar()
{
    if (m_announceTimerId != -1)
        QObject::killTimer(m_announceTimerId);
}

void PagesScrollBar::setup()
{
    setStyleSheet(loadStyleSheet(QStringLiteral(":/qss/scripts/slide_scrollbar.qss")));
}

void PagesScrollBar::attach()
{
    show();
    m_attached = true;
}

void PagesScrollBar::detach()
{
    hide();
    m_attached = false;
}

void PagesScrollBar::scrollTo(int offset)
{
    if (!attachedFor("scrollTo") || offset == m_lastOffset)
        return;
    if (m_slideAdapter)
        m_slideAdapter->scrollTo(offset);
}

void PagesScrollBar::scroll(int steps)
{
    if (!attachedFor("scroll"))
        return;
    const int target = qBound(0, value() - steps * singleStep(), maximum());
    if (target == m_lastOffset)
        return;
    if (m_slideAdapter)
        m_slideAdapter->scrollTo(target);
}

void PagesScrollBar::scrollToTop()
{
    if (!attachedFor("scrollToTop") || !isVisible() || !m_slideAdapter)
        return;
    m_slideAdapter->scrollTo(0);
    Q_EMIT signal_slidePageScrolled(m_docId, m_slideAdapter->getCurrentPageIndex(), 0.0);
}

void PagesScrollBar::updateScrollOffset(int offset)
{
    if (!attachedFor("updateScrollOffset") || offset == m_lastOffset)
        return;
    m_lastOffset = offset;
    // The value change comes back to scrollTo, which drops the offset it
    // already has.
    setValue(offset);
    if (m_frame)
        Q_EMIT m_frame->signal_updateScribbleScrollOffset(m_docId, offset);
    sendScrollMessage();
}

void PagesScrollBar::sendScrollMessage()
{
    if (!attachedFor("sendScrollMessage"))
        return;
    if (m_announceTimerId != -1)
        QObject::killTimer(m_announceTimerId);
    m_announceTimerId = startTimer(m_announceDelayMs, Qt::CoarseTimer);
}

void PagesScrollBar::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_announceTimerId) {
        SlideScrollBar::timerEvent(event);
        return;
    }
    QObject::killTimer(m_announceTimerId);
    m_announceTimerId = -1;
    if (!m_slideAdapter)
        return;
    // A page without height is at its top.
    const int contentHeight = m_slideAdapter->getContentHeight();
    const double rate = contentHeight > 0
                                ? double(m_slideAdapter->getContentScrollPosition()) / contentHeight
                                : 0.0;
    Q_EMIT signal_slidePageScrolled(m_docId, m_slideAdapter->getCurrentPageIndex(), rate);
}
