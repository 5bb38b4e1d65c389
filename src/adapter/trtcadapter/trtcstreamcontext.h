#pragma once

#include "adapter/streamcontext.h"

#include <trtccloud.h>

#include <QHash>
#include <QString>

#include <memory>

class TRtcCaptureAdapter;
class TRtcCameraCaptureAdapter;
class TRtcPlayerAdapter;
class TRtcScreenCaptureAdapter;
class TRtcEngineEventHandler;
class QTimer;
class QImage;

/*
 * The engine on Tencent's TRTC kit. It owns the kit's process-wide cloud
 * object while it runs, the kit's callback object, its capture adapters and
 * the players still registered; its stream session drives the kit's room.
 * Everything runs on the GUI thread, the kit's callbacks included.
 *
 * The devices and device tests are the kit's own (its device manager);
 * the camera and the screen are published through the two capture
 * adapters, and remote users' videos are drawn by the players, which the
 * engine tells of each user's video availability.
 */
class TRtcStreamContext : public StreamContext
{
    Q_OBJECT

public:
    ~TRtcStreamContext() override;

    // Creates and starts the engine from its configuration JSON ("appId",
    // "userSig", "fps", "bitrate", "width", "height"); the outcome arrives
    // as signal_initializeSuccessed() or signal_initializeFailed(). Does
    // nothing while an engine is up. The text carries a credential: never
    // log it.
    static void initialize(const QString &config);

    // The local user's id, under which the engine enters the kit's room.
    QString getIdentifier() const;

    // The stored configuration, as the room and the camera read it.
    int appId() const { return mAppId; }
    QString userSig() const { return mUserSig; }
    int fps() const { return mFps; }
    int bitrate() const { return mBitrate; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const trtc::TRTCRenderParams &localRenderParams() const { return mLocalRenderParams; }

    // The kit's network grade (0-6) as the interface's quality.
    static StreamQuality mapQuality(int grade);

    // The step between retries of a join that waits for a leave (1000 ms);
    // tests shorten it.
    void setRetryInterval(int milliseconds) { mRetryIntervalMs = milliseconds; }

    // The kit's cloud object while the engine holds it, else null.
    trtc::ITRTCCloud *trtcEngine() const { return mTrtcEngine; }
    // A capture adapter going away: the engine forgets it.
    void releaseCapturer(CaptureAdapter *adapter);
    // Selects the adapter's camera and microphone in the kit; empty ids
    // leave the kit's choice.
    void updateCaptureDevices(TRtcCaptureAdapter *adapter);
    // The id of the kit's current speaker.
    QString getDefaultSpeakerId();
    static QString normalizeCameraId(const QString &cameraId);
    void setLocalViewRenderParams();
    void setMixSpeaker(bool mix);
    // The local camera's picture arrives later as signal_snapshot().
    void takeSnapShot();

    // The players' registry, by stream id: a player that registers starts
    // from its user's last known video availability.
    void addPlayer(TRtcPlayerAdapter *player);
    void removePlayer(TRtcPlayerAdapter *player);
    // What stands for a user's sound in volume reports: the camera capture
    // adapter for the local user (empty id), else the first player that
    // rendered the user; null when none.
    QObject *getPlayerByUID(const QString &uid) const;
    // A kit volume (0-100) as a level 0-8.
    static StreamVolumeLevel evaluateVolumeLevel(int volume);

protected:
    void _uninitialize() override;
    // Stores the new configuration for the next join; never asks for a
    // restart.
    bool _updateConfig(const QString &config) override;
    QHash<QString, QString> _getCameraDevices() override;
    QHash<QString, QString> _getMicDevices() override;
    QHash<QString, QString> _getAudioPlayerDevices() override;
    QString _getStreamPublishUrl(const QString &userId, StreamType type) override;
    QString _getPublishUrlByPlayMode(const QString &url, StreamPlayMode mode) override;
    std::unique_ptr<PlayerAdapter> _createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _setAudioVolume(int volume) override;
    bool _supportScreenCapture() override { return true; }
    bool _supportCaptureParametersDynamicAdjust(CaptureParameter parameter) override;
    bool _supportAdaptiveCaptureResolution() override { return true; }
    void _refreshDevices() override;
    bool _supportAudioVolumeIndication() override { return true; }
    void _enableAudioVolumeIndication(bool enable) override;
    void _setBeauty(bool on) override;
    void _enableMirror(bool mirror, int mirrorStatus) override;
    void _setVideoRotation(const VideoRotation &rotation) override;
    void _setFixedCaptureResolution(int width, int height) override;
    int _getSystemVolume() override;
    bool _setCurrentSpeakerByName(const QString &name) override;
    void _stopDeviceTest() override;
    bool _isSpeakerMuted() override;
    void _setSpeakerMute(bool mute) override;
    bool _isMicrophoneMuted() override;
    void _setMicrophoneMute(bool mute) override;
    bool _startServerRecording() override;
    bool _stopServerRecording() override;
    bool _useSystemVolume() override { return true; }
    void _setSystemVolume(int volume) override { _setAudioVolume(volume); }
    bool _reportsCameraReady() override { return true; }
    void _testInputDevices(const QString &microphoneId,
                           const QString &cameraId,
                           QFrame *preview) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    bool _supportSpeakerPlayTest() override { return true; }
    int _getCaptureVolume() override;
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &id) override;
    bool _keepsCameraOnDeviceChange() override { return false; }
    bool _syncSpeakerVolumeWithSystem() override { return true; }
    int _getStreamRefUpFps(const QString &) override { return 0; }
    QString _getCurrentMicrophone() override;
    int _getMaxPlayerCount() override { return requiredPlayerCount; }
    // Only the main mix (index 1); the result arrives as signal_mixStreamResult().
    bool _mixStream(const MixStreamConfig &config) override;

private slots:
    // The stream session's room requests.
    void onEnterRoom(const QString &channelId);
    void onLeftRoom(const QString &channelId);
    void enableStreamSend(bool enable);

