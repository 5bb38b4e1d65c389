#include "vekdevicestatecallback.h"

#include "vekenginelog.h"
#include "vekstreamcontext.h"

void VekDeviceStateCallback::OnMediaDeviceStateChanged(VekMediaSdk::DeviceInfo *info,
                                                       VekMediaSdk::DeviceState state)
{
    if (!info || !m_context) {
        qCDebug(lcVek) << "VekDeviceStateCallback::OnMediaDeviceStateChanged:deviceInfo is null";
        return;
    }
    qCDebug(lcVek).nospace() << "VekDeviceStateCallback::OnMediaDeviceStateChanged:device type:"
                             << info->type << ",state:" << int(state);
    int change = 0;
    if (state == VekMediaSdk::DeviceRemoved)
        change = -1;
    else if (state == VekMediaSdk::DeviceAdded)
        change = 1;
    else
        return;
    switch (info->type) {
    case StreamDeviceType_Speaker:
        emit m_context->signal_speakerDeviceChanged(change);
        break;
    case StreamDeviceType_Microphone:
        emit m_context->signal_microphoneDeviceChanged(change);
        break;
    case StreamDeviceType_Camera:
        emit m_context->signal_cameraDeviceChanged(change);
        break;
    default:
        break;
    }
}

void VekDeviceStateCallback::OnAudioVolumeChanged(const char *,
                                                  VolumeType type,
                                                  int volume,
                                                  bool muted)
{
    StreamContextSignal *hub = StreamContext::signalObject();
    switch (type) {
    case VolumeApplication:
        emit hub->signal_applicationMuteChanged(muted);
        break;
    case VolumeMicrophone:
        emit hub->signal_microphoneMuteChanged(muted);
        break;
    case VolumeSpeaker:
        emit hub->signal_speakerMuteChanged(muted);
        if (!muted)
            emit hub->signal_speakerVolumeChanged(volume);
        break;
    }
}
