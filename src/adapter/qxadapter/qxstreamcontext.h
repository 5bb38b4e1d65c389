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

    // --- Captures and the mixed stream (qxstreamcontext_capture.cpp) ---
public:
    // A capture going away: the context forgets it when it is its camera or
    // screen capture.
    void releaseCapture(CaptureAdapter *capture);
    // The publishing camera capture, or null.
    QxCameraCaptureAdapter *getStartedCapture() const { return m_cameraCapture; }
    // The mixed stream's publisher and frame source while it runs, else null
    // (qxstreamcontext_mix.cpp).
    QxScreenCaptureAdapter *mixStreamCapture() const { return m_mixCapture; }
    QxMixStreamProvider *mixStreamProvider() const { return m_mixProvider; }
    QxMediaCallback *cameraFrameCallback() const { return m_cameraFrames; }
    QxMediaCallback *screenFrameCallback() const { return m_screenFrames; }

public slots:
    // Frames of the camera and the screen frame callbacks, for the mixed
    // stream.
    void onVideoDataOutput(int width, int height);
    void onScreenDataOutput(int width, int height);

protected:
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    // Starts, changes or (without inputs) ends the mixed stream composed
    // here from the screen capture's and the camera's frames.
    bool _mixStream(const MixStreamConfig &config) override;
    // Destroys the captures, the mixed stream and the frame callbacks.
    void destroyCaptures();

private:
    void endMixStream(const MixStreamConfig &config);
    void applyMixLayout(const MixStreamConfig &config);

    QxCameraCaptureAdapter *m_cameraCapture = nullptr;
    QxScreenCaptureAdapter *m_screenCapture = nullptr;
    QxCameraCaptureAdapter *m_testCapture = nullptr;
    QxScreenCaptureAdapter *m_mixCapture = nullptr;
    QxMixStreamProvider *m_mixProvider = nullptr;
    QxMediaCallback *m_cameraFrames = nullptr;
    QxMediaCallback *m_screenFrames = nullptr;
    // --- end of captures and the mixed stream ---
};
