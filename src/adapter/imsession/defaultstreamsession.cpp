#include "defaultstreamsession.h"

#include "adapter/imsession/imsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/channelmsgdefine/streammutemessage.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "streamsessionmemoment.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDefaultStreamSession, "classdesk.stream.session")

// One publish-quality report per window of this length.
constexpr qint64 kQualityWindowSeconds = 30;

const QString kNetQuality = QStringLiteral("netquality");
const QString kStreamTalker = QStringLiteral("streamtalker");

} // namespace

DefaultStreamSession::DefaultStreamSession()
    : m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{}

bool DefaultStreamSession::canOperate()
{
    return ImSession::imSession && ImSession::imSession->isOpen() && !isExperienceLesson()
           && s_shareSessionMemoment;
}

StreamControlMessages::Publisher DefaultStreamSession::ownPublisher() const
{
    return {ownAppId(), m_roomId, ownUserId(), ownUserType(), ownUserName()};
}

void DefaultStreamSession::sendPlain(const QString &text, const QString &target)
{
    if (m_sendEnabled)
        sendStreamText(text, target);
}

void DefaultStreamSession::sendByPass(const QString &text, const QString &target)
{
    if (m_sendEnabled && ImSession::imSession)
        ImSession::imSession->sendStreamMessageWithByPass(text, target);
}

void DefaultStreamSession::sendLowQuality(const QString &subType,
                                          const QString &text,
                                          const QString &target)
{
    if (m_sendEnabled && ImSession::imSession)
        ImSession::imSession->sendLowQualityMessage(subType, text, target);
}

void DefaultStreamSession::close()
{
    // A snapshot: removeStream may keep an entry (session closed), and the
    // walk must end all the same.
    if (s_shareSessionMemoment) {
        const QStringList ownStreams = s_shareSessionMemoment->ownStreams.keys();
        for (const QString &streamUrl : ownStreams)
            removeStream(streamUrl);
        s_shareSessionMemoment->reset();
    }
    m_inStreamRoom = false;
    m_sendEnabled = false;
    m_roomId.clear();
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->appMode == AppModeLargeClass)
        Q_EMIT signal_enableSendStream(false);
}

void DefaultStreamSession::enterStreamRoom(const QString &roomId)
{
    if (m_inStreamRoom)
        return;
    qCDebug(lcDefaultStreamSession).noquote() << "DefaultStreamSession::enterStreamRoom:" << roomId;
    m_inStreamRoom = true;
    m_qualityReportCount = 0;
    m_qualityWindowStart = 0;
    m_sendEnabled = ImSession::imSession && ImSession::imSession->canSend();
    Q_EMIT signal_joinRoom(roomId);
    if (m_sendEnabled)
        Q_EMIT signal_enableSendStream(true);
}

void DefaultStreamSession::leaveStreamRoom(const QString &roomId)
{
    if (!m_inStreamRoom)
        return;
    Q_EMIT signal_leaveRoom(roomId);
    m_inStreamRoom = false;
    qCDebug(lcDefaultStreamSession).noquote() << "DefaultStreamSession::leaveStreamRoom:" << roomId;
}

void DefaultStreamSession::announceStream(const QString &streamUrl,
                                          const QString &text,
                                          const char *logPrefix)
{
    s_shareSessionMemoment->ownStreams.insert(streamUrl, text);
    sendPlain(text, getDestination());
    qCDebug(lcDefaultStreamSession).noquote() << QLatin1String(logPrefix) + text;
}

