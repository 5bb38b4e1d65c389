#pragma once

#include "model/classtypes.h"

#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CaptureAdapter;
class PlayerAdapter;
class StreamSession;
class QFrame;
class QImage;
class QTimer;
struct MixStreamConfig;

/*
 * The engine-neutral signal object: engines publish through it, views and
 * reporters listen. Engines may emit from their own threads; receivers on the
 * GUI thread get queued calls, for which the stream vocabulary is registered
 * by StreamContextManager::initializeStreamContext(). Emitters reach it
 * through StreamContext::signalObject().
 */
class StreamContextSignal : public QObject
{
    Q_OBJECT

signals:
    // An engine start succeeded (StreamContext::initialized just became true).
    void signal_initializeSuccessed();
    void signal_initializeFailed();
    // An engine shut-down has completed.
    void signal_uninitialized();
    void signal_deviceRefreshed(bool);
    // The grade of the local user's published stream.
    void signal_streamQualityChanged(StreamQuality quality);
    void signal_streamQualityChanged(StreamQuality quality, int rttMs, int lossRate);
    void signal_remoteStreamQualityChanged(const QString &streamUrl, StreamQuality quality);
    // Sound levels of the playing streams, keyed by the player object the
    // board holds.
    void signal_streamVolumedChanged(const QMap<QObject *, StreamVolumeLevel> &levels);
    void signal_deviceError(int errorCode, const QString &errorString, bool isAuthorized);
    // A quality record of a stream as compact JSON ("upFps", "upLostRate" ...).
    void signal_streamQosUpdated(const QString &streamId, const QString &qosJson);
    void signal_playErrorOfLargeClass(int errorCode);
    void signal_deviceChanged(StreamDeviceType type,
                              const QString &deviceId,
                              StreamDeviceWorkingState state);
    // The machine's output, as StreamContext::checkVolume() reads it.
    void signal_speakerMuteChanged(bool muted);
    void signal_speakerVolumeChanged(int volume);

    void signal_applicationMuteChanged(bool muted);
    void signal_microphoneMuteChanged(bool muted);
    void signal_firstVideoFrameDecoded(const QString &streamUrl);
    void signal_streamPlayStopped(const QString &streamUrl, bool causedByError);
    void signal_mixStreamResult(int code, const QStringList &errorStreams);
    void signal_qxCaptureAdapterNetworkError();
    void signal_qxCaptureAdapterNetworkResume();
    void signal_averror_report(int unifiedErrorCode, int originalCode, const QString &errorString);
    // A text that arrived in-band over the engine. Emitted together with
    // signal_recv_messageFrom(), which also names the user who published the
    // stream the text came with: the merge checks the claimed sender by it.
    void signal_recv_message(const QString &message);
    void signal_recv_messageFrom(const QString &userId, const QString &message);
    // A preview snapshot; the receiver takes the image.
    void signal_snapshot(QImage *image, int index);
};

/*
 * The engine-neutral media interface: the one door through which views,
 * boards, controllers and sessions reach the media engine.
 *
 * Each engine derives from it, implements the underscored primitives and is
 * started by its own static initialise, which makes it the current context.
 * The public statics forward to the current engine and answer a fixed
 * default while none runs. The shared state lives in static members, all
 * touched on the GUI thread.
 *
 * Capture adapters belong to the engine that created them and go with it:
 * hold them in a QPointer, never own them. A player adapter belongs to its
 * caller.
 */
class StreamContext : public QObject
{
    Q_OBJECT

public:
    // Of a fixed type: a rotation read from outside may hold any number, whose
    // range the engines check (without one, a number past the last is no
    // value of the type, and reading it is undefined).
    enum VideoRotation : int {
        VideoRotation_None = 0,
        VideoRotation_Quarter = 1, // one quarter turn
        VideoRotation_Half = 2,
        VideoRotation_ThreeQuarters = 3,
    };
    enum VideoRenderMode {
        VideoRenderMode_Fill = 0, // fills the view, cropping the picture
        VideoRenderMode_Fit = 1,  // shows the whole picture
    };
    // Only the one value below is told apart: some engines cannot adjust it
    // while capturing.
    enum CaptureParameter {
        CaptureParameter_None = 0,
        CaptureParameter_NotWhileCapturing = 7,
    };

