#pragma once

#include "model/registeredanswer.h"

/*
 * How the class in hand is recorded, as the class controller of the user's
 * role says (a ClassController::RecordMode number), for the class record's
 * start request. The controllers' unit registers the answer. GUI thread.
 */
class ClassRecordMode : public RegisteredAnswer<ClassRecordMode>
{
public:
    virtual ~ClassRecordMode() = default;
    // 0, no recording, without a class controller.
    virtual int recordMode() = 0;

    // The answer's mode; 0 without one.
    static int currentMode()
    {
        ClassRecordMode *mode = current();
        return mode ? mode->recordMode() : 0;
    }
};