void DefaultStreamSession::addStream(const QString &streamUrl, StreamType type, StreamPlayMode mode)
{
    if (!canOperate())
        return;
    if (s_shareSessionMemoment->ownStreams.contains(streamUrl)) {
        qCDebug(lcDefaultStreamSession) << "DefaultStreamSession::addStream: stream has added";
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const QString text
            = StreamControlMessages::addStream(ownPublisher(),
                                               streamUrl,
                                               type,
                                               mode,
                                               context ? context->streamService : QString(),
                                               context && context->newScreenshareFlag);
    announceStream(streamUrl, text, "DefaultStreamSession::addStream: ");
}

void DefaultStreamSession::addLargeClassStream(const QString &streamUrl,
                                               const QString &screenStreamUrl,
                                               const QString &teacherStreamUrl,
                                               int teacherstreamfillmode,
                                               const QString &h5MixStreamUrl)
{
    if (!canOperate())
        return;
    const QString text = StreamControlMessages::addLargeClassStream(ownPublisher(),
                                                                    streamUrl,
                                                                    screenStreamUrl,
                                                                    teacherStreamUrl,
                                                                    h5MixStreamUrl,
                                                                    teacherstreamfillmode);
    announceStream(streamUrl, text, "DefaultStreamSession::addLargeClassStream: ");
}

void DefaultStreamSession::addPlayerStream(const QString &streamUrl,
                                           StreamType type,
                                           StreamPlayMode mode,
                                           const QString &actorId,
                                           const QString &actorName,
                                           const QString &actorType)
{
    if (!canOperate())
        return;
    if (s_shareSessionMemoment->ownStreams.contains(streamUrl)) {
        qCDebug(lcDefaultStreamSession)
                << "DefaultStreamSession::addPlayerStream: stream has added";
        return;
    }
    const StreamControlMessages::Publisher relayed{
            ownAppId(), m_roomId, actorId, actorType, actorName};
    announceStream(streamUrl,
                   StreamControlMessages::addPlayerStream(relayed, streamUrl, type, mode),
                   "DefaultStreamSession::addPlayerStream: ");
}

void DefaultStreamSession::repushStream(const QString &streamUrl)
{
    if (canOperate())
        sendPlain(StreamControlMessages::repushStream(streamUrl), getDestination());
}

void DefaultStreamSession::removeStream(const QString &streamUrl)
{
    if (!canOperate())
        return;
    if (s_shareSessionMemoment->ownStreams.remove(streamUrl) == 0) {
        qCDebug(lcDefaultStreamSession) << "DefaultStreamSession::removeStream: stream has removed";
        return;
    }
    sendPlain(StreamControlMessages::removeStream(streamUrl), getDestination());
    s_shareSessionMemoment->deleteStreamDeviceStatus(streamUrl);
}

void DefaultStreamSession::removeStreamSessionMemoment(const QString &streamUrl)
{
    if (isExperienceLesson() || !s_shareSessionMemoment)
        return;
    if (s_shareSessionMemoment->ownStreams.remove(streamUrl) == 0)
        qCDebug(lcDefaultStreamSession) << "DefaultStreamSession::removeStream: stream has removed";
    s_shareSessionMemoment->deleteStreamDeviceStatus(streamUrl);
}

void DefaultStreamSession::changeStream(const QString &streamUrl,
                                        StreamType type,
                                        StreamPlayMode mode)
{
    if (!canOperate())
        return;
    if (!s_shareSessionMemoment->ownStreams.contains(streamUrl)) {
        addStream(streamUrl, type, mode);
        return;
    }
    s_shareSessionMemoment->ownStreams.insert(
            streamUrl,
            StreamControlMessages::addPlayerStream(ownPublisher(), streamUrl, type, mode));
    sendPlain(StreamControlMessages::changeStream(streamUrl, type, mode), getDestination());
}

void DefaultStreamSession::changePlayerStream(const QString &streamUrl,
                                              StreamType type,
                                              StreamPlayMode mode,
                                              const QString &actorId,
                                              const QString &actorName,
                                              const QString &actorType,
                                              bool addIfMissing)
{
    if (!canOperate())
        return;
    if (s_shareSessionMemoment->ownStreams.contains(streamUrl)) {
        const StreamControlMessages::Publisher relayed{
                ownAppId(), m_roomId, actorId, actorType, actorName};
        s_shareSessionMemoment->ownStreams.insert(
                streamUrl, StreamControlMessages::addPlayerStream(relayed, streamUrl, type, mode));
    } else if (addIfMissing) {
        addPlayerStream(streamUrl, type, mode, actorId, actorName, actorType);
        return;
    }
    sendPlain(StreamControlMessages::changeStream(streamUrl, type, mode), getDestination());
}

void DefaultStreamSession::authorizeStream(const QString &actorId,
                                           StreamType type,
                                           bool prompt,
                                           const QString &targetUserId)
{
    if (!canOperate())
        return;
    sendPlain(StreamControlMessages::authorizeStream(
                      actorId, type, prompt, StreamContext::getLocalVideoRenderMode()),
              targetUserId.isEmpty() ? actorId : targetUserId);
}

void DefaultStreamSession::sendDeviceStatus(const QString &streamUrl,
                                            int type,
                                            int status,
                                            const QString &text)
{
    // A working device (status 1) is the default peers assume: only the
    // other states are re-announced to late joiners.
    const QString key = StreamSessionMemoment::deviceStatusKey(streamUrl, type);
    if (status == StreamDeviceStatus_Normal)
        s_shareSessionMemoment->ownDeviceStatus.remove(key);
    else
        s_shareSessionMemoment->ownDeviceStatus.insert(key, text);
    sendPlain(text, getDestination());
}

void DefaultStreamSession::updateStreamDeviceStatus(const QString &streamUrl,
                                                    StreamType type,
                                                    StreamDeviceStatus status)
{
    if (!canOperate())
        return;
    const ClientContext *context = ClientContext::clientContext;
    const bool largeClass = context && context->appMode == AppModeLargeClass;
    if (!largeClass && !s_shareSessionMemoment->ownStreams.contains(streamUrl))
        return;
    sendDeviceStatus(streamUrl,
                     type,
                     status,
                     StreamControlMessages::updateStreamDeviceStatus(
                             ownPublisher(), streamUrl, type, status));
}

void DefaultStreamSession::updatePlayerStreamDeviceStatus(const QString &actorId,
                                                          const QString &streamUrl,
                                                          StreamType type,
                                                          StreamDeviceStatus status)
{
    if (!canOperate())
        return;
    if (!s_shareSessionMemoment->ownStreams.contains(streamUrl)) {
        qCDebug(lcDefaultStreamSession)
                << "DefaultStreamSession::updatePlayerStreamDeviceStatus: stream has removed";
        return;
    }
    StreamControlMessages::Publisher relayed = ownPublisher();
    relayed.actorId = actorId;
    sendDeviceStatus(
            streamUrl,
            type,
            status,
            StreamControlMessages::updateStreamDeviceStatus(relayed, streamUrl, type, status));
}

void DefaultStreamSession::requestStreamGeometry(const QString &actorId,
                                                 StreamType type,
                                                 const QString &streamUrl,
                                                 const QString &targetUserId)
{
    if (canOperate())
        sendPlain(
                StreamControlMessages::requestStreamGeometry(actorId, type, streamUrl, ownUserId()),
                targetUserId);
}

void DefaultStreamSession::updateStreamQuality(const QString &streamUrl,
                                               StreamQuality quality,
                                               const QString &qos)
{
    if (!canOperate() || !s_shareSessionMemoment->ownStreams.contains(streamUrl) || !m_sendEnabled)
        return;
    if (m_qualityReportCount == 0)
        sendQualityReport(StreamControlMessages::updateStreamQuality(streamUrl, quality, qos));
    const qint64 now = m_clock();
    if (m_qualityWindowStart == 0)
        m_qualityWindowStart = now;
    ++m_qualityReportCount;
    if (now - m_qualityWindowStart >= kQualityWindowSeconds) {
        m_qualityReportCount = 0;
        m_qualityWindowStart = now;
    }
}

// The teacher tells the room; a student tells the teacher and each assistant.
void DefaultStreamSession::sendQualityReport(const QString &text)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentClass)
        return;
    if (context->currentUser->isTeacher()) {
        sendLowQuality(kNetQuality, text, QString());
    } else if (context->currentUser->isStudent()) {
        sendLowQuality(kNetQuality, text, context->currentClass->teacherId);
        if (UserManager::soleInstance) {
            for (const QString &assistantId : UserManager::soleInstance->getAssistants())
                sendLowQuality(kNetQuality, text, assistantId);
        }
    }
}

