#pragma once

#include "adapter/streamcontext.h"

#include <zegoavdefines.h>

#include <QPointer>
#include <QString>

#include <array>
#include <memory>

class CaptureAdapter;
class PlayerAdapter;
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

public slots:
    // The kit's own start result, arrived after InitSDK: 0 opens the in-band
    // message channel, anything else is a fatal stream error.
    void onSdkInited(int ret);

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
    void reportMirrorSetting();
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
};
