#pragma once

#include "adapter/zegoadapter/zegostreamcontext.h"

/*
 * The test seam of the ZEGO engine: what its tests set and read inside the
 * running engine. The join state and the capture adapters stand in for a
 * class room's join and the captures it makes; the kit's device calls are
 * reached without the public operations' checks in front of them.
 */
class ZegoStreamContextTestPeer
{
public:
    explicit ZegoStreamContextTestPeer(ZegoStreamContext *engine)
        : m_engine(engine)
    {}

    void setJoined(bool joined) { m_engine->m_joined = joined; }
    void setCameraAdapter(CaptureAdapter *adapter) { m_engine->m_cameraAdapter = adapter; }
    void setScreenAdapter(CaptureAdapter *adapter) { m_engine->m_screenAdapter = adapter; }
    bool cameraOpenFailed() const { return m_engine->m_cameraOpenFailed; }

    int getSystemVolume() { return m_engine->_getSystemVolume(); }
    void setSystemVolume(int volume) { m_engine->_setSystemVolume(volume); }
    bool isSpeakerMuted() { return m_engine->_isSpeakerMuted(); }
    void setSpeakerMute(bool mute) { m_engine->_setSpeakerMute(mute); }
    bool isMicrophoneMuted() { return m_engine->_isMicrophoneMuted(); }
    void setMicrophoneMute(bool mute) { m_engine->_setMicrophoneMute(mute); }
    bool isApplicationMuted() { return m_engine->_isApplicationMuted(); }
    void setApplicationMute(bool mute) { m_engine->_setApplicationMute(mute); }

private:
    ZegoStreamContext *m_engine;
};
