#include "streamcontrolmessages.h"

#include "utils/json.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace StreamControlMessages {

namespace {

using ns_json::escapedText;
using ns_json::flag;
using ns_json::number;

// A value placed without quotes: as it stands when it is one JSON value,
// else as a JSON string, so that it cannot add members of its own.
QString raw(const QString &value)
{
    QJsonParseError error;
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + value.toUtf8() + ']', &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return value;
    return QLatin1Char('"') + escapedText(value) + QLatin1Char('"');
}

QStringList publisherValues(const Publisher &publisher,
                            const QString &streamUrl,
                            const QString &streamType,
                            const QString &playMode)
{
    return {escapedText(publisher.appId),
            escapedText(publisher.roomId),
            escapedText(publisher.actorId),
            escapedText(streamUrl),
            streamType,
            playMode,
            escapedText(publisher.actorType),
            escapedText(publisher.actorName)};
}

// The nine members every "addStream" form starts with.
#define ADD_STREAM_HEAD                                                                            \
    u"{\"api\":\"addStream\", \"appId\": \"%1\", \"roomId\": \"%2\", \"actorId\": \"%3\", "        \
    u"\"streamUrl\": \"%4\", \"streamType\": \"%5\", \"playMode\": \"%6\", "                       \
    u"\"actorType\": \"%7\", \"actorName\": \"%8\","

} // namespace

QString addStream(const Publisher &publisher,
                  const QString &streamUrl,
                  int streamType,
                  int playMode,
                  const QString &streamService,
                  bool newScreenShare)
{
    QStringList values
            = publisherValues(publisher, streamUrl, number(streamType), number(playMode));
    values << escapedText(streamService) << flag(newScreenShare);
    return ns_utils::fillTemplate(
            ADD_STREAM_HEAD u" \"streamService\": \"%9\",\"newScreenShare\":\"%10\", \"version\": "
                            u"1}",
            values);
}

QString addLargeClassStream(const Publisher &publisher,
                            const QString &streamUrl,
                            const QString &screenStreamUrl,
                            const QString &teacherStreamUrl,
                            const QString &h5MixStreamUrl,
                            int teacherstreamfillmode)
{
    QStringList values
            = publisherValues(publisher, streamUrl, QStringLiteral("7"), QStringLiteral("1"));
    values << escapedText(screenStreamUrl) << escapedText(teacherStreamUrl)
           << escapedText(h5MixStreamUrl) << number(teacherstreamfillmode);
    return ns_utils::fillTemplate(ADD_STREAM_HEAD u" \"screenStreamUrl\": \"%9\", "
                                                  u"\"teacherStreamUrl\": \"%10\", "
                                                  u"\"h5MixStreamUrl\": \"%11\", "
                                                  u"\"teacherstreamfillmode\": \"%12\", "
                                                  u"\"version\": 1}",
                                  values);
}

QString
addPlayerStream(const Publisher &publisher, const QString &streamUrl, int streamType, int playMode)
{
    return ns_utils::fillTemplate(
            ADD_STREAM_HEAD u" \"version\": 1}",
            publisherValues(publisher, streamUrl, number(streamType), number(playMode)));
}

#undef ADD_STREAM_HEAD

QString removeStream(const QString &streamUrl)
{
    return ns_utils::fillTemplate(u"{\"api\":\"removeStream\", \"streamUrl\": \"%1\"}",
                                  {escapedText(streamUrl)});
}

QString changeStream(const QString &streamUrl, int streamType, int playMode)
{
    return ns_utils::fillTemplate(u"{\"api\":\"changeStream\", \"streamUrl\": \"%1\", "
                                  u"\"streamType\": \"%2\", \"playMode\": \"%3\"}",
                                  {escapedText(streamUrl), number(streamType), number(playMode)});
}

QString repushStream(const QString &streamUrl)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"repushStream\", \"streamUrl\": \"%1\", \"version\": 1}",
            {escapedText(streamUrl)});
}

QString updateStreamDeviceStatus(const Publisher &publisher,
                                 const QString &streamUrl,
                                 int streamType,
                                 int status)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"updateStreamDeviceStatus\", \"appId\": \"%1\", \"roomId\": \"%2\", "
            u"\"actorId\": \"%3\", \"streamUrl\": \"%4\", \"streamType\": \"%5\", "
            u"\"status\": \"%6\", \"version\": 1}",
            {escapedText(publisher.appId),
             escapedText(publisher.roomId),
             escapedText(publisher.actorId),
             escapedText(streamUrl),
             number(streamType),
             number(status)});
}

QString updateStreamQuality(const QString &streamUrl, int quality, const QString &qos)
{
    return ns_utils::fillTemplate(u"{\"api\":\"updateStreamQuality\", \"streamUrl\": \"%1\", "
                                  u"\"quality\": \"%2\", \"qos\": %3, \"version\": 1}",
                                  {escapedText(streamUrl), number(quality), raw(qos)});
}

QString syncStateMuteVideo(const QString &actorId)
{
    // Peers written against the bare number read either form.
    const QString id = isAllDigits(actorId)
                               ? actorId
                               : QLatin1Char('"') + escapedText(actorId) + QLatin1Char('"');
    return ns_utils::fillTemplate(
            u"{\"api\":\"muteVideo\", \"actorId\": %1, \"muted\": %2, \"version\": \"1.0\"}",
            {id, QStringLiteral("1")});
}

