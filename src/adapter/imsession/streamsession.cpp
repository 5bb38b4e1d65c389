#include "streamsession.h"

#include "adapter/imsession/imsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "profile.h"
#include "report/modules/reportchannelinfo.h"
#include "streamcontrolmessages.h"
#include "streamsessionmemoment.h"
#include "utils/json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcStreamSession, "classdesk.stream.session")

void reportReceived(const QString &kind, const QString &streamUrl)
{
    ReportChannelInfo::reportRecvKeyMsg(kind, streamUrl, QLatin1String("streamUrl-") + streamUrl);
}

} // namespace

StreamSessionMemoment *StreamSession::s_shareSessionMemoment = new StreamSessionMemoment;

bool StreamSession::isClassAuthority(const QString &senderId)
{
    if (senderId.isEmpty())
        return false;
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass && context->currentClass->teacherId == senderId)
        return true;
    return UserManager::soleInstance
           && UserManager::soleInstance->getAssistants().contains(senderId);
}

// Grants, the talk switch and pings steer this client's camera and
// microphone: a message naming a sender obeys only the class's teacher or an
// assistant. One naming none keeps working, as older clients send it so.
bool StreamSession::isForeignCoHostCommand(const QString &api, Json &reader)
{
    static const QStringList commands{QStringLiteral("authorizeStream"),
                                      QStringLiteral("enableTalk"),
                                      QStringLiteral("pingStreamTalker")};
    if (!commands.contains(api))
        return false;
    const QString senderId = reader.getString(QStringLiteral("msg_sender"));
    return !senderId.isEmpty() && !isClassAuthority(senderId);
}

StreamSession::StreamSession()
{
    connect(this,
            &StreamSession::signal_enteredStreamRoom,
            this,
            &StreamSession::onEnteredStreamRoom);
    connect(this, &StreamSession::signal_leftStreamRoom, this, &StreamSession::onLeftStreamRoom);
}

StreamSession::~StreamSession() = default;

void StreamSession::DestroyStreamSessionMemoment()
{
    delete s_shareSessionMemoment;
    s_shareSessionMemoment = nullptr;
}

QString StreamSession::getDestination() const
{
    return ImSession::imSession ? ImSession::imSession->getDestination() : QString();
}

bool StreamSession::existsOutStream(const QString &streamUrl) const
{
    return s_shareSessionMemoment && s_shareSessionMemoment->ownStreams.contains(streamUrl);
}

bool StreamSession::isSendEnabled() const
{
    return false;
}

void StreamSession::setReceiveEnabled(bool enabled)
{
    m_receiveEnabled = enabled;
}

void StreamSession::onUserJoined(const QString &, const QString &actorType)
{
    if (actorType != QLatin1String("teacher") || !s_shareSessionMemoment)
        return;
    s_shareSessionMemoment->ownAudioMuted = false;
    s_shareSessionMemoment->audioMutedForAll = false;
    s_shareSessionMemoment->ownVideoMuted = false;
}

void StreamSession::onUserLeft(const QString &userId)
{
    if (!s_shareSessionMemoment)
        return;
    QHash<QString, QString> &remote = s_shareSessionMemoment->remoteStreams;
    for (auto it = remote.begin(); it != remote.end();) {
        if (Json(it.value()).getString(QStringLiteral("actorId")) == userId)
            it = remote.erase(it);
        else
            ++it;
    }
}

void StreamSession::onEnableSend(bool enable)
{
    if (enable == m_sendEnabled)
        return;
    m_sendEnabled = enable;
    const QString destination = getDestination();
    if (s_shareSessionMemoment) {
        const StreamSessionMemoment &memo = *s_shareSessionMemoment;
        if (!enable) {
            // Withdrawn for the others, remembered for the next enable.
            for (auto it = memo.ownStreams.cbegin(); it != memo.ownStreams.cend(); ++it)
                sendStreamText(StreamControlMessages::removeStream(it.key()), destination);
        } else {
            for (const QString &text : memo.ownStreams) {
                sendStreamText(text, destination);
                qCDebug(lcStreamSession).noquote() << "addStream:" + text;
            }
            for (const QString &text : memo.ownDeviceStatus) {
                sendStreamText(text, destination);
                qCDebug(lcStreamSession).noquote() << "updateStreamDeviceStatus:" + text;
            }
        }
    }
    Q_EMIT signal_enableSendStream(enable);
}

void StreamSession::sendCachedStreamInfo(const QString &userId, bool reset)
{
    if (s_shareSessionMemoment) {
        for (const QString &text : qAsConst(s_shareSessionMemoment->ownStreams))
            sendStreamText(reset ? StreamControlMessages::withResetMark(text) : text, userId);
    }
    sendSyncStateMsg(userId);
}

