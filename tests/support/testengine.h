#pragma once

#include "adapter/captureadapter.h"
#include "adapter/mixstreamconfig.h"
#include "adapter/streamcontext.h"

#include <QFrame>
#include <QSemaphore>
#include <QStringList>

#include <memory>
#include <thread>

// The parts every capture adapter of the test engine shares: publish ids
// kept in a list, start and stop only switch the stopped flag.
class TestCaptureAdapter : public CaptureAdapter
{
public:
    void addPublishUrl(const QString &streamId) override { publishUrls.append(streamId); }
    void removePublishUrl(const QString &streamId) override { publishUrls.removeAll(streamId); }
    void clearPublishUrl() override { publishUrls.clear(); }
    void setSendStreamEnabled(bool enable) override { m_sendStreamEnabled = enable; }
    bool hasPublishUrl(const QString &streamId) override
    {
        return !streamId.isEmpty() && publishUrls.contains(streamId);
    }
    QString publishStreamId() const override { return publishUrls.value(0); }
    void start() override { m_stopped = false; }
    void stop() override { m_stopped = true; }
    bool isStoped() override { return m_stopped; }
    void close() override { stop(); }
    void takeSnapShot() override {}

    QString videoDeviceId() const { return m_videoDeviceId; }
    int bitrate() const { return m_bitrate; }
    bool isVideoEnabled() const { return m_videoEnabled; }

    QStringList publishUrls;
};

class TestCameraAdapter : public TestCaptureAdapter, public ICameraCapture
{
public:
    void restartCamera() override {}
};

class TestScreenAdapter : public TestCaptureAdapter, public IScreenCapture
{
public:
    void setCaptureContent(const _CaptureContent &content) override { m_captureContent = content; }
    void updateCaptureScreen(const QPoint &position, const QSize &size) override
    {
        m_captureContent.screenPos = position;
        m_captureContent.screenSize = size;
    }
    void setAudioSpeakerCapture(bool, const char *) override {}

    const _CaptureContent &captureContent() const { return m_captureContent; }
};

// Plays nothing: it keeps the stream and the frame it was given and whether
// it plays, and answers with the received bit rate a test sets. Tests emit
// its signals themselves, with the codes a real player would report.
class TestPlayerAdapter : public PlayerAdapter
{
public:
    explicit TestPlayerAdapter(StreamType type = StreamType_None) { m_streamType = type; }

    void setStream(const QString &streamId, StreamType type) override
    {
        m_streamId = streamId;
        m_streamType = type;
        streams.append(streamId);
    }
    void setVideoFrame(const QFrame *frame) override
    {
        m_videoFrame = const_cast<QFrame *>(frame);
        calls.append(QStringLiteral("setVideoFrame"));
    }
    void play() override
    {
        m_playing = true;
        ++plays;
        calls.append(QStringLiteral("play"));
    }
    void stop() override { m_playing = false; }
    void pause(bool) override {}
    bool isPlaying() override { return m_playing; }
    bool isPaused() override { return false; }
    int getMediaStatus() override { return 0; }
    void resize() override { calls.append(QStringLiteral("resize")); }
    int getReceivedBitrate() override { return receivedBitrate; }

    // Every address it was given, in order, and how often it was told to play.
    QStringList streams;
    int plays = 0;
    int receivedBitrate = 0;
    // The calls that bind, fit and start the picture, in order.
    QStringList calls;

private:
    bool m_playing = false;
};

/*
 * An engine of the tests' own, put where StreamContext expects the current
 * engine. It is up as soon as it is made and shuts down either at once or
 * later, from a thread of its own, once the test lets it finish. It names a
 * published stream "<identifier>/<type>" and writes the calls that change
 * something into its journal ("_setSystemVolume:40").
 */
class TestEngine : public StreamContext
{
public:
    enum class Shutdown { AtOnce, Later };

    explicit TestEngine(Shutdown shutdown = Shutdown::AtOnce, bool restartOnUpdate = false);
    ~TestEngine() override;

    void finishShutdown() { m_release.release(); }

    // The engine's own quality records, as its quality handler keeps them.
    void setUpStreamQos(const QString &streamId, const QString &qosJson);
    void setDownStreamQos(const QString &streamId, const QString &qosJson);

