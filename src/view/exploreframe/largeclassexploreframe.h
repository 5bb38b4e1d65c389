#pragma once

#include "view/exploreframe/exploreframe.h"

// The side panel of a large class's teacher and assistant.
class LargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT

public:
    using ExploreFrame::ExploreFrame;
};