    // The machine's output device as the volume operations see it: its
    // volume 0-100 and its mute. Tests hand in their own.
    struct SystemOutput
    {
        std::function<int()> volume;
        std::function<void(int)> setVolume;
        std::function<bool()> isMuted;
        std::function<void(bool)> setMuted;
    };

    ~StreamContext() override;

    // The current engine; null while none was created.
    static inline StreamContext *streamContext = nullptr;
    // A second engine that plays RTMP streams; may equal streamContext.
    static inline StreamContext *rtmpContext = nullptr;
    // The engine's stream session; set by the engine when it is up.
    static inline StreamSession *streamSession = nullptr;
    // An engine is up / an engine shut-down is under way; set by the engines.
    static inline bool initialized = false;
    static inline bool uninitializing = false;
    // Written through setUserId only.
    static inline QString userId;
    static inline int maxStreamNum = 0;
    // Created by its first user when null; never owned by a parent.
    static inline StreamContextSignal *streamContextSignal = nullptr;

    // Sets userId, and the copy that the engines' own threads read through
    // userIdOnAnyThread(). GUI thread.
    static void setUserId(const QString &id);
    static QString userIdOnAnyThread();

    // The signal object, created first when it is still missing.
    static StreamContextSignal *signalObject();

    // Shuts the running engines down; an engine that finishes later reports
    // it with signal_uninitialized().
    static void uninitialize();
    // Deletes the engines and the stream session left by the last run; does
    // nothing while an engine is up. Engines call it before they create a
    // new one.
    static void freeStaticVars();

    // Devices, id to name.
    static QHash<QString, QString> getCameraDevices();
    static QHash<QString, QString> getMicDevices();
    static QHash<QString, QString> getAudioPlayerDevices();
    static void refreshDevices();
    static QString getCurrentSpeaker();
    static bool setCurrentSpeaker(const QString &id);
    static bool setCurrentSpeakerByName(const QString &name);
    // The speaker of the RTMP engine, when one runs beside the current one;
    // false without it.
    static bool setRtmpCurrentSpeaker(const QString &id);
    static QString getCurrentMicrophone();

    // Stream ids. The stream id under which the engine publishes that stream
    // of the identifier (type may combine flags).
    static QString getStreamPublishUrl(const QString &userId, StreamType type);
    static QString getPublishUrlByPlayMode(const QString &url, StreamPlayMode mode);
    static QStringList getStreamPlayUrls();
    // The user id inside a stream id "<class>_<user>_<number>"; empty when
    // the id has no such part.
    static QString getUserIdFromStreamUrl(const QString &streamId);

    // Adapters. The caller owns a player adapter; the engine keeps one
    // camera and one screen adapter and hands out the same one again.
    static std::unique_ptr<PlayerAdapter> createPlayerAdapter();
    // A player of the RTMP engine; null while none runs.
    static std::unique_ptr<PlayerAdapter> createRtmpPlayerAdapter();
    static CaptureAdapter *createCameraCaptureAdapter();
    static CaptureAdapter *createScreenCaptureAdapter();
    static int getMaxPlayerCount();

    // What the engine can do.
    static bool supportScreenCapture();
    static bool supportCaptureParametersDynamicAdjust(CaptureParameter parameter);
    static bool supportAdaptiveCaptureResolution();
    static bool supportAudioVolumeIndication();
    // Whether the engine reports that quality record key ("upBitrate" ...),
    // case-sensitive.
    static bool supportNetworkItem(const QString &item);
    static bool supportTestItem(const QString &item);
    static bool supportSpeakerPlayTest();
    static bool supportDynamicCameraChanged();
    static bool reportsCameraReady();
    static bool keepsCameraOnDeviceChange();
    static bool syncSpeakerVolumeWithSystem();
    // Whether the engine reads and sets the machine's output volume, so that
    // the volume controls act on it.
    static bool supportSystemVolume();

