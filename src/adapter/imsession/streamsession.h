#pragma once

#include "adapter/streamcontext.h"

#include <QObject>
#include <QString>

class Json;
struct StreamSessionMemoment;

/*
 * The stream signalling of the current media engine: the small flat JSON
 * messages with which a client tells the class which streams it publishes and
 * learns which streams the others publish. The base interprets what arrives,
 * keeps the shared memo up to date and announces the own streams again; the
 * sending operations belong to DefaultStreamSession.
 *
 * One session per running engine, kept in StreamContext::streamSession; the
 * in-class session hands it every received message and the membership
 * events. All sessions share one memo, s_shareSessionMemoment, so what was
 * remembered survives a change of engine. GUI thread only.
 */
class StreamSession : public QObject
{
    Q_OBJECT

public:
    StreamSession();
    ~StreamSession() override;

    // The memo every stream session shares; made at start-up, freed by
    // DestroyStreamSessionMemoment() and never made again.
    static StreamSessionMemoment *s_shareSessionMemoment;
    static void DestroyStreamSessionMemoment();

    // Whether the sender may steer this client's devices: the class's teacher
    // or an assistant. The listeners of the mute signals decide; the session
    // only tells.
    static bool isClassAuthority(const QString &senderId);
    // A grant, talk switch or ping that names a sender without that right.
    static bool isForeignCoHostCommand(const QString &api, Json &reader);

    // The in-class session's default target (ImSession::getDestination).
    QString getDestination() const;
    // Whether the memo holds streamUrl as an own stream; false without memo.
    bool existsOutStream(const QString &streamUrl) const;
    // The stream room the engine is in; empty outside one.
    QString streamRoomId() const { return m_roomId; }

    // Sending (DefaultStreamSession).
    virtual void close() = 0;
    virtual void enterStreamRoom(const QString &roomId) = 0;
    virtual void leaveStreamRoom(const QString &roomId) = 0;
    virtual void addStream(const QString &streamUrl, StreamType type, StreamPlayMode mode) = 0;
    virtual void addLargeClassStream(const QString &streamUrl,
                                     const QString &screenStreamUrl,
                                     const QString &teacherStreamUrl,
                                     int teacherstreamfillmode,
                                     const QString &h5MixStreamUrl)
            = 0;
    virtual void repushStream(const QString &streamUrl) = 0;
    virtual void removeStream(const QString &streamUrl) = 0;
    virtual void changeStream(const QString &streamUrl, StreamType type, StreamPlayMode mode) = 0;
    virtual void addPlayerStream(const QString &streamUrl,
                                 StreamType type,
                                 StreamPlayMode mode,
                                 const QString &actorId,
                                 const QString &actorName,
                                 const QString &actorType)
            = 0;
    virtual void changePlayerStream(const QString &streamUrl,
                                    StreamType type,
                                    StreamPlayMode mode,
                                    const QString &actorId,
                                    const QString &actorName,
                                    const QString &actorType,
                                    bool addIfMissing)
            = 0;
    virtual void authorizeStream(const QString &actorId,
                                 StreamType type,
                                 bool prompt,
                                 const QString &targetUserId)
            = 0;
    virtual void
    updateStreamDeviceStatus(const QString &streamUrl, StreamType type, StreamDeviceStatus status)
            = 0;
    virtual void updatePlayerStreamDeviceStatus(const QString &actorId,
                                                const QString &streamUrl,
                                                StreamType type,
                                                StreamDeviceStatus status)
            = 0;
    virtual void requestStreamGeometry(const QString &actorId,
                                       StreamType type,
                                       const QString &streamUrl,
                                       const QString &targetUserId)
            = 0;
    virtual void
    updateStreamQuality(const QString &streamUrl, StreamQuality quality, const QString &qos)
            = 0;
    virtual void muteRemoteAudio(const QString &userId, bool muted, bool forAll) = 0;
    virtual void muteRemoteVideo(const QString &userId, bool muted) = 0;
    virtual void
    sendVolumeIndication(const QString &actorId, int volumeIndication, const QString &targetUserId)
            = 0;
    virtual bool isSendEnabled() const;
    virtual void sendVideoAspectRatio(const QString &streamId, int width, int height) = 0;
    virtual void enableTalk(bool enabled, const QString &targetUserId) = 0;
    virtual void rejectTalk(const QString &reason) = 0;
    virtual void pingStreamTalker(const QString &actorId) = 0;
    virtual void streamTalkerAck(const QString &actorId, bool talking) = 0;
    virtual void notifyChangeStreamService(const QString &serviceName, const QString &targetUserId)
            = 0;
    virtual void notifyChangeStreamServiceAck(const QString &serviceName,
                                              const QString &targetUserId)
            = 0;
    virtual void sendDeviceCheckCommand(const QString &command, const QString &targetUserId) = 0;
    virtual void sendInteractiveCommand(
            const QString &cmd, const QString &id, const QString &content, int time, int begin)
            = 0;
    virtual void bVideoMirror(bool bmirror) = 0;
    virtual void removeStreamSessionMemoment(const QString &streamUrl) = 0;
    virtual void sendScreenshareCommand(const QString &cmd, const QString &param) = 0;

