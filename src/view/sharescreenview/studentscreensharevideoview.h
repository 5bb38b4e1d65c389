#pragma once

#include "view/sharescreenview/screensharevideoview.h"

// The students' strip of class videos while the teacher shares the screen.
class StudentScreenShareVideoView : public ScreenshareVideoView
{
    Q_OBJECT

public:
    using ScreenshareVideoView::ScreenshareVideoView;
};
