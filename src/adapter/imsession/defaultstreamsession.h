#pragma once

#include "streamcontrolmessages.h"
#include "streamsession.h"

#include <functional>

/*
 * The stream session that sends: each operation builds one stream-control
 * message and hands it to the in-class session. Nothing is done while the
 * in-class session is closed or in an experience lesson; otherwise the
 * shared memo is kept up to date and the text goes out only while sending is
 * enabled, so that what was remembered is announced when it is switched on.
 * The engine sessions derive from it. GUI thread only.
 */
class DefaultStreamSession : public StreamSession
{
    Q_OBJECT

public:
    // Seconds since the epoch; tests give their own.
    using Clock = std::function<qint64()>;

    DefaultStreamSession();

    void setClock(Clock clock) { m_clock = std::move(clock); }

    void close() override;
    void enterStreamRoom(const QString &roomId) override;
    void leaveStreamRoom(const QString &roomId) override;
    void addStream(const QString &streamUrl, StreamType type, StreamPlayMode mode) override;
    void addLargeClassStream(const QString &streamUrl,
                             const QString &screenStreamUrl,
                             const QString &teacherStreamUrl,
                             int teacherstreamfillmode,
                             const QString &h5MixStreamUrl) override;
    void repushStream(const QString &streamUrl) override;
    void removeStream(const QString &streamUrl) override;
    void changeStream(const QString &streamUrl, StreamType type, StreamPlayMode mode) override;
    void addPlayerStream(const QString &streamUrl,
                         StreamType type,
                         StreamPlayMode mode,
                         const QString &actorId,
                         const QString &actorName,
                         const QString &actorType) override;
    void changePlayerStream(const QString &streamUrl,
                            StreamType type,
                            StreamPlayMode mode,
                            const QString &actorId,
                            const QString &actorName,
                            const QString &actorType,
                            bool addIfMissing) override;
    void authorizeStream(const QString &actorId,
                         StreamType type,
                         bool prompt,
                         const QString &targetUserId) override;
    void updateStreamDeviceStatus(const QString &streamUrl,
                                  StreamType type,
                                  StreamDeviceStatus status) override;
    void updatePlayerStreamDeviceStatus(const QString &actorId,
                                        const QString &streamUrl,
                                        StreamType type,
                                        StreamDeviceStatus status) override;
    void requestStreamGeometry(const QString &actorId,
                               StreamType type,
                               const QString &streamUrl,
                               const QString &targetUserId) override;
    // At most one report per 30 s window.
    void updateStreamQuality(const QString &streamUrl,
                             StreamQuality quality,
                             const QString &qos) override;
    void muteRemoteAudio(const QString &userId, bool muted, bool forAll) override;
    void muteRemoteVideo(const QString &userId, bool muted) override;
    void sendVolumeIndication(const QString &actorId,
                              int volumeIndication,
                              const QString &targetUserId) override;
    bool isSendEnabled() const override;
    void sendVideoAspectRatio(const QString &streamId, int width, int height) override;
    void enableTalk(bool enabled, const QString &targetUserId) override;
    void rejectTalk(const QString &reason) override;
    void pingStreamTalker(const QString &actorId) override;
    void streamTalkerAck(const QString &actorId, bool talking) override;
    void notifyChangeStreamService(const QString &serviceName,
                                   const QString &targetUserId) override;
    void notifyChangeStreamServiceAck(const QString &serviceName,
                                      const QString &targetUserId) override;
    void sendDeviceCheckCommand(const QString &command, const QString &targetUserId) override;
    void sendInteractiveCommand(const QString &cmd,
                                const QString &id,
                                const QString &content,
                                int time,
                                int begin) override;
    void bVideoMirror(bool bmirror) override;
    void removeStreamSessionMemoment(const QString &streamUrl) override;
    void sendScreenshareCommand(const QString &cmd, const QString &param) override;

private:
    // The in-class session is open and the class is no experience lesson.
    static bool canOperate();
    StreamControlMessages::Publisher ownPublisher() const;
    // The three paths; each sends only while sending is enabled.
    void sendPlain(const QString &text, const QString &target);
    void sendByPass(const QString &text, const QString &target);
    void sendLowQuality(const QString &subType, const QString &text, const QString &target);
    void announceStream(const QString &streamUrl, const QString &text, const char *logPrefix);
    void sendDeviceStatus(const QString &streamUrl, int type, int status, const QString &text);
    void sendQualityReport(const QString &text);

    int m_qualityReportCount = 0;
    qint64 m_qualityWindowStart = 0;
    Clock m_clock;
};
