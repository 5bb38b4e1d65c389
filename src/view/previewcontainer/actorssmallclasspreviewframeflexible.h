#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

/*
 * The small-class seat row whose seats the board sizes from the content
 * area: it answers how many student seats the row lays out, whether it uses
 * the five-seat arrangement and its spacings, and takes the seat height.
 */
class ActorsSmallClassPreviewFrameFlexible : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    virtual int getEasylayoutStudentNum() const { return 0; }
    virtual bool is5SeatsLayout() const { return false; }
    virtual int getSpacing() const { return 0; }
    virtual int getExtSpacing() const { return 0; }
    virtual void setFrameSize(int seatHeight) { Q_UNUSED(seatHeight) }
};
