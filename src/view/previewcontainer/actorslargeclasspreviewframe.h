#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

// The seats of a large class, shown in the side panel.
class ActorsLargeClassPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    using ActorsPreviewFrame::ActorsPreviewFrame;
};