    // Configuration texts handed to the running engine.
    QStringList updates;
    // Every mix request, in order; tests answer with signal_mixStreamResult.
    QList<MixStreamConfig> mixes;
    QStringList journal;

    // The devices the engine lists (id to name), the speaker it plays on, and
    // how often it was told to look for devices again.
    QHash<QString, QString> cameras{{QStringLiteral("cam1"), QStringLiteral("Test camera")}};
    QHash<QString, QString> microphones{
            {QStringLiteral("mic1"), QStringLiteral("Test microphone")}};
    QHash<QString, QString> speakers{{QStringLiteral("spk1"), QStringLiteral("Test speaker")}};
    QString currentSpeaker;
    // The speakers it was told to play on, in order.
    QStringList speakersSet;
    int deviceRefreshes = 0;
    // Whether the engine reports by itself when the camera works.
    bool cameraReadyReports = false;
    // The device test items ("camera", "microphone", "speaker") it supports.
    void setTestItems(const QStringList &items) { m_testItems = items; }
    // The quality record keys it reports ("upBitrate" ...), and whether it
    // handles the machine's output volume.
    void setNetworkItems(const QStringList &items) { m_qosItems = items; }
    bool handlesSystemVolume = false;

protected:
    void _uninitialize() override;
    bool _updateConfig(const QString &config) override;
    QHash<QString, QString> _getCameraDevices() override;
    QHash<QString, QString> _getMicDevices() override;
    QHash<QString, QString> _getAudioPlayerDevices() override;
    QString _getStreamPublishUrl(const QString &userId, StreamType type) override;
    QString _getPublishUrlByPlayMode(const QString &, StreamPlayMode) override { return {}; }
    std::unique_ptr<PlayerAdapter> _createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _setAudioVolume(int volume) override;
    bool _supportScreenCapture() override { return true; }
    bool _supportCaptureParametersDynamicAdjust(CaptureParameter parameter) override
    {
        return parameter != CaptureParameter_NotWhileCapturing;
    }
    bool _supportAdaptiveCaptureResolution() override { return true; }
    void _refreshDevices() override { ++deviceRefreshes; }
    bool _supportAudioVolumeIndication() override { return true; }
    void _enableAudioVolumeIndication(bool) override {}
    void _setSystemVolume(int volume) override;
    bool _useSystemVolume() override { return handlesSystemVolume; }
    // Journalled as "_testInputDevices:<camera>:preview" (or ":none").
    void _testInputDevices(const QString &, const QString &cameraId, QFrame *preview) override;
    void _stopDeviceTest() override { journal.append(QStringLiteral("_stopDeviceTest")); }
    void _testSpeaker(const QString &, const QString &) override {}
    int _getCaptureVolume() override { return 0; }
    QString _getCurrentSpeaker() override { return currentSpeaker; }
    bool _setCurrentSpeaker(const QString &id) override
    {
        speakersSet.append(id);
        return false;
    }
    void _setMicrophoneMute(bool mute) override;
    int _getStreamRefUpFps(const QString &) override { return 0; }
    void _enableMirror(bool enable, int mirrorStatus) override;
    void _setFixedCaptureResolution(int width, int height) override;
    void _setVideoRotation(const VideoRotation &rotation) override;
    void _setBeauty(bool enable) override;
    void _sendMessage(const QString &text) override;
    QString _getCurrentMicrophone() override { return {}; }
    int _getMaxPlayerCount() override { return 100; }
    bool _reportsCameraReady() override { return cameraReadyReports; }
    bool _mixStream(const MixStreamConfig &config) override
    {
        mixes.append(config);
        return true;
    }
    void _setLocalVideoRenderMode(const VideoRenderMode &mode) override
    {
        m_localVideoRenderMode = mode;
    }

private:
    void shutDown();

    const Shutdown m_shutdown;
    const bool m_restartOnUpdate;
    QSemaphore m_release;
    std::thread m_thread;
    std::unique_ptr<TestCameraAdapter> m_camera;
    std::unique_ptr<TestScreenAdapter> m_screen;
};
