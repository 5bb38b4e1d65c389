#pragma once

#include "view/previewcontainer/actorssmallclasspreviewframeflexible.h"

// The small-class seat row of the teacher and the assistant.
class ActorsSmall32ClassPreviewFrameFlexible : public ActorsSmallClassPreviewFrameFlexible
{
    Q_OBJECT

public:
    using ActorsSmallClassPreviewFrameFlexible::ActorsSmallClassPreviewFrameFlexible;

    // The strip shows 5 seats or 16. The 16-seat layout is not built yet:
    // the strip never shows 5 and stays as it is.
    bool is5SeatsLayout() const { return false; }
    void changeTo16SeatsLayout() {}
};
