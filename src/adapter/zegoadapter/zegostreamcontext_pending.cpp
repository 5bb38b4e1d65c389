// The areas of the ZEGO engine that are not built yet: they answer as an
// engine without the feature would, and connect nothing. Each definition
// moves to its area's own source file (see zegostreamcontext.h) when that
// area is built.

#include "adapter/captureadapter.h"
#include "zegostreamcontext.h"

// ---- Room: the screen adapter ----

CaptureAdapter *ZegoStreamContext::_createScreenCaptureAdapter()
{
    return nullptr;
}

bool ZegoStreamContext::_supportScreenCapture()
{
    return false;
}
