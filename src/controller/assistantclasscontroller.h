#pragma once

#include "controller/studentclasscontroller.h"

/*
 * The policy of an assistant: a student's, except that it publishes a camera
 * only in a one-to-one class, never draws and never records.
 */
class AssistantClassController : public StudentClassController
{
    Q_OBJECT

public:
    using StudentClassController::StudentClassController;

    bool needPublishVideo() override;
    bool canScribble() override;
    bool enableClientRecord() override;

    // The stream service the assistant asked the teacher to switch to, while
    // the board waits for the answer; empty when no request is pending.
    QString requestedStreamService;
};
