#pragma once

#include "view/previewcontainer/actorssmallclasspreviewframestudentflexible.h"

// The seat strip of a large-group class's student and assistant.
class LargeGroupClassStudentPreviewFrame : public ActorsSmallClassPreviewFrameStudentFlexible
{
    Q_OBJECT

public:
    using ActorsSmallClassPreviewFrameStudentFlexible::ActorsSmallClassPreviewFrameStudentFlexible;
};
