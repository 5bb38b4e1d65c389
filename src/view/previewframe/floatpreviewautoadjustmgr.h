#pragma once

#include "view/previewframe/floatpreviewframe.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

// One floating seat of the arrangement. Usable when isHere is set and the
// frame is alive; a placeholder (no frame, isHere false) keeps a user's
// place in the teacher's order until the user's seat floats here too.
struct FloatSeatInfo
{
    QPointer<FloatPreviewFrame> frame;
    QString userId;
    bool isHere = false;

    bool isUsable() const { return isHere && frame; }
};

/*
 * The one keeper of the seats floated over the class board: their order, and
 * whether they are arranged automatically. While automatic arrangement is
 * on, the seats fill preset cells that tile the board's slide frame, one
 * preset per number of seats from 1 to 16; in free mode they stay where the
 * teacher drops them. Every client computes the cells from its own board.
 * GUI thread only; the instance lives until the program exits.
 */
class FloatPreviewAutoAdjustMgr : public QObject
{
    Q_OBJECT

public:
    static FloatPreviewAutoAdjustMgr *instance();

    // Empties the list; the presets and the board size stay.
    void reset();
    // Measures the board again and computes the presets for 1 to 16 seats.
    void resetSliderFrameSize();
    // Takes the mode from the teacher (or the stored choice) without
    // re-arranging anything.
    void initIsAutoAdjustOn(bool on) { m_isAutoAdjustOn = on; }
    // Switches and re-arranges: on fills the cells, off leaves centred seats
    // in them.
    void setIsAutoAdjustOn(bool on);
    bool isAutoAdjustOn() const { return m_isAutoAdjustOn; }

    void
    addFloatSeatInfo(const QString &userId, bool isHere, FloatPreviewFrame *frame, bool needAdjust);
    // Removes the user's records and re-arranges the rest.
    void removeFloatSeatInfo(const QString &userId);
    // Removes the frame's records (the frame is going).
    void removeFloatSeatInfo(FloatPreviewFrame *frame);
    // seatIds: user ids joined by ";", in the teacher's order; records of
    // other users go, missing users get placeholders.
    void resetFloatSeatsInfo(const QString &seatIds, bool adjust);
    void adjustFloatSeatPos(FloatPreviewFrame::enPosType posType);
    // Arranges whatever the switch says (free mode after the board changed).
    void adjustFloatSetPosForFreeMode(FloatPreviewFrame::enPosType posType);
    // Every floating seat reports its geometry.
    void notifyGeometryChanged();

    // The user ids of the records, in order.
    QStringList floatSeats() const;
    QList<QRect> presetCells(int seatCount) const { return m_previewPosMap.value(seatCount); }
    // The preset of seatCount seats (1 to 16) on a board of width x height.
    static QList<QRect> computePreset(int seatCount, int width, int height);

    // Where tests without a class room page put the board's slide frame.
    static void setSliderFrameOverride(QWidget *frame);

    bool m_isAutoAdjustOn = false;
    QList<FloatSeatInfo> m_previewList;

private:
    FloatPreviewAutoAdjustMgr();

    // The board's slide frame; null without a class room page, a board or
    // its slide frame.
    static QWidget *getSliderFrame();
    static bool hasMainWindow();
    void measureBoard(QWidget *slider);
    void computePresets(int upTo);
    void autoAdjust(FloatPreviewFrame::enPosType posType, bool activate);

    QMap<int, QList<QRect>> m_previewPosMap;
    int m_sliderWidth = 0;
    int m_sliderHeight = 0;
};