void StreamSession::sendSyncStateMsg(const QString &userId)
{
    if (!s_shareSessionMemoment)
        return;
    for (const QString &text : qAsConst(s_shareSessionMemoment->ownDeviceStatus))
        sendStreamText(text, userId);
    if (s_shareSessionMemoment->remoteVideoMuted.value(userId))
        sendStreamText(StreamControlMessages::syncStateMuteVideo(userId), userId);
}

void StreamSession::clearCachedStreams()
{
    if (!s_shareSessionMemoment)
        return;
    s_shareSessionMemoment->remoteStreams.clear();
    s_shareSessionMemoment->ownStreams.clear();
    s_shareSessionMemoment->ownDeviceStatus.clear();
}

void StreamSession::processReceivedMessage(const QString &message)
{
    if (!m_receiveEnabled || !s_shareSessionMemoment)
        return;
    Json reader(message);
    const QString api = reader.getString(QStringLiteral("api"));
    const auto one = [](int value) {
        return value == 1;
    };
    if (api == QLatin1String("addStream")) {
        receiveAddStream(message, reader);
    } else if (api == QLatin1String("removeStream")) {
        const QString streamUrl = reader.getString(QStringLiteral("streamUrl"));
        if (s_shareSessionMemoment->remoteStreams.remove(streamUrl) > 0)
            Q_EMIT signal_streamRemoved(message);
        reportReceived(QStringLiteral("removestream"), streamUrl);
    } else if (api == QLatin1String("changeStream")) {
        receiveChangeStream(message, reader);
    } else if (api == QLatin1String("updateStreamDeviceStatus")) {
        Q_EMIT signal_streamDeviceStatusUpdated(message);
    } else if (api == QLatin1String("muteAudio")) {
        receiveMute(message, true, reader);
    } else if (api == QLatin1String("muteVideo")) {
        receiveMute(message, false, reader);
    } else if (api == QLatin1String("requestStreamGeometry")) {
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        const auto type = StreamType(reader.getInt(QStringLiteral("streamType")));
        const QString streamUrl = reader.getString(QStringLiteral("streamUrl"));
        Q_EMIT signal_requestStreamGeometry(
                actorId, type, streamUrl, reader.getString(QStringLiteral("from")));
    } else if (isForeignCoHostCommand(api, reader)) {
        qCWarning(lcStreamSession).noquote()
                << "StreamSession: co-host command from a sender who is neither the teacher nor "
                   "an assistant, dropped:"
                << message;
    } else if (api == QLatin1String("authorizeStream")) {
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        const auto type = StreamType(reader.getInt(QStringLiteral("streamType")));
        const bool prompt = one(reader.getInt(QStringLiteral("prompt")));
        Q_EMIT signal_streamAuthorized(
                actorId, type, prompt, reader.getInt(QStringLiteral("teacherstreamfillmode")));
    } else if (api == QLatin1String("volumeIndication")) {
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        Q_EMIT signal_actorVolumeIndication(actorId, reader.getInt(QStringLiteral("volume")));
    } else if (api == QLatin1String("updateStreamQuality")) {
        receiveStreamQuality(reader);
    } else if (api == QLatin1String("enableTalk")) {
        Q_EMIT signal_enableTalk(one(reader.getInt(QStringLiteral("enabled"))));
    } else if (api == QLatin1String("rejectTalk")) {
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        const QString actorName = reader.getString(QStringLiteral("actorName"));
        if (speaksForItself(message, actorId, reader))
            Q_EMIT signal_rejectTalk(
                    actorId, actorName, reader.getString(QStringLiteral("reason")));
    } else if (api == QLatin1String("pingStreamTalker")) {
        Q_EMIT signal_pingStreamTalker(reader.getString(QStringLiteral("actorId")));
    } else if (api == QLatin1String("streamTalkerAck")) {
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        if (speaksForItself(message, actorId, reader))
            Q_EMIT signal_streamTalkerAck(actorId, one(reader.getInt(QStringLiteral("talking"))));
    } else if (api == QLatin1String("repushStream")) {
        Q_EMIT signal_streamRepushed(reader.getString(QStringLiteral("streamUrl")));
    } else if (api == QLatin1String("notifyChangeStreamService")
               || api == QLatin1String("notifyChangeStreamServiceAck")) {
        receiveChangeStreamServiceNotice(message, api, reader);
    } else if (api == QLatin1String("checkDevices")) {
        const QString command = reader.getString(QStringLiteral("command"));
        const QString actorId = reader.getString(QStringLiteral("actorId"));
        Q_EMIT signal_deviceCheckCommand(
                command, actorId, reader.getString(QStringLiteral("actorType")));
    } else if (api == QLatin1String("floatstream")) {
        Q_EMIT signal_floatstream(message);
    } else if (api == QLatin1String("bmirror")) {
        Q_EMIT signal_mirrorCommand(reader.getInt(QStringLiteral("value")) != 0);
    } else if (api == QLatin1String("screenshare")) {
        receiveScreenshareCommand(message, reader);
    }
}

