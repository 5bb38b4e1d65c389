#pragma once

#include "view/previewcontainer/actorspreviewframe.h"

// The small-class seat row of a student.
class ActorsSmallClassPreviewFrameStudentFlexible : public ActorsPreviewFrame
{
    Q_OBJECT

public:
    using ActorsPreviewFrame::ActorsPreviewFrame;
};
