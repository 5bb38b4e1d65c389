#pragma once

#include "adapter/streamcontext.h"

#include <zegoavdefines.h>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <memory>

class CaptureAdapter;
class MediaConnectStateHolder;
class PlayerAdapter;
class ZegoCaptureAdapter;
class ZegoCallback;
class ZegoExternalCaptureFactory;
class ZegoPlayerAdapterInner;
class ZegoSignalObject;
class ZegoStreamSession;

/*
 * The engine on ZEGO's real-time media kit.
 *
 * The definition is split by area, one source file each, all one class:
 *   zegostreamcontext.cpp          start-up, configuration, shut-down, mirror,
 *                                  the in-band message channel switch
 *   zegostreamcontext_room.cpp     channel login, publishing and playing,
 *                                  quality, volume indication, side information
 *   zegostreamcontext_mix.cpp      stream mixing
 *   zegostreamcontext_devices.cpp  devices, volumes, mutes and device tests
 *
 * GUI thread only. The kit calls back on threads of its own into the
 * ZegoCallback this object owns; its signal object's events reach the slots
 * here queued.
 */
class ZegoStreamContext : public StreamContext
{
    Q_OBJECT

public:
    // Entries of the kit's player table, one per play channel.
    static constexpr int playerTableSize = 50;

    // Starts the engine from its configuration JSON ("appId", "appSignature",
    // "businessType", "forLargeClass", "streamServerUrl", "needRtmpPlayer");
    // the outcome arrives as signal_initializeSuccessed() or
    // signal_initializeFailed(). The text carries a credential: never log it.
    // While an engine runs, only the mirror setting is applied again.
    static void initialize(const QString &config);

    // The running ZEGO engine's video source of the auxiliary publish
    // channel; null when the current engine is no ZEGO engine.
    static ZegoExternalCaptureFactory *getExternalCaptureFactory();

    // The kit's quality records as the engine-neutral grade.
    static StreamQuality mapPublishQuality(const ZEGO::AV::PublishQuality &quality);
    static StreamQuality mapPlayQuality(const ZEGO::AV::PlayQuality &quality);

    ~ZegoStreamContext() override;

    // Forgets the per-login state and the configuration, so that the next
    // _updateConfig reports a change.
    void reset();

    // The kit's side-information channel that carries in-band messages; only
    // outside large classes.
    void startSdkMsgChannel();
    void stopSdkMsgChannel();

    // ---- Shared base state: start-up, login state and configuration, for
    // every part of the engine ----
    ZegoCallback *kitCallback() const { return m_callback.get(); }
    ZegoSignalObject *kitEvents() const;
    uint32_t appId() const { return m_appId; }
    int businessType() const { return m_businessType; }
    bool isForLargeClass() const { return m_forLargeClass; }
    QString streamServerUrl() const { return m_streamServerUrl; }
    bool isJoining() const { return m_joining; }
    bool isJoined() const { return m_joined; }
    bool isInRoom() const { return m_inRoom; }
    QString roomId() const { return m_roomId; }
    // The application's mode (1 one-to-one, 3 large class ...); 0 without an
    // application context.
    static int appMode();
    static bool isLargeClassAppMode() { return appMode() == 3; }
    // The current engine when it is a ZEGO engine, else null.
    static ZegoStreamContext *current();
    // The engine's stream session, when it is a ZEGO session.
    static ZegoStreamSession *zegoSession();

    // ---- What the capture and player adapters ask of their engine ----
    // Forgets the camera or screen adapter; the adapter calls it as it goes,
    // so that the next request makes a new one.
    void releaseCapture(ZegoCaptureAdapter *adapter);
    // The lowest free play channel as a new player of the table; null when
    // all are taken.
    ZegoPlayerAdapterInner *createRealPlayerAdapter();
    // Frees a play channel; the player of that channel calls it as it goes.
    void releasePlayer(int index);
    // Stops the player of a shared screen's sound when it plays streamId.
    void stopPlayAudioStream(const QString &streamId);

public slots:
    // The kit's own start result, arrived after InitSDK: 0 opens the in-band
    // message channel, anything else is a fatal stream error.
    void onSdkInited(int ret);

public:
    // Shuts the engine down; does nothing while it is not up.
    void _uninitialize() override;
    // True when the configuration names another application, sign, business
    // type or class size, for which the engine must be recreated; else takes
    // the new stream server address and applies the mirror setting again.
    bool _updateConfig(const QString &config) override;

protected:
    // ---- Start-up and configuration ----
    void _enableMirror(bool enable, int mirrorStatus) override;
    int _getMaxPlayerCount() override { return 100; }
    bool _supportCaptureParametersDynamicAdjust(CaptureParameter parameter) override
    {
        return parameter != CaptureParameter_NotWhileCapturing;
    }