void DefaultStreamSession::muteRemoteAudio(const QString &userId, bool muted, bool forAll)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!canOperate() || !context || !context->currentUser || userId.isEmpty())
        return;
    MuteAudioMsg request;
    request.api = QStringLiteral("muteAudio");
    request.version = QStringLiteral("1.0");
    ByPassMsgBase::fillByPassInfo(&request, request.api, userId);
    request.actorId = userId;
    request.muted = muted ? 1 : 0;
    request.forAll = forAll ? 1 : 0;
    sendByPass(request.toJsonStr(), userId);
}

void DefaultStreamSession::muteRemoteVideo(const QString &userId, bool muted)
{
    if (!canOperate() || userId.isEmpty())
        return;
    MuteVideoMsg request;
    request.api = QStringLiteral("muteVideo");
    request.version = QStringLiteral("1.0");
    ByPassMsgBase::fillByPassInfo(&request, request.api, userId);
    request.actorId = userId;
    request.muted = muted ? 1 : 0;
    sendByPass(request.toJsonStr(), userId);
    s_shareSessionMemoment->remoteVideoMuted.insert(userId, muted);
}

void DefaultStreamSession::sendVolumeIndication(const QString &actorId,
                                                int volumeIndication,
                                                const QString &targetUserId)
{
    if (canOperate())
        sendLowQuality(kNetQuality,
                       StreamControlMessages::volumeIndication(actorId, volumeIndication),
                       targetUserId);
}

