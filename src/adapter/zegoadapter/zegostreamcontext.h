#pragma once

#include "adapter/streamcontext.h"

#include <zegoavdefines.h>

class ZegoCaptureAdapter;
class ZegoExternalCaptureFactory;
class ZegoPlayerAdapterInner;
class ZegoSignalObject;

/*
 * The engine on ZEGO's kit. Only its start exists in this build: the kit
 * is not part of it yet, so every start fails.
 */
class ZegoStreamContext : public StreamContext
{
    Q_OBJECT

public:
    // Starts the engine from its configuration JSON ("appId", "userId",
    // "appSignature", "businessType", "forLargeClass", "streamServerUrl",
    // "needRtmpPlayer"); the outcome arrives as signal_initializeSuccessed()
    // or signal_initializeFailed(). The text carries a credential: never log it.
    static void initialize(const QString &config);

    // The kit's quality records as the engine-neutral grade.
    static StreamQuality mapPublishQuality(const ZEGO::AV::PublishQuality &quality);
    static StreamQuality mapPlayQuality(const ZEGO::AV::PlayQuality &quality);

    // ---- Capture and player adapters: what they ask of their engine ----
    // Forgets the camera or screen adapter; the adapter calls it as it goes,
    // so that the next request makes a new one.
    void releaseCapture(ZegoCaptureAdapter *adapter);
    ZegoSignalObject *kitEvents() const;
    bool isForLargeClass() const;
    QString streamServerUrl() const;
    ZegoPlayerAdapterInner *createRealPlayerAdapter();
    void releasePlayer(int index);
    void stopPlayAudioStream(const QString &streamId);
    void notifyCurrentMicDeviceChanged();
};
