#pragma once

#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

// The small-class seat row of the teacher and the assistant.
class ActorsSmall32ClassPreviewFrameFlexible : public ActorsSmallClassPreviewFrameFlexible
{
    Q_OBJECT

public:
    using ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible;
};
