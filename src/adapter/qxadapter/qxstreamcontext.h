#pragma once

#include "adapter/vekadapter/vekstreamcontext.h"

#include <array>
#include <memory>

class QxCameraCaptureAdapter;
class QxMediaCallback;
class QxMixStreamProvider;
class QxPlayerAdapter;
class QxScreenCaptureAdapter;

/*
 * The engine on the maker's media framework, in one of two roles: the
 * current engine (made by initialize(), then also the RTMP context), or
 * only the player of RTMP streams beside another engine (made by
 * initializeAsRtmpContext()). Each role holds the framework once.
 *
 * It builds the RTMP publish addresses of the local streams under the
 * class's "streamServerUrl", makes the players (up to 32, each in a place
 * of its table) and the captures, samples their sound levels and quality
 * while in a room, and answers the microphone questions from the captures.
 * The captures and the frame callbacks are its own; a player belongs to
 * whoever asked for it and frees its place when it goes.
 *
 * File map: qxstreamcontext.cpp (roles, addresses, players, sampling),
 * qxstreamcontext_capture.cpp (captures, frames, mixed stream),
 * qxstreamcontext_localstreams.cpp (device test, microphone, the captures'
 * levels and quality).
 * GUI thread only.
 */
class QxStreamContext : public VekStreamContext
{
    Q_OBJECT

public:
    static constexpr int maxPlayers = 32;

    ~QxStreamContext() override;

    // Starts the engine; the outcome arrives as signal_initializeSuccessed()
    // or signal_initializeFailed(). While an engine runs it only applies the
    // mirror setting again.
    static void initialize();
    // The player of RTMP streams beside another engine, stored in
    // StreamContext::rtmpContext; true when one exists afterwards.
    static bool initializeAsRtmpContext();
    static void uninitializeRtmpContext();

    bool isRtmpOnly() const { return m_rtmpOnly; }
    // The RTMP context enters no room of its own: its players play from the
    // media room of the room the current engine is in (roomId; empty:
    // none).
    void playFromRoom(const QString &roomId);
    bool qualityTimerRunning() const { return m_qualityTimerId != -1; }
    // A player going away frees its place.
    void releasePlayer(int index);
    QxPlayerAdapter *playerAt(int index) const;

    // The quality rules of the sampling: a played stream by its buffering
    // events, a published one by its shortfall of sent against expected
    // bitrate (the last two arguments are not used).
    static StreamQuality evaluatePlayStreamQuality(int bufferingCount);
    static StreamQuality evaluatePublishStreamQuality(int expected, int sent, float, int);

    // One pass of each sampling timer.
    void sampleVolumes() override;
    void updateStreamQuality() override;

    // --- Captures and the mixed stream (qxstreamcontext_capture.cpp) ---
public:
    // A capture going away: the context forgets it when it is its camera or
    // screen capture.
    void releaseCapture(CaptureAdapter *capture);
    // The publishing camera capture, or null.
    QxCameraCaptureAdapter *getStartedCapture() const { return m_cameraCapture; }
    // The mixed stream's publisher and frame source while it runs, else null
    // (qxstreamcontext_mix.cpp).
    QxScreenCaptureAdapter *mixStreamCapture() const { return m_mixCapture.get(); }
    QxMixStreamProvider *mixStreamProvider() const { return m_mixProvider.get(); }
    QxMediaCallback *cameraFrameCallback() const { return m_cameraFrames.get(); }
    QxMediaCallback *screenFrameCallback() const { return m_screenFrames.get(); }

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
    QString mixMicrophone() const;

    QxCameraCaptureAdapter *m_cameraCapture = nullptr;
    QxScreenCaptureAdapter *m_screenCapture = nullptr;
    std::unique_ptr<QxCameraCaptureAdapter> m_testCapture;
    std::unique_ptr<QxScreenCaptureAdapter> m_mixCapture;
    std::unique_ptr<QxMixStreamProvider> m_mixProvider;
    std::unique_ptr<QxMediaCallback> m_cameraFrames;
    std::unique_ptr<QxMediaCallback> m_screenFrames;
    // --- end of captures and the mixed stream ---

    // ---- What the captures answer (qxstreamcontext_localstreams.cpp) ----
public:
    // The device test's capture, made when missing.
    QxCameraCaptureAdapter *getTestCaptureAdapter();

protected:
    void _testInputDevices(const QString &microphoneId,
                           const QString &cameraId,
                           QFrame *preview) override;
    int _getCaptureVolume() override;
    bool _isMicrophoneMuted() override;
    void _setMicrophoneMute(bool mute) override;
    int _getStreamRefUpFps(const QString &address) override;

private:
    // The local sound level, from the first running capture with a
    // microphone.
    void sampleCaptureVolume();
    // The quality of every publishing capture.
    void sampleCaptureQuality();
    // ---- end of what the captures answer ----

protected:
    void timerEvent(QTimerEvent *event) override;
    void _uninitialize() override;
    bool _updateConfig(const QString &) override { return false; }
    QString _getStreamPublishUrl(const QString &streamId, StreamType type) override;
    QString _getPublishUrlByPlayMode(const QString &streamId, StreamPlayMode mode) override;
    std::unique_ptr<PlayerAdapter> _createPlayerAdapter() override;
    bool _supportDynamicCameraChanged() override { return true; }

private:
    explicit QxStreamContext(bool rtmpOnly);

    static QString streamAddress(const QString &streamId, int number);
    // Ends every player still out there and empties the table.
    void detachPlayers();
    // The framework plays from the room it is in: a player started before
    // the room (in none, or in another) found no stream and plays again in
    // it.
    void playInRoom(const QString &roomId);
    void startQualityTimer();
    void stopQualityTimer();
    void sampleOnePlayer(QxPlayerAdapter *player);
    // A stream's quality record: "up" or "down" with its bitrate, frame
    // rate and grade.
    static QString
    qosText(const char *direction, int bitrate, float frameRate, StreamQuality quality);
    // The shared quality of the local streams; only the current engine
    // changes it.
    void updateCurrentQuality(StreamQuality quality);

    const bool m_rtmpOnly;
    std::array<QxPlayerAdapter *, maxPlayers> m_players{};
    // The room the players play from; empty: none.
    QString m_playRoom;
};
