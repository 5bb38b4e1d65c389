// The areas of the ZEGO engine that are not built yet: they answer as an
// engine without the feature would, and connect nothing. Each definition
// moves to its area's own source file (see zegostreamcontext.h) when that
// area is built.

#include "adapter/captureadapter.h"
#include "zegostreamcontext.h"

// ---- Room: login, publishing and playing (zegostreamcontext_room.cpp) ----

void ZegoStreamContext::connectRoomEvents(ZegoSignalObject *) {}

void ZegoStreamContext::connectSessionToRoom(ZegoStreamSession *) {}

void ZegoStreamContext::onRecvMessageFromSdk(const QString &) {}

QString ZegoStreamContext::_getStreamPublishUrl(const QString &, StreamType)
{
    return {};
}

QString ZegoStreamContext::_getPublishUrlByPlayMode(const QString &, StreamPlayMode)
{
    return {};
}

std::unique_ptr<PlayerAdapter> ZegoStreamContext::_createPlayerAdapter()
{
    return nullptr;
}

CaptureAdapter *ZegoStreamContext::_createCameraCaptureAdapter()
{
    return nullptr;
}

CaptureAdapter *ZegoStreamContext::_createScreenCaptureAdapter()
{
    return nullptr;
}

bool ZegoStreamContext::_supportScreenCapture()
{
    return false;
}

bool ZegoStreamContext::_supportAdaptiveCaptureResolution()
{
    return false;
}

bool ZegoStreamContext::_supportAudioVolumeIndication()
{
    return false;
}

void ZegoStreamContext::_enableAudioVolumeIndication(bool) {}

int ZegoStreamContext::_getStreamRefUpFps(const QString &)
{
    return 0;
}

QString ZegoStreamContext::_getCurrentMicrophone()
{
    return {};
}
