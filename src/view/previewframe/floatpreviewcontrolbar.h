#pragma once

#include "view/previewframe/previewcontrolbar.h"

/*
 * The control bar of a floating seat: the buttons and rules of the seat
 * control bar on a strip 9/16 of the seat's width with curved top corners,
 * centred at the seat's bottom edge.
 */
class FloatPreviewControlBar : public PreviewControlBar
{
    Q_OBJECT

public:
    explicit FloatPreviewControlBar(QWidget *parent, PreviewVideoHolder *holder = nullptr);

    void setup() override;
    // 9/16 of width, truncated: a 320 px seat gets a 180 px bar.
    void resizeWidth(int width) override;
};
