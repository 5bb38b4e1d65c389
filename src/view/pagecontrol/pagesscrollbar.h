#pragma once

#include "view/pagecontrol/slidescrollbar.h"

/*
 * The scroll bar of a document shown as one tall page (PDF, Word and
 * question pages). The scroll position goes to the class room once the page
 * has been still for 500 ms (signal_slidePageScrolled, rate = offset over
 * content height); a page the page bar announces starts at its top, which
 * is announced at once.
 */
class PagesScrollBar : public SlideScrollBar
{
    Q_OBJECT

public:
    PagesScrollBar(const QString &docId, QWidget *parent);
    ~PagesScrollBar() override;

    void attach() override;
    void detach() override;
    void setup() override;
    void sendScrollMessage() override;

    // The quiet time before a scroll is announced; tests shorten it.
    void setAnnounceDelayMs(int delayMs) { m_announceDelayMs = delayMs; }

public Q_SLOTS:
    void scroll(int steps) override;
    void scrollTo(int offset) override;
    void scrollToTop() override;

Q_SIGNALS:
    void signal_slidePageScrolled(const QString &docId, int pageIndex, double rate);

protected Q_SLOTS:
    void slideOpened(bool successed) override { Q_UNUSED(successed) }
    void slideWillEnd() override {}
    void updateScrollOffset(int offset) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int m_announceTimerId = -1;
    int m_announceDelayMs = 500;
};
