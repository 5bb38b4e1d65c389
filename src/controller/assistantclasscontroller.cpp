#include "assistantclasscontroller.h"

#include "clientcontext.h"

bool AssistantClassController::needPublishVideo()
{
    return appMode() == AppMode1vs1;
}

bool AssistantClassController::canScribble()
{
    return false;
}

bool AssistantClassController::enableClientRecord()
{
    return false;
}