    // Volumes and mutes.
    static void setAudioVolume(int volume);
    // The playback volume of the RTMP engine, when one runs beside the
    // current one.
    static void setRtmpAudioVolume(int volume);
    static void enableAudioVolumeIndication(bool enable);
    static int getCaptureVolume();
    // The machine's output volume 0-100; 0 while no engine runs.
    static int getSystemVolume();
    static void setSystemVolume(int volume);
    static void setSpeakerMute(bool mute);
    static bool isSpeakerMuted();
    static bool isMicrophoneMuted();
    static void setMicrophoneMute(bool mute);
    static bool isApplicationMuted();
    static void setApplicationMute(bool mute);
    // Reports changes of the machine's output volume and mute; the first
    // call after start-up reports the mute state in any case.
    static void checkVolume();
    // The machine's output the volume operations use from now on; the watch
    // of checkVolume() starts afresh.
    static void setSystemOutput(const SystemOutput &output);

    // Device tests.
    static void
    testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview);
    static void testSpeaker(const QString &speakerId, const QString &audioFile);
    static void stopDeviceTest();
    static bool startEchoTest(bool start);

    // Capture settings.
    static void setFixedCaptureResolution(int width, int height);
    static void notifyOpenCameraFailed();
    // Whether the engine's camera failed to open since it last started.
    bool cameraOpenFailed() const { return m_cameraOpenFailed; }
    static void enableMirror(bool enable, int mirrorStatus);
    static void applyMirrorSetting();
    static int getVideoRotation();
    static void setVideoRotation(VideoRotation rotation);
    static int getLocalVideoRenderMode();
    static void setLocalVideoRenderMode(VideoRenderMode mode);
    static void setBeauty(bool enable);

    // Rooms, recording, mixing and in-band messages.
    static void zegoLogin(const QString &roomId);
    static void zegoLogout(const QString &roomId);
    static bool startServerRecording();
    static bool stopServerRecording();
    static bool mixStream(const MixStreamConfig &config);
    static void sendMessage(const QString &text);
    // Hands on a text received in-band with the stream streamId, together
    // with the user who published that stream. Any thread.
    static void deliverReceivedMessage(const QString &streamId, const QString &message);

    // The last grade of the published stream with its round-trip time and
    // loss rate; grade 1 with 0 and 0 while no engine runs.
    struct PublishQualitySample
    {
        StreamQuality quality = StreamQuality_Excellent;
        int rttMs = 0;
        int lossRate = 0;
    };
    static PublishQualitySample lastPublishQuality();

    // Quality records as JSON texts, by stream id; empty when there is none.
    static int getStreamRefUpFps(const QString &streamId);
    static QString getUpStreamQos(const QString &streamId);
    static QString getDownStreamQos(const QString &streamId);
    virtual void resetStreamQos();
    // What a remote stream's publisher reports of it over the class channel.
    void recordRemoteStreamQuality(const QString &streamId, int quality, const QString &qosJson);
    QString remoteStreamQos(const QString &streamId) const
    {
        return m_remoteStreamQos.value(streamId);
    }
    int remoteStreamQuality(const QString &streamId) const
    {
        return m_remoteStreamQuality.value(streamId);
    }

    // Polls the machine's output every 2 s while it runs.
    void startVolumeMonitor();
    void stopVolumeMonitor();

