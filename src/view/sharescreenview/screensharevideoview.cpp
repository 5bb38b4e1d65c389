#include "view/sharescreenview/screensharevideoview.h"

namespace {

// One 16:9 seat across the strip.
const int kSeatHeight = ScreenshareVideoView::kWidth * 9 / 16;
const int kSeatsInMultipleMode = 3;

} // namespace

ScreenshareVideoView::ScreenshareVideoView(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("screenshareVideoView"));
}

void ScreenshareVideoView::setup(int x, int y)
{
    setFixedWidth(kWidth);
    setVideoWindowsMode(m_videoWindowsMode);
    move(x, y);
}

void ScreenshareVideoView::unSetup()
{
    hide();
}

void ScreenshareVideoView::setVideoWindowsMode(int mode)
{
    m_videoWindowsMode = mode;
    const int seats = mode == VideoWindowsMode_Multiple ? kSeatsInMultipleMode
                      : mode == VideoWindowsMode_Single ? 1
                                                        : 0;
    setFixedHeight(seats * kSeatHeight);
}