bool DefaultStreamSession::isSendEnabled() const
{
    return m_sendEnabled;
}

void DefaultStreamSession::sendVideoAspectRatio(const QString &streamId, int width, int height)
{
    if (canOperate())
        sendPlain(StreamControlMessages::videoAspectRatio(streamId, width, height), QString());
}

void DefaultStreamSession::enableTalk(bool enabled, const QString &targetUserId)
{
    if (canOperate())
        sendPlain(StreamControlMessages::enableTalk(enabled), targetUserId);
}

void DefaultStreamSession::rejectTalk(const QString &reason)
{
    if (canOperate())
        sendPlain(StreamControlMessages::rejectTalk(reason, ownUserId(), ownUserName()),
                  getDestination());
}

void DefaultStreamSession::pingStreamTalker(const QString &actorId)
{
    if (canOperate())
        sendLowQuality(kStreamTalker, StreamControlMessages::pingStreamTalker(actorId), actorId);
}

void DefaultStreamSession::streamTalkerAck(const QString &actorId, bool talking)
{
    if (canOperate())
        sendLowQuality(kStreamTalker,
                       StreamControlMessages::streamTalkerAck(actorId, talking),
                       getDestination());
}

void DefaultStreamSession::notifyChangeStreamService(const QString &serviceName,
                                                     const QString &targetUserId)
{
    if (canOperate())
        sendPlain(StreamControlMessages::notifyChangeStreamService(serviceName, ownUserId()),
                  targetUserId);
}

void DefaultStreamSession::notifyChangeStreamServiceAck(const QString &serviceName,
                                                        const QString &targetUserId)
{
    if (canOperate())
        sendPlain(StreamControlMessages::notifyChangeStreamServiceAck(serviceName, ownUserId()),
                  targetUserId);
}

void DefaultStreamSession::sendDeviceCheckCommand(const QString &command,
                                                  const QString &targetUserId)
{
    if (canOperate())
        sendPlain(StreamControlMessages::checkDevices(command, ownUserId(), ownUserType()),
                  targetUserId);
}

void DefaultStreamSession::sendInteractiveCommand(
        const QString &cmd, const QString &id, const QString &content, int time, int begin)
{
    if (canOperate())
        sendPlain(StreamControlMessages::onlineRead(cmd, id, content, time, begin), QString());
}

void DefaultStreamSession::bVideoMirror(bool bmirror)
{
    // Not gated: the mirror request goes out whenever the in-class session
    // itself can send.
    if (!isExperienceLesson())
        sendStreamText(StreamControlMessages::bmirror(bmirror), QString());
}

void DefaultStreamSession::sendScreenshareCommand(const QString &cmd, const QString &param)
{
    if (canOperate())
        sendPlain(StreamControlMessages::screenshare(cmd, param, ownUserId()), QString());
}