protected:
    using QObject::QObject;

    // Shuts this engine down and clears the statics it set.
    virtual void _uninitialize() = 0;
    // Hands a new configuration text to the running engine; true when the
    // engine must be restarted for it.
    virtual bool _updateConfig(const QString &config) = 0;
    virtual QHash<QString, QString> _getCameraDevices() = 0;
    virtual QHash<QString, QString> _getMicDevices() = 0;
    virtual QHash<QString, QString> _getAudioPlayerDevices() = 0;
    virtual QString _getStreamPublishUrl(const QString &userId, StreamType type) = 0;
    virtual QString _getPublishUrlByPlayMode(const QString &url, StreamPlayMode mode) = 0;
    virtual std::unique_ptr<PlayerAdapter> _createPlayerAdapter() = 0;
    virtual CaptureAdapter *_createCameraCaptureAdapter() = 0;
    virtual CaptureAdapter *_createScreenCaptureAdapter() = 0;
    virtual void _setAudioVolume(int volume) = 0;
    virtual bool _supportScreenCapture() = 0;
    virtual bool _supportCaptureParametersDynamicAdjust(CaptureParameter parameter) = 0;
    virtual bool _supportAdaptiveCaptureResolution() = 0;
    virtual void _refreshDevices() = 0;
    virtual QStringList _getStreamPlayUrls() { return {}; }
    virtual bool _supportAudioVolumeIndication() = 0;
    virtual void _enableAudioVolumeIndication(bool enable) = 0;
    virtual bool _startServerRecording() { return false; }
    virtual bool _stopServerRecording() { return false; }
    virtual bool _useSystemVolume() { return false; }
    virtual int _getSystemVolume() { return -1; }
    virtual void _setSystemVolume(int) {}
    virtual void _setFixedCaptureResolution(int, int) {}
    virtual bool _supportQosItem(const QString &item) { return m_qosItems.contains(item); }
    virtual bool _reportsCameraReady() { return false; }
    virtual bool _supportTestItem(const QString &item) { return m_testItems.contains(item); }
    virtual void
    _testInputDevices(const QString &microphoneId, const QString &cameraId, QFrame *preview)
            = 0;
    virtual void _testSpeaker(const QString &speakerId, const QString &audioFile) = 0;
    virtual bool _supportSpeakerPlayTest() { return false; }
    virtual int _getCaptureVolume() = 0;
    virtual QString _getCurrentSpeaker() = 0;
    virtual bool _setCurrentSpeaker(const QString &id) = 0;
    virtual bool _setCurrentSpeakerByName(const QString &) { return true; }
    virtual void _stopDeviceTest() {}
    virtual bool _startEchoTest(bool) { return false; }
    virtual bool _keepsCameraOnDeviceChange() { return true; }
    virtual bool _syncSpeakerVolumeWithSystem() { return false; }
    virtual bool _isSpeakerMuted() { return false; }
    virtual void _setSpeakerMute(bool) {}
    virtual bool _isMicrophoneMuted() { return false; }
    virtual void _setMicrophoneMute(bool) {}
    virtual bool _isApplicationMuted() { return false; }
    virtual void _setApplicationMute(bool) {}
    virtual int _getStreamRefUpFps(const QString &streamId) = 0;
    virtual void _notifyOpenCameraFailed() { m_cameraOpenFailed = true; }
    virtual bool _supportDynamicCameraChanged() { return false; }
    virtual bool _mixStream(const MixStreamConfig &) { return false; }
    virtual void _enableMirror(bool, int) {}
    // Mirrors as the class settings "videomirrormode" and "mirroring_status" say.
    virtual void _applyMirrorSetting();
    // The class's mirror setting as analytics events, sent as a join starts:
    // what the teacher's own picture and what the students' pictures show.
    static void reportMirrorSetting();
    virtual void _sendMessage(const QString &) {}
    virtual int _getVideoRotation() { return m_videoRotation; }
    virtual void _setVideoRotation(const VideoRotation &) {}
    virtual int _getLocalVideoRenderMode() { return m_localVideoRenderMode; }
    virtual void _setLocalVideoRenderMode(const VideoRenderMode &) {}
    virtual void _setBeauty(bool) {}
    virtual void _login(const QString &) {}
    virtual void _logout(const QString &) {}
    virtual QString _getCurrentMicrophone() = 0;
    // Players the engine must be able to run at once.
    virtual int _getMaxPlayerCount() = 0;

    // The last grade of the published stream, with its round-trip time and
    // loss rate, as the engine's quality handler compares them.
    int m_publishQuality = 1;
    int m_publishRttMs = 0;
    int m_publishLossRate = 0;
    // Stream id to its last quality record (JSON).
    QMap<QString, QString> m_upStreamQos;
    QMap<QString, QString> m_downStreamQos;
    // What the publishers of remote streams report of them over the class
    // channel: stream id to its quality record (JSON) and to its grade.
    QHash<QString, QString> m_remoteStreamQos;
    QMap<QString, int> m_remoteStreamQuality;
    QStringList m_qosItems;
    QStringList m_testItems;
    bool m_cameraOpenFailed = false;
    QTimer *m_volumeMonitor = nullptr;
    int m_videoRotation = VideoRotation_None;
    int m_localVideoRenderMode = VideoRenderMode_Fill;

private:
    // Re-configures the running engine when a class room is joined again.
    friend class StreamContextManager;
};
