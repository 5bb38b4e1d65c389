#pragma once

#include "adapter/streamcontext.h"

#include <zegoavdefines.h>

#include <QString>

class ZegoExternalCaptureFactory;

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

    // The running ZEGO engine's video source of the auxiliary publish
    // channel; null when the current engine is no ZEGO engine.
    static ZegoExternalCaptureFactory *getExternalCaptureFactory();
    bool isForLargeClass() const { return m_forLargeClass; }
    QString streamServerUrl() const { return m_streamServerUrl; }

protected:
    bool m_forLargeClass = false;
    QString m_streamServerUrl;
};
