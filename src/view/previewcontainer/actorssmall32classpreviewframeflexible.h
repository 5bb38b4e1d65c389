#pragma once

#include "view/previewcontainer/actors1vsnpreviewframe.h"

/*
 * The small-class seat strip of the teacher and the assistant: the teacher's
 * seat and a seat for every student of the roster, in the five-seat row or
 * the sixteen-seat grid, which the teacher switches between and the client
 * remembers ("smallClassLayout" in the local data).
 *
 * Built so far: the layout the strip is in, its switch with the refusal
 * while five or more students are on stage, the report and analytics event
 * of every layout application, and the answers the board's small-class
 * layout asks for. The seats, their rows and pages are not built yet: the
 * row-building of the two layouts does nothing.
 */
class ActorsSmall32ClassPreviewFrameFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT

public:
    // At most this many students on stage, in both layouts.
    static constexpr int maxStudentsOnStage = 8;

    using Actors1vsNPreviewFrame::Actors1vsNPreviewFrame;

    // Reads the remembered layout ("0" the sixteen-seat grid, anything else
    // the five-seat row) and listens for the layout button. Once until reset.
    void setup() override;
    void reset() override;

    int getSpacing() const override { return is5SeatsLayout() ? 4 : 2; }
    void setFrameSize(int seatHeight) override;
    bool is5SeatsLayout() const override { return m_nLayoutType == 1; }
    int getEasylayoutStudentNum() const override { return is5SeatsLayout() ? 6 : 16; }
    void adjustPreviewFrameSize() override {}
    int getMaxiableFloatPreview() const override { return maxStudentsOnStage; }

    // Applies the current layout, first flipping it (and remembering the
    // new one) when toggle is true. Every application is reported.
    void changeSeatlayout(bool toggle);
    // The five-seat row gives way to the grid: more students go on stage
    // than the row holds.
    void changeTo16SeatsLayout();

    // Seat sizes the board's layout asked for: the five-seat row's, the
    // grid teacher's and the grid students'.
    QSize fiveSeatSize() const { return m_fiveSeatSize; }
    QSize teacherSeatSize16() const { return m_teacherSeatSize16; }
    QSize studentSeatSize16() const { return m_studentSeatSize16; }

public Q_SLOTS:
    // The layout button: the row always gives way to the grid; the grid
    // goes back to the row only while fewer than five students are on stage.
    void slot_changeLayoutClick();

private:
    // 1 the five-seat row, 0 the sixteen-seat grid.
    int m_nLayoutType = 0;
    bool m_bSetup = false;
    QSize m_teacherSeatSize16{288, 162};
    QSize m_studentSeatSize16{130, 79};
    QSize m_fiveSeatSize{208, 117};
};