void StreamSession::processControlMessage(int, const QString &) {}

void StreamSession::onEnteredStreamRoom(const QString &roomId)
{
    if (!roomId.isEmpty())
        m_roomId = roomId;
}

void StreamSession::onLeftStreamRoom(const QString &)
{
    m_roomId.clear();
}

void StreamSession::sendStreamText(const QString &text, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendStreamMessage(text, target, false);
}

QString StreamSession::ownUserId()
{
    return ImSession::imSession ? ImSession::imSession->actorId() : QString();
}

QString StreamSession::ownUserName()
{
    return ImSession::imSession ? ImSession::imSession->actorName() : QString();
}

QString StreamSession::ownUserType()
{
    return ImSession::imSession ? ImSession::imSession->actorType() : QString();
}

QString StreamSession::ownAppId()
{
    return ImSession::imSession ? ImSession::imSession->appId() : QString();
}

void StreamSession::receiveAddStream(const QString &message, Json &reader)
{
    const QString streamUrl = reader.getString(QStringLiteral("streamUrl"));
    if (streamUrl.isEmpty()) {
        qCDebug(lcStreamSession).noquote() << "!!!!error:addStream is empty" + message;
        return;
    }
    const QString actorId = reader.getString(QStringLiteral("actorId"));
    QHash<QString, QString> &remote = s_shareSessionMemoment->remoteStreams;
    if (!actorId.isEmpty()
        && Profile::instance()
                   ->getStringArray(QStringLiteral("test.copystream"))
                   .contains(actorId)) {
        remote.insert(streamUrl, message);
        Q_EMIT signal_streamAdded(message);
        emitTestCopies(message, actorId, reader);
    } else if (remote.contains(streamUrl)) {
        remote.insert(streamUrl, message);
        Q_EMIT signal_streamResumed(message);
    } else {
        remote.insert(streamUrl, message);
        Q_EMIT signal_streamAdded(message);
    }
    reportReceived(QStringLiteral("addstream"), streamUrl);
}

// A test aid driven by the feature profile: the sender's stream shown again
// as further participants, ids and names prefixed with the copy's number.
void StreamSession::emitTestCopies(const QString &message, const QString &actorId, Json &reader)
{
    const int copies
            = Profile::instance()
                      ->getString(QStringLiteral("test.copystreamnumber"), QStringLiteral("0"))
                      .toInt();
    const QString actorName = reader.getString(QStringLiteral("actorName"));
    const QString quotedId = QLatin1Char('"') + actorId;
    for (int i = 1; i <= copies; ++i) {
        const QString number = QString::number(i);
        QString copy = message;
        copy.replace(quotedId, QLatin1Char('"') + number + actorId);
        if (!actorName.isEmpty())
            copy.replace(actorName, number + actorName + QLatin1String("_test"));
        Q_EMIT signal_streamAdded(copy);
    }
}

void StreamSession::receiveChangeStream(const QString &message, Json &reader)
{
    const QString streamUrl = reader.getString(QStringLiteral("streamUrl"));
    StreamSessionMemoment &memo = *s_shareSessionMemoment;
    if (memo.remoteStreams.contains(streamUrl)) {
        const QString streamType = reader.getString(QStringLiteral("streamType"));
        const QString playMode = reader.getString(QStringLiteral("playMode"));
        QJsonObject stored
                = QJsonDocument::fromJson(memo.remoteStreams.value(streamUrl).toUtf8()).object();
        stored.insert(QStringLiteral("streamType"), streamType);
        stored.insert(QStringLiteral("playMode"), playMode);
        memo.remoteStreams.insert(streamUrl, QString::fromUtf8(QJsonDocument(stored).toJson()));
        Q_EMIT signal_streamChanged(message);
    } else if (memo.ownStreams.contains(streamUrl)) {
        const int streamType = reader.getInt(QStringLiteral("streamType"));
        const int playMode = reader.getInt(QStringLiteral("playMode"));
        const StreamControlMessages::Publisher own{
                ownAppId(), m_roomId, ownUserId(), ownUserType(), ownUserName()};
        memo.ownStreams.insert(
                streamUrl,
                StreamControlMessages::addPlayerStream(own, streamUrl, streamType, playMode));
        Q_EMIT signal_streamChanged(message);
    }
    reportReceived(QStringLiteral("changestream"), streamUrl);
}

