#pragma once

#include "view/previewframe/previewframe.h"

// The class board's core video area, where one seat's video can be shown large.
class CoreVideoFrame : public PreviewFrame
{
    Q_OBJECT

public:
    using PreviewFrame::PreviewFrame;

    // Whether the frame must be fitted to the content area again, and the
    // fitting. The board's content layout keeps the frame fitted for now,
    // so it never needs it.
    bool needResize() const { return false; }
    void resize() {}
};
