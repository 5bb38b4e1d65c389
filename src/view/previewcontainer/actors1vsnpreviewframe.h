#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

// The seat row of a one-to-N class.
class Actors1vsNPreviewFrame : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    using ActorsPreviewFrame::ActorsPreviewFrame;
};