void StreamSession::receiveChangeStreamServiceNotice(const QString &message,
                                                     const QString &api,
                                                     Json &reader)
{
    const QString serviceName = reader.getString(QStringLiteral("serviceName"));
    const QString fromActorId = reader.getString(QStringLiteral("fromActorId"));
    // The asker or confirmer named in the text must be who sent it: the
    // receivers decide by that id whom to obey.
    const QString senderId = reader.getString(QStringLiteral("msg_sender"));
    if (!senderId.isEmpty() && senderId != fromActorId) {
        qCWarning(lcStreamSession).noquote()
                << "StreamSession: an engine change notice on behalf of someone else, sender:"
                << senderId << message;
        return;
    }
    if (api == QLatin1String("notifyChangeStreamService"))
        Q_EMIT signal_notifyChangeStreamService(serviceName, fromActorId);
    else
        Q_EMIT signal_notifyChangeStreamServiceAck(serviceName, fromActorId);
}

// Share commands come from the teacher's share tools: only the class's
// teacher gives them. The sender is the envelope's, else the command's
// "actorId"; a command naming neither is not known to be the teacher's.
void StreamSession::receiveScreenshareCommand(const QString &message, Json &reader)
{
    QString senderId = reader.getString(QStringLiteral("msg_sender"));
    if (senderId.isEmpty())
        senderId = reader.getString(QStringLiteral("actorId"));
    const ClientContext *context = ClientContext::clientContext;
    const QString teacherId
            = context && context->currentClass ? context->currentClass->teacherId : QString();
    if (senderId.isEmpty() || senderId != teacherId) {
        qCWarning(lcStreamSession).noquote()
                << "StreamSession: a share command not from the class's teacher, dropped:"
                << message;
        return;
    }
    const QString cmd = reader.getString(QStringLiteral("cmd"));
    Q_EMIT signal_screenshareCommand(cmd, reader.getString(QStringLiteral("param")));
}

bool StreamSession::speaksForItself(const QString &message, const QString &actorId, Json &reader)
{
    // A co-host's answer counts only from the co-host: another client could
    // otherwise refuse or end a link in the student's name.
    const QString senderId = reader.getString(QStringLiteral("msg_sender"));
    if (senderId.isEmpty() || senderId == actorId)
        return true;
    qCWarning(lcStreamSession).noquote()
            << "StreamSession: a co-host answer on behalf of someone else, sender:" << senderId
            << message;
    return false;
}

void StreamSession::receiveMute(const QString &message, bool audio, Json &reader)
{
    const QString actorId = reader.getString(QStringLiteral("actorId"));
    const QString ownId = ownUserId();
    if (ownId.isEmpty() || actorId != ownId)
        return;
    StreamSessionMemoment &memo = *s_shareSessionMemoment;
    const bool muted = reader.getInt(QStringLiteral("muted")) == 1;
    const bool forAll = audio && reader.getInt(QStringLiteral("forAll")) == 1;
    // The short form of the state answer carries no sender.
    const QString senderId = reader.getString(QStringLiteral("msg_sender"));
    if (!isClassAuthority(senderId)) {
        qCWarning(lcStreamSession).noquote()
                << "StreamSession: mute from a sender who is neither the teacher nor an "
                   "assistant, sender:"
                << senderId << message;
    }
    if (audio) {
        memo.ownAudioMuted = muted;
        memo.audioMutedForAll = forAll;
        ++memo.ownAudioMutesReceived;
        Q_EMIT signal_audioMuted(actorId, muted, forAll, senderId);
    } else {
        memo.ownVideoMuted = muted;
        Q_EMIT signal_videoMuted(actorId, muted, senderId);
    }
}

void StreamSession::receiveStreamQuality(Json &reader)
{
    StreamContext *engine = StreamContext::streamContext;
    if (!engine)
        return;
    const QString streamUrl = reader.getString(QStringLiteral("streamUrl"));
    const int quality = reader.getInt(QStringLiteral("quality"));
    const QString qos = reader.getObjectAsString(QStringLiteral("qos"));
    engine->recordRemoteStreamQuality(streamUrl, quality, qos);
    StreamContextSignal *hub = StreamContext::signalObject();
    Q_EMIT hub->signal_remoteStreamQualityChanged(streamUrl, StreamQuality(quality));
    Q_EMIT hub->signal_streamQosUpdated(streamUrl, qos);
}