    // ---- Shared base state ----
    uint32_t m_appId = UINT32_MAX;
    int m_businessType = -1;
    QString m_appSignature;
    bool m_forLargeClass = false;
    QString m_streamServerUrl;
    std::unique_ptr<ZegoExternalCaptureFactory> m_captureFactory;
    std::unique_ptr<ZegoCallback> m_callback;
    // Not owned: an inner player leaves its entry when it goes.
    std::array<ZegoPlayerAdapterInner *, playerTableSize> m_players{};
    QPointer<CaptureAdapter> m_cameraAdapter;
    QPointer<CaptureAdapter> m_screenAdapter;
    // Plays the sound of others' screen shares ("audio_" streams).
    std::unique_ptr<PlayerAdapter> m_audioPlayer;
    bool m_joining = false;
    bool m_joined = false;
    bool m_inRoom = false;
    QString m_roomId;
    // Id of the running volume-indication timer, -1 while none runs.
    int m_volumeTimer = -1;
    QString m_currentSpeakerId;
    QString m_speakerTestStreamId;
    bool m_msgChannelStarted = false;

private:
    ZegoStreamContext();

    struct Config;
    static Config parseConfig(const QString &config);
    void registerCallbacks();
    // The null registrations of shut-down, the capture factory's included.
    void unregisterFromKit();
    // The kit calls of start-up up to InitSDK; false when the kit refused.
    bool startKit();
    void createStreamSession();
    void configureStartedKit();
    void stopAndDeletePlayers();

    // ---- Parts defined in the other source files. Each area connects the
    // kit's events and the stream session's signals to its own slots ----
    void connectRoomEvents(ZegoSignalObject *events);
    void connectDeviceEvents(ZegoSignalObject *events);
    void connectSessionToRoom(ZegoStreamSession *session);

protected slots:
    // An in-band text arrived while the message channel is open.
    void onRecvMessageFromSdk(const QString &message);

protected:
    // ---- Primitives of the other areas (see the file list above) ----
    QHash<QString, QString> _getCameraDevices() override;
    QHash<QString, QString> _getMicDevices() override;
    QHash<QString, QString> _getAudioPlayerDevices() override;
    QString _getStreamPublishUrl(const QString &userId, StreamType type) override;
    QString _getPublishUrlByPlayMode(const QString &url, StreamPlayMode mode) override;
    std::unique_ptr<PlayerAdapter> _createPlayerAdapter() override;
    CaptureAdapter *_createCameraCaptureAdapter() override;
    CaptureAdapter *_createScreenCaptureAdapter() override;
    void _setAudioVolume(int volume) override;
    bool _supportScreenCapture() override;
    bool _supportAdaptiveCaptureResolution() override;
    void _refreshDevices() override;
    bool _supportAudioVolumeIndication() override;
    void _enableAudioVolumeIndication(bool enable) override;
    void _testInputDevices(const QString &microphoneId,
                           const QString &cameraId,
                           QFrame *preview) override;
    void _testSpeaker(const QString &speakerId, const QString &audioFile) override;
    int _getCaptureVolume() override;
    QString _getCurrentSpeaker() override;
    bool _setCurrentSpeaker(const QString &id) override;
    int _getStreamRefUpFps(const QString &streamId) override;
    QString _getCurrentMicrophone() override;

    // ---- Devices, volumes, mutes and device tests
    // (zegostreamcontext_devices.cpp) ----
public:
    // The kit's default device of that kind; empty when there is none.
    QString getDefaultAudioDeviceId(ZEGO::AV::AudioDeviceType type);
    // Makes the default output the current speaker, at channel login.
    void initDefaultSpeaker();
    // A capture adapter's microphone changed: reports the mute of the
    // microphone now in use.
    void notifyCurrentMicDeviceChanged();

public slots:
    // The kit's device events; acted on only while the channel is joined.
    // deviceType: 0 microphone, 1 speaker, 2 camera.
    void onDeviceChanged(int deviceType, const QString &deviceId, ZEGO::AV::DeviceState state);
    void onDeviceVolumeChanged(ZEGO::AV::AudioDeviceType deviceType,
                               const QString &deviceId,
                               ZEGO::AV::VolumeType volumeType,
                               uint volume,
                               bool muted);
    // Reported whatever the channel state.
    void onDeviceError(const QString &deviceName, int errorCode);

protected:
    bool _setCurrentSpeakerByName(const QString &name) override;
    bool _useSystemVolume() override { return true; }
    bool _syncSpeakerVolumeWithSystem() override { return true; }
    int _getSystemVolume() override;
    void _setSystemVolume(int volume) override;
    bool _isSpeakerMuted() override;
    void _setSpeakerMute(bool mute) override;
    bool _isApplicationMuted() override;
    void _setApplicationMute(bool mute) override;
    bool _isMicrophoneMuted() override;
    void _setMicrophoneMute(bool mute) override;
    void _setFixedCaptureResolution(int width, int height) override;
    bool _startEchoTest(bool enabled) override;
    void _stopDeviceTest() override;

private:
    // Applies the current speaker to the kit, asks for its volume events and
    // reports its two mutes; false when the kit refused the device.
    bool setupCurrentSpeakerDevice();
    // Makes id the current speaker and applies it; a speaker the kit refused
    // leaves the previous one current.
    bool switchSpeaker(const QString &id);
    // The camera adapter's microphone, else the screen adapter's.
    QString publishingMicrophone() const;
    void stopSpeakerTestStream();

