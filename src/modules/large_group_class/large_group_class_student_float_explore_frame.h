#pragma once

#include "view/exploreframe/floatexploreframe.h"

// The tool bar of a large-group class's student and assistant.
class LargeGroupClassStudentFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;
};
