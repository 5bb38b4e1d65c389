#pragma once

#include "view/exploreframe/floatexploreframe.h"

// The tool bar of a large-group class's student and assistant: the ordinary
// floating tool bar.
class LargeGroupClassStudentFloatExploreFrame : public FloatExploreFrame
{
    Q_OBJECT

public:
    using FloatExploreFrame::FloatExploreFrame;

protected:
    QFrame *setupControlBar() override;
};
