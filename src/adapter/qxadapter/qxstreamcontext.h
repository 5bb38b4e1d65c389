#pragma once

#include "adapter/streamcontext.h"

class QxCameraCaptureAdapter;
class QxMediaCallback;
class QxMixStreamProvider;
class QxScreenCaptureAdapter;

/*
 * The engine on the maker's media framework. Only its start exists in this
 * build: the framework is not part of it yet, so every start fails.
 */
class QxStreamContext : public StreamContext
{
    Q_OBJECT

public:
    // Starts the engine, which needs no configuration; the outcome arrives as
    // signal_initializeSuccessed() or signal_initializeFailed(). Does nothing
    // while an engine runs.
    static void initialize();

    // The player of RTMP streams beside another engine (same-city classes),
    // stored in StreamContext::rtmpContext; false when it cannot be made,
    // which is always so while the framework is missing.
    static bool initializeAsRtmpContext();
    static void uninitializeRtmpContext();

    // ---- Captures and the mixed stream (qxstreamcontext_capture.cpp) ----
public:
    // A capture going away; only the camera and screen captures are
    // forgotten this way.
    void releaseCapture(CaptureAdapter *capture);
    QxCameraCaptureAdapter *getStartedCapture() const { return m_cameraCapture; }
    QxScreenCaptureAdapter *mixStreamCapture() const { return m_mixStreamCapture; }
    QxMixStreamProvider *mixStreamProvider() const { return m_mixStreamProvider; }
    QxMediaCallback *cameraFrameCallback() const { return m_cameraFrameCallback; }
    QxMediaCallback *screenFrameCallback() const { return m_screenFrameCallback; }

public slots:
    // A frame of the camera's or the screen's frame callback, for the mixed
    // stream.
    void onVideoDataOutput(int width, int height);
    void onScreenDataOutput(int width, int height);

protected:
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    // Starts, changes or (without inputs) ends the mixed stream composed
    // here from the screen capture's and the camera's frames.
    bool _mixStream(const MixStreamConfig &config) override;
    // The captures, the mixed stream and the frame callbacks, in that order.
    void destroyCaptures();

    QxCameraCaptureAdapter *m_cameraCapture = nullptr;
    QxScreenCaptureAdapter *m_screenCapture = nullptr;
    QxCameraCaptureAdapter *m_deviceTestCapture = nullptr;
    QxScreenCaptureAdapter *m_mixStreamCapture = nullptr;
    QxMixStreamProvider *m_mixStreamProvider = nullptr;
    QxMediaCallback *m_cameraFrameCallback = nullptr;
    QxMediaCallback *m_screenFrameCallback = nullptr;

private:
    void endMixStream(const MixStreamConfig &config);
    void applyMixLayout(const MixStreamConfig &config);
    // ---- end of captures and the mixed stream ----
};
