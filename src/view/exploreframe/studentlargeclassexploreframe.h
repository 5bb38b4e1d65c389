#pragma once

#include "view/exploreframe/exploreframe.h"

// The side panel of a large class's student.
class StudentLargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT

public:
    using ExploreFrame::ExploreFrame;
};
