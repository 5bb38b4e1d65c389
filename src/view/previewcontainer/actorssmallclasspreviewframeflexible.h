#pragma once

#include "view/previewcontainer/actors1vsnpreviewframe.h"

class QHBoxLayout;

/*
 * The small-class seat row whose seats the board sizes from the content
 * area: it answers how many student seats the row lays out, whether it uses
 * the five-seat arrangement and its spacings, and takes the seat height.
 *
 * The row itself is not built yet: the container holds the frame of the
 * five-seat row (the strip that hosts extra controls) and its layout, and
 * reads the remembered layout choice in setup(); no seats are made.
 */
class ActorsSmallClassPreviewFrameFlexible : public Actors1vsNPreviewFrame
{
    Q_OBJECT

public:
    explicit ActorsSmallClassPreviewFrameFlexible(QWidget *parent = nullptr);

    // Reads the remembered layout: "smallClassLayout" "0" gives the
    // sixteen-seat layout, anything else the five-seat one. Once until reset.
    void setup() override;
    void reset() override;

    bool is5SeatsLayout() const override { return m_nLayoutType == 1; }
    int getSpacing() const override { return is5SeatsLayout() ? 10 : 4; }
    void setFrameSize(int seatHeight) override { Q_UNUSED(seatHeight) }
    void adjustPreviewFrameSize() override {}

    int layoutType() const { return m_nLayoutType; }

protected:
    // 1 the five-seat layout, 0 the sixteen-seat layout.
    int m_nLayoutType = 0;
    bool m_bSetup = false;
    // The five-seat row's frame and its layout; the row's seats are not
    // made yet.
    QFrame *m_pFrame5 = nullptr;
    QHBoxLayout *m_pMainRowLayout = nullptr;
};
