// The areas of the ZEGO engine that are not built yet: they answer as an
// engine without the feature would, and connect nothing. Each definition
// moves to its area's own source file (see zegostreamcontext.h) when that
// area is built.

#include "adapter/captureadapter.h"
#include "zegocaptureadapter.h"
#include "zegoplayeradapter.h"
#include "zegostreamcontext.h"

#include <algorithm>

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

// The player table and the adapters' releases, which the capture and player
// adapters need already.

void ZegoStreamContext::releaseCapture(ZegoCaptureAdapter *adapter)
{
    auto *released = static_cast<CaptureAdapter *>(adapter);
    if (m_cameraAdapter == released)
        m_cameraAdapter.clear();
    if (m_screenAdapter == released)
        m_screenAdapter.clear();
}

ZegoPlayerAdapterInner *ZegoStreamContext::createRealPlayerAdapter()
{
    const auto free = std::find(m_players.begin(), m_players.end(), nullptr);
    if (free == m_players.end())
        return nullptr;
    *free = new ZegoPlayerAdapterInner(this, int(free - m_players.begin()));
    return *free;
}

void ZegoStreamContext::releasePlayer(int index)
{
    if (index >= 0 && index < playerTableSize)
        m_players[size_t(index)] = nullptr;
}

void ZegoStreamContext::stopPlayAudioStream(const QString &) {}