    // Whether received messages are interpreted at all.
    virtual void setReceiveEnabled(bool enabled);

    // Membership, from the in-class session. A teacher joining lifts the
    // mutes others imposed; a member leaving takes its streams out of the memo.
    virtual void onUserJoined(const QString &userId, const QString &actorType);
    virtual void onUserLeft(const QString &userId);
    // Withdraws (false) or re-announces (true) the own streams, on a change.
    virtual void onEnableSend(bool enable);
    // Re-announces the own streams and the state to one member; reset marks
    // each text with "for": "reset".
    virtual void sendCachedStreamInfo(const QString &userId, bool reset);
    // Device statuses and this client's mute of the member's camera.
    virtual void sendSyncStateMsg(const QString &userId);
    virtual void clearCachedStreams();
    // Interprets one received in-class message; other apis are ignored.
    virtual void processReceivedMessage(const QString &message);
    virtual void processControlMessage(int kind, const QString &message);

Q_SIGNALS:
    void signal_joinRoom(QString roomId);
    void signal_leaveRoom(QString roomId);
    void signal_streamAdded(QString streamInfo);
    void signal_streamResumed(QString streamInfo);
    void signal_streamRemoved(QString streamInfo);
    void signal_streamChanged(QString streamInfo);
    void signal_enableSendStream(bool enable);
    void signal_streamAuthorized(QString userId,
                                 StreamType streamType,
                                 bool prompt,
                                 int teacherviewfillmode);
    void signal_enableTalk(bool enabled);
    void signal_rejectTalk(QString actorId, QString actorName, QString reason);
    // Emitted by the engine contexts.
    void signal_enteredStreamRoom(QString roomId);
    void signal_leftStreamRoom(QString roomId);
    void signal_streamDeviceStatusUpdated(QString streamInfo);
    // A mute of the own microphone or camera; senderId is the message's own
    // "msg_sender" (empty when it carries none): whether to obey it is the
    // listener's decision.
    void signal_audioMuted(QString actorId, bool muted, bool mutedForAll, QString senderId);
    void signal_videoMuted(QString actorId, bool muted, QString senderId);
    void signal_streamFatalError();
    void signal_requestStreamGeometry(QString actorId,
                                      StreamType streamType,
                                      QString streamUrl,
                                      QString from);
    void signal_actorVolumeIndication(QString teacherId, int volumeIndication);
    void signal_streamTalkerAck(QString actorId, bool talking);
    void signal_pingStreamTalker(QString actorId);
    void signal_streamRepushed(QString streamId);
    void signal_notifyChangeStreamService(QString serviceName, QString fromActorId);
    void signal_notifyChangeStreamServiceAck(QString serviceName, QString fromActorId);
    void signal_deviceCheckCommand(QString command, QString actorId, QString actorType);
    void signal_floatstream(QString message);
    void signal_mirrorCommand(bool bmirror);
    // A share command of the class's teacher (others' are dropped).
    void signal_screenshareCommand(QString cmd, QString param);

protected Q_SLOTS:
    virtual void onEnteredStreamRoom(const QString &roomId);
    virtual void onLeftStreamRoom(const QString &roomId);

protected:
    // Hands a text to the in-class session's stream path, to be kept by the
    // channel until its login.
    static void sendStreamText(const QString &text, const QString &target);
    // The own identity, as the in-class session's join stored it.
    static QString ownUserId();
    static QString ownUserName();
    static QString ownUserType();
    static QString ownAppId();

    bool m_inStreamRoom = false;
    QString m_roomId;
    bool m_sendEnabled = false;
    bool m_receiveEnabled = true;

private:
    void receiveAddStream(const QString &message, Json &reader);
    void emitTestCopies(const QString &message, const QString &actorId, Json &reader);
    void receiveChangeStream(const QString &message, Json &reader);
    void receiveChangeStreamServiceNotice(const QString &message, const QString &api, Json &reader);
    void receiveMute(const QString &message, bool audio, Json &reader);
    // Whether the sender, when the message names one, is actorId itself.
    bool speaksForItself(const QString &message, const QString &actorId, Json &reader);
    void receiveStreamQuality(Json &reader);
    void receiveScreenshareCommand(const QString &message, Json &reader);
};
