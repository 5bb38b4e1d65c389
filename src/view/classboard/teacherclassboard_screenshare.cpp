// Screen sharing from the teacher's board. Not built yet: every operation
// keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

void TeacherClassBoard::onShareScreen() {}

void TeacherClassBoard::unshareScreen() {}

void TeacherClassBoard::CalcNewScreenshareParam() {}

void TeacherClassBoard::onSharedScreenUpdated(int, int, int, int) {}

void TeacherClassBoard::onSharedScreenCancelled() {}

void TeacherClassBoard::captureSharedScreen() {}

void TeacherClassBoard::adjustScreenCapture()
{
    ClassBoard::adjustScreenCapture();
}

void TeacherClassBoard::adjustCapture()
{
    ClassBoard::adjustCapture();
}

StreamType TeacherClassBoard::addScreenCaptureStreamSession()
{
    return StreamType_None;
}

void TeacherClassBoard::closeIsolatedToolsOnScreenshare() {}

void TeacherClassBoard::showShareScreenHintOnCourseware() {}

void TeacherClassBoard::hideShareScreenOnCourseware() {}
