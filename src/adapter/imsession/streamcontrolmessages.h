#pragma once

#include <QString>

/*
 * The wire form of every stream-control message: flat JSON objects, "api"
 * first, members in the order peers expect. Enumerations go as decimal
 * numbers (in a string member as digits), flags as 0 and 1. Every text value
 * is escaped for a JSON string, and a raw value (a quality record, a device
 * check command) goes in as it stands only when it is a JSON value itself,
 * so whatever the values, each text stays one valid JSON object.
 */
namespace StreamControlMessages {

// Who announces a stream: the own identity, or a relayed participant's.
struct Publisher
{
    QString appId;
    QString roomId;
    QString actorId;
    QString actorType;
    QString actorName;
};

// "addStream", own-stream form: twelve members.
QString addStream(const Publisher &publisher,
                  const QString &streamUrl,
                  int streamType,
                  int playMode,
                  const QString &streamService,
                  bool newScreenShare);
// "addStream", large-class form: fourteen members; type 7, play mode 1.
QString addLargeClassStream(const Publisher &publisher,
                            const QString &streamUrl,
                            const QString &screenStreamUrl,
                            const QString &teacherStreamUrl,
                            const QString &h5MixStreamUrl,
                            int teacherstreamfillmode);
// "addStream", player-stream form: ten members.
QString
addPlayerStream(const Publisher &publisher, const QString &streamUrl, int streamType, int playMode);
QString removeStream(const QString &streamUrl);
QString changeStream(const QString &streamUrl, int streamType, int playMode);
QString repushStream(const QString &streamUrl);
QString updateStreamDeviceStatus(const Publisher &publisher,
                                 const QString &streamUrl,
                                 int streamType,
                                 int status);
QString updateStreamQuality(const QString &streamUrl, int quality, const QString &qos);
// The short "muteVideo" of the state sent to one member: always "muted" 1.
QString syncStateMuteVideo(const QString &actorId);
QString requestStreamGeometry(const QString &actorId,
                              int streamType,
                              const QString &streamUrl,
                              const QString &from);
QString authorizeStream(const QString &actorId, int streamType, bool prompt, int fillMode);
QString volumeIndication(const QString &actorId, int volume);
QString videoAspectRatio(const QString &streamId, int width, int height);
QString enableTalk(bool enabled);
QString rejectTalk(const QString &reason, const QString &actorId, const QString &actorName);
QString pingStreamTalker(const QString &actorId);
QString streamTalkerAck(const QString &actorId, bool talking);
QString notifyChangeStreamService(const QString &serviceName, const QString &fromActorId);
QString notifyChangeStreamServiceAck(const QString &serviceName, const QString &fromActorId);
QString checkDevices(const QString &command, const QString &actorId, const QString &actorType);
QString bmirror(bool mirror);
// A ZEGO stream the sender publishes in the engine's room, or stopped.
QString zegoPublishStream(const QString &channelId, const QString &streamId);
QString zegoStopPublishStream(const QString &channelId, const QString &streamId);
// A share command of the teacher's share tools; actorId names its sender.
QString screenshare(const QString &cmd, const QString &param, const QString &actorId);
// "onlineRead" with its command object.
QString
onlineRead(const QString &cmd, const QString &id, const QString &content, int time, int begin);

// A remembered text re-announced to a member who asked for a reset: one
// last top-level member "for": "reset". A text that is no JSON object is
// returned as it is.
QString withResetMark(const QString &text);

} // namespace StreamControlMessages
