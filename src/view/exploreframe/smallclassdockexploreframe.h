#pragma once

#include "view/exploreframe/floatexploreframe.h"

// The tool bar of one-to-N and small classes, docked to the board's right edge.
class SmallClassDockExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;
};
