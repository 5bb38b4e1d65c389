#pragma once

#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

// The large-group teacher's seat strip: the current group's seats.
class LargeGroupClassTeacherPreviewFrame : public ActorsSmallClassPreviewFrameFlexible
{
    Q_OBJECT

public:
    using ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible;
};