QString requestStreamGeometry(const QString &actorId,
                              int streamType,
                              const QString &streamUrl,
                              const QString &from)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"requestStreamGeometry\", \"actorId\": \"%1\", \"streamType\": %2, "
            u"\"streamUrl\": \"%3\", \"from\": \"%4\", \"version\": \"1.0\"}",
            {escapedText(actorId), number(streamType), escapedText(streamUrl), escapedText(from)});
}

QString authorizeStream(const QString &actorId, int streamType, bool prompt, int fillMode)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"authorizeStream\", \"actorId\": \"%1\", \"streamType\": %2, "
            u"\"prompt\": %3, \"teacherstreamfillmode\": %4, \"version\": \"1.0\"}",
            {escapedText(actorId), number(streamType), flag(prompt), number(fillMode)});
}

QString volumeIndication(const QString &actorId, int volume)
{
    return ns_utils::fillTemplate(u"{\"api\":\"volumeIndication\", \"actorId\": \"%1\", "
                                  u"\"volume\": %2, \"version\": \"1.0\"}",
                                  {escapedText(actorId), number(volume)});
}

QString videoAspectRatio(const QString &streamId, int width, int height)
{
    return ns_utils::fillTemplate(u"{\"api\":\"videoApsectRatio\", \"streamId\": \"%1\", "
                                  u"\"width\": %2, \"height\": %3, \"version\": \"1.0\"}",
                                  {escapedText(streamId), number(width), number(height)});
}

QString enableTalk(bool enabled)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"enableTalk\", \"enabled\": %1, \"version\": \"1.0\"}", {flag(enabled)});
}

QString rejectTalk(const QString &reason, const QString &actorId, const QString &actorName)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"rejectTalk\", \"reason\": \"%1\", "
            u"\"actorId\": \"%2\", \"actorName\": \"%3\", "
            u"\"version\": \"1.0\"}",
            {escapedText(reason), escapedText(actorId), escapedText(actorName)});
}

QString pingStreamTalker(const QString &actorId)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"pingStreamTalker\", \"actorId\": \"%1\", \"version\": \"1.0\"}",
            {escapedText(actorId)});
}

QString streamTalkerAck(const QString &actorId, bool talking)
{
    return ns_utils::fillTemplate(u"{\"api\":\"streamTalkerAck\", \"actorId\": \"%1\", "
                                  u"\"talking\": %2, \"version\": \"1.0\"}",
                                  {escapedText(actorId), flag(talking)});
}

QString notifyChangeStreamService(const QString &serviceName, const QString &fromActorId)
{
    return ns_utils::fillTemplate(u"{\"api\":\"notifyChangeStreamService\", "
                                  u"\"serviceName\": \"%1\", \"fromActorId\": \"%2\", "
                                  u"\"version\": \"1.0\"}",
                                  {escapedText(serviceName), escapedText(fromActorId)});
}

QString notifyChangeStreamServiceAck(const QString &serviceName, const QString &fromActorId)
{
    return ns_utils::fillTemplate(u"{\"api\":\"notifyChangeStreamServiceAck\", "
                                  u"\"serviceName\": \"%1\", \"fromActorId\": \"%2\", "
                                  u"\"version\": \"1.0\"}",
                                  {escapedText(serviceName), escapedText(fromActorId)});
}

QString checkDevices(const QString &command, const QString &actorId, const QString &actorType)
{
    return ns_utils::fillTemplate(u"{\"api\":\"checkDevices\", \"command\": %1, "
                                  u"\"actorId\": \"%2\", \"actorType\": \"%3\", "
                                  u"\"version\": \"1.0\"}",
                                  {raw(command), escapedText(actorId), escapedText(actorType)});
}

QString bmirror(bool mirror)
{
    return ns_utils::fillTemplate(u"{\"api\":\"bmirror\", \"value\": %1}", {flag(mirror)});
}

QString zegoPublishStream(const QString &channelId, const QString &streamId)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"zego_publishStream\", \"channelId\": \"%1\", \"streamId\": \"%2\"}",
            {escapedText(channelId), escapedText(streamId)});
}

QString zegoStopPublishStream(const QString &channelId, const QString &streamId)
{
    return ns_utils::fillTemplate(u"{\"api\":\"zego_stopPublishStream\", \"channelId\": "
                                  u"\"%1\", \"streamId\": \"%2\"}",
                                  {escapedText(channelId), escapedText(streamId)});
}

QString screenshare(const QString &cmd, const QString &param, const QString &actorId)
{
    return ns_utils::fillTemplate(
            u"{\"api\":\"screenshare\", \"cmd\": \"%1\", \"param\": \"%2\", \"actorId\": \"%3\"}",
            {escapedText(cmd), escapedText(param), escapedText(actorId)});
}

QString
onlineRead(const QString &cmd, const QString &id, const QString &content, int time, int begin)
{
    const QString command = ns_utils::fillTemplate(
            u"{\"cmd\": \"%1\", \"id\": \"%2\", \"args\": {\"content\": \"%3\", "
            u"\"time\": \"%4\", \"begin\": %5}}",
            {escapedText(cmd), escapedText(id), escapedText(content), number(time), number(begin)});
    return formatMsgWithCommad(QStringLiteral("onlineRead"), command, QStringLiteral("1.0"));
}

QString withResetMark(const QString &text)
{
    // Only the object's own closing brace: a "}" inside a value or a nested
    // object stays as it is.
    const int close = text.lastIndexOf(QLatin1Char('}'));
    if (close < 0 || !text.midRef(close + 1).trimmed().isEmpty())
        return text;
    return text.left(close) + QLatin1String(", \"for\": \"reset\"") + text.mid(close);
}

} // namespace StreamControlMessages
