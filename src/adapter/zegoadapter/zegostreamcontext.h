#pragma once

#include "adapter/streamcontext.h"

#include <zegoavdefines.h>

#include <QList>
#include <QPair>
#include <QSharedPointer>

class MediaConnectStateHolder;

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

    // ---- Room: channel login, publishing and playing, quality, sound
    // levels, in-band messages, view settings and stream mixing
    // (zegostreamcontext_room.cpp, zegostreamcontext_mix.cpp) ----
public:
    // A kit sound level (0-100) as a seat's level.
    static StreamVolumeLevel sampleVolumeIndication(float level);

    void loginChannel(const QString &channelId);
    void logoutChannel();
    // The lowest free play channel as a new player of the table; null when
    // all are taken. The player frees its channel as it goes (releasePlayer).
    ZegoPlayerAdapterInner *createRealPlayerAdapter();
    void releasePlayer(int index);
    // A camera or screen adapter of this engine goes.
    void releaseCapture(CaptureAdapter *adapter);
    // Stops the player of shared-screen sound when it plays streamId.
    void stopPlayAudioStream(const QString &streamId);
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
    QSharedPointer<MediaConnectStateHolder> m_connectStateHolder;
    friend class tst_ZegoRoom;

    // Publishing stream and text of each side-information message on its way
    // through the hub to onRecvMessageFromSdk, oldest first.
    QList<QPair<QString, QString>> m_sideInfoOrigins;
};
