#include "localcamera.h"

namespace KitBase {

std::unique_ptr<MediaCore::LocalCapture>
startCamera(MediaCore::CaptureSettings settings, MediaCore::FrameSink pictures, QString *error)
{
    settings.cameraOn = true;
    settings.microphoneOn = false;
    settings.pictures.reset();
    auto camera = std::make_unique<MediaCore::LocalCapture>(settings, std::move(pictures));
    if (!camera->start(error))
        return nullptr;
    return camera;
}

} // namespace KitBase
