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

// ---- Devices, volumes, mutes and device tests (zegostreamcontext_devices.cpp) ----

void ZegoStreamContext::connectDeviceEvents(ZegoSignalObject *) {}

QHash<QString, QString> ZegoStreamContext::_getCameraDevices()
{
    return {};
}

QHash<QString, QString> ZegoStreamContext::_getMicDevices()
{
    return {};
}

QHash<QString, QString> ZegoStreamContext::_getAudioPlayerDevices()
{
    return {};
}

void ZegoStreamContext::_setAudioVolume(int) {}

void ZegoStreamContext::_refreshDevices() {}

void ZegoStreamContext::_testInputDevices(const QString &, const QString &, QFrame *) {}

void ZegoStreamContext::_testSpeaker(const QString &, const QString &) {}

int ZegoStreamContext::_getCaptureVolume()
{
    return 0;
}

QString ZegoStreamContext::_getCurrentSpeaker()
{
    return {};
}

bool ZegoStreamContext::_setCurrentSpeaker(const QString &)
{
    return false;
}
