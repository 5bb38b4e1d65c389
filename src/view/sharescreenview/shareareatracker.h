#pragma once

#include <QRect>

/*
 * When a share frame sends its shared area. At the end of a gesture or a
 * mode switch the area is sent when it changed, and the next outside move
 * or resize is then sent at once; that one switches the immediate sending
 * off again, so that during a drag or a resize only the final area goes out.
 * The same area is never sent twice in a row.
 */
class ShareAreaTracker
{
public:
    // The end of a gesture or mode switch: true when area is to be sent.
    bool settle(const QRect &area)
    {
        m_immediate = true;
        return take(area);
    }

    // An outside move or resize: true when area is to be sent.
    bool follow(const QRect &area)
    {
        if (!m_immediate || area == m_last)
            return false;
        m_immediate = false;
        m_last = area;
        return true;
    }

    // A gesture or mode switch starts: nothing is sent until it ends.
    void hold() { m_immediate = false; }

private:
    bool take(const QRect &area)
    {
        if (area == m_last)
            return false;
        m_last = area;
        return true;
    }

    QRect m_last;
    bool m_immediate = false;
};
