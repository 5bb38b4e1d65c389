#pragma once

#include "view/exploreframe/floatexploreframe.h"

// The large-group teacher's tool bar.
class LargeGroupClassTeacherFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;
};
