#pragma once

#include <vekmediasdk.h>

#include <QObject>

class VekStreamContext;

/*
 * What the maker's framework tells of the devices while the engine is in a
 * room: devices added and removed become the context's change signals,
 * volume and mute changes the shared stream signals. Called on the
 * framework's threads; it only emits, and the receivers get queued calls.
 */
class VekDeviceStateCallback : public QObject, public VekMediaSdk::IVekDeviceStateCallback
{
    Q_OBJECT

public:
    void setContext(VekStreamContext *context) { m_context = context; }

    void OnMediaDeviceStateChanged(VekMediaSdk::DeviceInfo *info,
                                   VekMediaSdk::DeviceState state) override;
    void OnAudioVolumeChanged(const char *device, VolumeType type, int volume, bool muted) override;

private:
    VekStreamContext *m_context = nullptr;
};
