#pragma once

#include <mediacore.h>

#include <QString>

#include <memory>

namespace KitBase {

// The camera of the settings alone, without the microphone, for a preview
// or a camera test: its pictures go to the sink on the camera's thread.
// Null, with the reason, when it does not start.
std::unique_ptr<MediaCore::LocalCapture>
startCamera(MediaCore::CaptureSettings settings, MediaCore::FrameSink pictures, QString *error);

} // namespace KitBase