    // Reports connection losses and device errors; made by the first of
    // them.
    QSharedPointer<MediaConnectStateHolder> m_connectStateHolder;

    // ---- Room: channel login, publishing and playing, quality, sound
    // levels, in-band messages, view settings and stream mixing
    // (zegostreamcontext_room.cpp, zegostreamcontext_mix.cpp) ----
public:
    // A kit sound level (0-100) as a seat's level.
    static StreamVolumeLevel sampleVolumeIndication(float level);

    void loginChannel(const QString &channelId);
    void logoutChannel();
    // Scales the sound-level period (tests).
    void setTimeScale(double scale) { m_roomTimeScale = scale; }

public slots:
    void onEnterRoom(const QString &roomId);
    void onLeftRoom(const QString &roomId);
    void onLoginChannel(const QString &channelId, int errorCode);
    // The kit's answer to a logout.
    void onLogoutChannel();
    void onPublishStateUpdated(const QString &streamId, int state, int index);
    void onPlayStateUpdated(const QString &channelId, const QString &streamId, int state);
    void playStream(const QString &channelId, const QString &streamId);
    void stopPlayStream(const QString &channelId, const QString &streamId);
    void userJoined(const QString &userId);
    void onPublishQualityUpdated(
            const QString &streamId, StreamQuality quality, int index, int rtt, int lostrate);
    void onPublishQosUpdated(const QString &streamUrl, const QString &qosJson, int index);
    void onPlayQosUpdated(const QString &streamUrl, const QString &qosJson);
    void onDisconnect();
    void onReconnect();
    void onRecvMediaSideInfo(const QString &streamId, const QString &message);
    void onVideoAvailable(const QString &streamId, bool isAvail);
    // A render snapshot has no receiver and is dropped here; a preview
    // snapshot goes on as signal_snapshot, whose receivers own the image.
    void slot_renderSnapshot(QImage *pQimage, int idx);
    void slot_reviewSnapshot(QImage *pQimage, int idx);
    void onMixStreamResult(int code, const QStringList &streams);

protected:
    void _login(const QString &roomId) override;
    void _logout(const QString &roomId) override;
    QStringList _getStreamPlayUrls() override;
    bool _supportSpeakerPlayTest() override;
    void _sendMessage(const QString &text) override;
    void _setVideoRotation(const VideoRotation &rotation) override;
    void _setLocalVideoRenderMode(const VideoRenderMode &mode) override;
    bool _mixStream(const MixStreamConfig &config) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Keeps the engine's camera or screen adapter, wired to the session's
    // send switch and the kit's publish results.
    CaptureAdapter *keepCaptureAdapter(QPointer<CaptureAdapter> &kept, ZegoCaptureAdapter *made);
    // Leaves the channel as far as the class sees it: joined cleared, the
    // room id taken, signal_leftStreamRoom.
    void finishLogout();
    void emitEnteredStreamRoom(const QString &roomId);
    ZegoPlayerAdapterInner *tablePlayerOf(const QString &streamId) const;
    void sampleVolumes();

    // Logouts the kit accepted and has not answered yet: their answers end
    // nothing, the logout already left the room.
    int m_unansweredLogouts = 0;
    double m_roomTimeScale = 1.0;

    // Publishing stream and text of each side-information message on its way
    // through the hub to onRecvMessageFromSdk, oldest first.
    QList<QPair<QString, QString>> m_sideInfoOrigins;

    // The test seam: the engine's tests set and read its inside through this
    // peer, which only the tests define.
    friend class ZegoStreamContextTestPeer;
};
