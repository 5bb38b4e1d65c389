#include "adapter/classmediaaccess.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"

namespace {

ClassController *classMediaController()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->classController : nullptr;
}

} // namespace

namespace classmedia {

QString cameraPublishUrl()
{
    const ClassController *controller = classMediaController();
    return controller ? controller->getCameraPublishUrl() : QString();
}

QString screenPublishUrl()
{
    const ClassController *controller = classMediaController();
    return controller ? controller->getScreenPublishUrl() : QString();
}

QString largeClassScreenStreamId()
{
    const ClassController *controller = classMediaController();
    return controller ? controller->getLargeClassScreenStreamId() : QString();
}

QString largeClassCameraStreamId()
{
    const ClassController *controller = classMediaController();
    return controller ? controller->getLargeClassCameraStreamId() : QString();
}

std::optional<int> videoRotation()
{
    ClassController *controller = classMediaController();
    if (!controller)
        return std::nullopt;
    return controller->getVideorRotation();
}

bool beautyOn()
{
    ClassController *controller = classMediaController();
    return controller && controller->getBeauty();
}

std::optional<QSize> screenShareMaxResolution()
{
    const ClassController *controller = classMediaController();
    if (!controller)
        return std::nullopt;
    return controller->getScreenShareCaptureMaxResolution();
}

bool isAudioMutedOnAnyThread(const QString &userId)
{
    return DeviceController::isAudioMutedOnAnyThread(userId);
}

bool isVideoMutedOnAnyThread(const QString &userId)
{
    return DeviceController::isVideoMutedOnAnyThread(userId);
}

} // namespace classmedia
