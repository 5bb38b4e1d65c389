#pragma once

#include <QStringList>

/*
 * The one keeper of the seats floated over the courseware: whether they are
 * arranged automatically, and which users float, in the teacher's order.
 * Placing the floating frames comes with the frames themselves; here only
 * the state the boards read and set. GUI thread only.
 */
class FloatPreviewAutoAdjustMgr
{
public:
    static FloatPreviewAutoAdjustMgr *instance();

    // Takes the mode from the teacher (or the stored choice) without
    // re-arranging anything.
    void initIsAutoAdjustOn(bool on) { m_isAutoAdjustOn = on; }
    void setIsAutoAdjustOn(bool on) { m_isAutoAdjustOn = on; }
    bool isAutoAdjustOn() const { return m_isAutoAdjustOn; }

    // seats: the floated user ids joined by ";", in the teacher's order.
    // relayout: arrange the seats in that order at once (when they exist).
    void resetFloatSeatsInfo(const QString &seats, bool relayout);
    QStringList floatSeats() const { return m_floatSeats; }

private:
    bool m_isAutoAdjustOn = false;
    QStringList m_floatSeats;
};
