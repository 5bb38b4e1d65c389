#pragma once

class QObject;

/*
 * The member count of the large-class panels at most once per 5 s: the first
 * change shows at once, the latest one when the window ends. The owner's own
 * timer carries the window; a negative latest count keeps it open.
 */
class MemberCountThrottle
{
public:
    // Multiplies the window from now on; tests shorten it, the product keeps 1.
    static void setTimerScale(double scale);

    // True when the count is to be shown now.
    bool changed(QObject *owner, int count);
    bool isTimer(int timerId) const { return timerId == m_timerId && m_timerId != 0; }
    // The window ended: true, and the window closed, when the latest count is
    // to be shown.
    bool expired(QObject *owner);
    void stop(QObject *owner);
    int latest() const { return m_lastMemberCount; }

private:
    int m_lastMemberCount = 0;
    int m_timerId = 0;
};
