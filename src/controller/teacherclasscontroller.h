#pragma once

#include "controller/classcontroller.h"

/*
 * The policy of a teacher: publishes camera and screen. Its own recording
 * mode, mute-all and authorise-all switches are not built yet: until then it
 * asks for no recording.
 */
class TeacherClassController : public ClassController
{
    Q_OBJECT

public:
    using ClassController::ClassController;

    bool needPublishScreen() override { return true; }
    bool needPublishVideo() override { return true; }
    RecordMode getRecordMode() override { return RecordNone; }
};