    // The kit's events, as the event handler passes them on.
    void onLogInRoom(int result);
    void onLogOutRoom(int reason);
    void onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo);
    void onWarning(int warningCode, const QString &warningMsg);
    void onRemoteUserEnterRoom(const char *userId);
    void onRemoteUserLeaveRoom(const char *userId, int reason);
    void onUserVideoAvailable(const char *userId, bool available);
    void onUserSubStreamAvailable(const char *userId, bool available);
    void onConnectionLost();
    void onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes,
                           unsigned int userVolumesCount,
                           unsigned int totalVolume);
    void
    onDeviceChange(const char *deviceId, trtc::TXMediaDeviceType type, trtc::TRTCDeviceState state);
    void onTestMicVolume(unsigned int volume);
    void onTestSpeakerVolume(unsigned int volume);
    void onCameraDidReady();
    void onMicDidReady();
    void onAudioDeviceCaptureVolumeChanged(int volume, bool muted);
    void onAudioDevicePlayoutVolumeChanged(int volume, bool muted);
    void slot_reviewSnapshot(QImage *image, int index);
    void slot_localNetworkQuality(StreamQuality quality, int rttMs, int lossRate);
    void onMixConfigResult(int code, const QString &mixUser);

    // The deferred join's timer.
    void retryCall();

private:
    static constexpr int requiredPlayerCount = 50;

    TRtcStreamContext();

    // Starts the kit; false only when the kit gives no cloud object.
    bool initializeTRtcEngine();
    void readConfig(const QString &config);
    void applyClassPictureSettings();
    void connectSession();
    void connectEngineEvents();
    void disconnectEngineEvents();
    // Gives back what the engine holds of the kit; safe on an engine that
    // never started.
    void release();
    void reset();
    void joinChannel(const QString &channelId);
    void scheduleRetry();
    void leaveChannel();
    void enterKitRoom(const QString &channelId);
    // The kit's devices of a type, without those whose names hold one of the
    // texts.
    QHash<QString, QString>
    listDevices(trtc::TXMediaDeviceType type, const char *operation, const QStringList &leftOut);
    // The id of the first device of the type with exactly this name.
    QString findDeviceId(trtc::TXMediaDeviceType type, const QString &name);
    QString currentDeviceId(trtc::TXMediaDeviceType type, const char *typeName);
    void testCamera(const QString &cameraId, QFrame *preview);
    void testMicrophone(const QString &microphoneId);
    static int classVideoRotation();
    // A user's main or sub video became available or went.
    void onRemoteVideoAvailable(const QString &userId, bool subStream, bool available);

    trtc::ITRTCCloud *mTrtcEngine = nullptr;
    std::unique_ptr<TRtcEngineEventHandler> mEventHandler;
    trtc::ITXDeviceManagerImpl *mDeviceManager = nullptr;
    trtc::TRTCRenderParams mLocalRenderParams{trtc::TRTCVideoRotation0,
                                              trtc::TRTCVideoFillMode_Fit,
                                              trtc::TRTCVideoMirrorType_Disable};
    bool mInStreamRoom = false;
    QString pendingJoinChannelId;
    bool joinedChannel = false;
    bool joiningChannel = false;
    bool leavingChannel = false;
    int retryCallCount = 0;
    int mRetryIntervalMs = 1000;
    // Single-shot, so that repeated deferrals keep one retry pending.
    QTimer *mRetryTimer = nullptr;
    int mAppId = 0;
    // A credential: handed to the kit only, never logged.
    QString mUserSig;
    QString mCurrentChannelId;
    int mFps = 0;
    int mBitrate = 0;
    int mWidth = 0;
    int mHeight = 0;
    // The remote players by stream id; they belong to their callers, and
    // those still here at release are told the engine is gone.
    QHash<QString, TRtcPlayerAdapter *> mPlayers;
    TRtcCameraCaptureAdapter *mCameraCaptureAdapter = nullptr;
    TRtcScreenCaptureAdapter *mScreenCaptureAdapter = nullptr;
    // Remote video availability by "<user id>_0" (main) and "<user id>_1"
    // (sub).
    QHash<QString, bool> mRemoteVideoStreams;
    int mCaptureVolume = 0;
    QString mTestCameraId;
    QString mTestMicId;
    QString mTestSpeakerId;
    QString mTestAudioFile;
};
