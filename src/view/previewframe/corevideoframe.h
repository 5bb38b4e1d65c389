#pragma once

#include "view/previewframe/previewframe.h"

// The class board's core video area, where one seat's video can be shown large.
class CoreVideoFrame : public PreviewFrame
{
    Q_OBJECT

public:
    using PreviewFrame::PreviewFrame;
};
