// DefaultImSession: receiving, dispatching and the plug-in registry.

#include "defaultimsession.h"
#include "defaultimsession_p.h"

#include "adapter/imsession/imsessiontoolbase.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "classtools/classtoolregistry.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/channelmsgdefine/userstatesyncmessage.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "notificationcenter.h"
#include "report/modules/reportchannelinfo.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr char16_t kJoinAckTemplate[]
        = uR"({"api":"joinAck", "actorId": "%1", "actorName": "%2", "actorType": "%3", )"
          uR"("appId": "%4", "roomId": "%5", "streamService": "%6", "supportStreamServices": "%7",  )"
          uR"("groupId": "%8", "groupName": "%9",  "clientType": "%10",  "version": %11 })";

const QString kTeacher = QStringLiteral("teacher");

// The class-tool commands that become one signal with the command's text,
// the version and the sender.
using CommandSignal = void (ImSession::*)(const QString &, const QString &, const QString &);

const QHash<QString, CommandSignal> &commandSignals()
{
    static const QHash<QString, CommandSignal> table{
            {QStringLiteral("onlineDoc"), &ImSession::signal_onRecivedOnlineDocCmd},
            {QStringLiteral("onlineTest"), &ImSession::signal_onRecivedOnlineTestCmd},
            {QStringLiteral("timer"), &ImSession::signal_onRecievedTimerCmd},
            {QStringLiteral("responder"), &ImSession::signal_onRecievedResponderCmd},
            {QStringLiteral("signIn"), &ImSession::signal_largeClassSignIn},
            {QStringLiteral("signOut"), &ImSession::signal_largeClassSignOut},
            {QStringLiteral("dice"), &ImSession::signal_onRecievedDiceCmd},
            {QStringLiteral("onlineRead"), &ImSession::signal_onRecievedOnlineReadCmd},
    };
    return table;
}

// Sent too often to log each one unless asked.
bool isFrequent(const QString &api)
{
    return api == QLatin1String("updateStreamQuality")
           || api == QLatin1String("requestStreamGeometry")
           || api == QLatin1String("updateStreamDeviceStatus");
}

bool isAnnouncement(const QString &api)
{
    return api == QLatin1String("join") || api == QLatin1String("leave")
           || api == QLatin1String("joinAck");
}

// Who sent the message: its own sender field (which the channel binds to the
// member who published it), else the envelope's actor. Never a command's own
// "userid": that is whatever the sender chose to write. Reads a copy, so the
// caller's reader keeps the keys.
QString senderOf(Json message)
{
    QString sender = message.getString(QStringLiteral("msg_sender"));
    if (sender.isEmpty())
        sender = message.getString(QStringLiteral("actorId"));
    return sender;
}

// A member's state (a raised hand, a right) counts only from that member, or
// from the class's teacher, who hands the rights out and tells the others'
// states; a student naming another member is not taken.
bool mayTellStateOf(const QString &member, const QString &sender)
{
    if (!member.isEmpty() && sender == member)
        return true;
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && !sender.isEmpty()
           && sender == context->currentClass->teacherId;
}

// A member's announcement (a join, its ack, a leave) speaks for the member
// who sent it: its "actorId" must be the channel's sender, and only the
// class's teacher may announce as "teacher" (nor she as another role). Any
// other would let a student come or go in another's name, or as the
// teacher. Logs what it refuses.
bool announcesItsSender(Json message, const QString &api)
{
    const QString sender = senderOf(message);
    const QString actorId = message.getString(QStringLiteral("actorId"));
    const QString actorType = message.getString(QStringLiteral("actorType"));
    const ClientContext *context = ClientContext::clientContext;
    const QString teacherId
            = context && context->currentClass ? context->currentClass->teacherId : QString();
    if (actorId == sender
        && (teacherId.isEmpty() || (actorType == kTeacher) == (actorId == teacherId)))
        return true;
    qCWarning(lcImSession).noquote() << "DefaultImSession: a" << api << "of" << actorId << "as"
                                     << actorType << "from" << sender << "dropped";
    return false;
}

void setTeacherOnline(bool online, const QString &reason)
{
    if (ClientContext *context = ClientContext::clientContext)
        context->setTeacherOnline(online, reason);
}

StreamSession *receiveStreamSession()
{
    return StreamContext::streamSession;
}

} // namespace

void DefaultImSession::onMessageReceived(const QString &message)
{
    if (isExperienceLesson())
        return;
    if (m_sessionStarted) {
        processReceivedMessage(message);
        Q_EMIT signal_messageReceived(message);
        return;
    }
    // Before the start only the teacher's engine is followed.
    Json json(message);
    if (json.getString(QStringLiteral("api")) != QLatin1String("join")
        || !announcesItsSender(json, QStringLiteral("join"))
        || json.getString(QStringLiteral("actorType")) != kTeacher)
        return;
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString streamService = json.getString(QStringLiteral("streamService"));
    if (!actorId.isEmpty() && !streamService.isEmpty())
        Q_EMIT signal_streamServiceSync(actorId, streamService);
}

void DefaultImSession::processReceivedMessage(const QString &message)
{
    if (m_receivingStopped || !m_sessionStarted || isExperienceLesson())
        return;
    Json json(message);
    const QString api = json.getString(QStringLiteral("api"));
    if (m_debugLogEnabled || !isFrequent(api))
        qCDebug(lcImSession).noquote() << "DefaultImSession::processReceivedMessage:" << message;

    const auto command = [&json] {
        return json.getString(QStringLiteral("command"));
    };
    const auto version = [&json] {
        return json.getString(QStringLiteral("version"));
    };
    if (isAnnouncement(api)) {
        if (!announcesItsSender(json, api))
            return;
        if (api == QLatin1String("join"))
            processJoinMessage(message);
        else if (api == QLatin1String("leave"))
            processLeaveMessage(message);
        else
            processJoinAckMessage(message);
    } else if (api == QLatin1String("setScribbleColor")) {
        Q_EMIT signal_onSetScribbleColor(json.getUint(QStringLiteral("color")));
    } else if (api == QLatin1String("setSlideVisible")) {
        Q_EMIT signal_onSetSlideVisible(json.getInt(QStringLiteral("visible"), 0) != 0);
    } else if (const CommandSignal signal = commandSignals().value(api)) {
        const QString commandText = command();
        Q_EMIT(this->*signal)(commandText, version(), senderOf(json));
        if (api == QLatin1String("onlineTest"))
            ReportChannelInfo::reportKeyMsg(QStringLiteral("question_interaction"),
                                            QStringLiteral("msg_recv"),
                                            api,
                                            message);
    } else if (ClassToolRegistry::takingMessage(api)) {
        Q_EMIT signal_onReceivedClassToolCmd(api, command(), version(), senderOf(json));
    } else if (api == QLatin1String("workingspace")) {
        const int width = json.getInt(QStringLiteral("width"), 0);
        Q_EMIT signal_workingSpace(width, json.getInt(QStringLiteral("height"), 0));
    } else if (api == QLatin1String("userState")) {
        const QString sender = senderOf(json);
        const QString actorId = json.getString(QStringLiteral("actorId"));
        if (mayTellStateOf(actorId, sender))
            Q_EMIT signal_onReceivedUserState(actorId, json.getString(QStringLiteral("states")));
        else
            qCWarning(lcImSession).noquote()
                    << "DefaultImSession::processReceivedMessage: a state of" << actorId << "from"
                    << sender << "dropped";
    } else if (api == QLatin1String("alluserstates")) {
        dealAllUserStateMessage(message);
    } else if (api == QLatin1String("reqsyncstate")) {
        const QString commandText = command();
        processSyncStateMessage(commandText, version());
    } else if (api == QLatin1String("streamctrl") || api == QLatin1String("streamsync")) {
        switchMainStream(api, message);
    } else if (api == QLatin1String("redPacket")) {
        receiveRedPacket(message, senderOf(json));
    } else if (api == QLatin1String("group")) {
        SmallClassGroupManager::instance()->parseGroupJsonFromApi(message);
    } else {
        processMessageByListeners(api, message);
    }

    if (StreamSession *session = receiveStreamSession())
        session->processReceivedMessage(message);
}

void DefaultImSession::switchMainStream(const QString &api, const QString &message)
{
    const QJsonObject object = ns_json::objectOfText(message);
    const QJsonObject command = object.value(QLatin1String("command")).toObject();
    // Only the class's teacher switches the main stream. Without an envelope
    // sender the command names it: "userid" of a switch, "actorId" of a sync
    // (whose "userid" is the receiver).
    QString sender = senderOf(Json(message));
    if (sender.isEmpty())
        sender = command.value(QLatin1String(api == QLatin1String("streamctrl") ? "userid"
                                                                                : "actorId"))
                         .toString();
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || sender.isEmpty()
        || sender != context->currentClass->teacherId) {
        qCWarning(lcImSession).noquote()
                << "DefaultImSession::switchMainStream:" << api << "not from the teacher, ignored";
        return;
    }
    const bool status = command.value(QLatin1String("status")).toBool(false);
    Q_EMIT signal_onSetMainStreamVisible(status);
    qCDebug(lcImSession).noquote().nospace()
            << "=== command:" << QJsonDocument(command).toJson(QJsonDocument::Compact)
            << " version:" << Json::getValueString(object.value(QLatin1String("version")))
            << " status:" << (status ? "true" : "false");
    const QString type = api == QLatin1String("streamctrl") ? QStringLiteral("stream_control")
                                                            : QStringLiteral("stream_sync");
    ReportChannelInfo::reportKeyMsg(type, QStringLiteral("msg_recv"), api, message);
}

void DefaultImSession::receiveRedPacket(const QString &message, const QString &senderId)
{
    const QJsonObject object = ns_json::objectOfText(message);
    const QJsonObject command = object.value(QLatin1String("command")).toObject();
    // Only a text version counts; a number gives an empty one.
    const QString version = object.value(QLatin1String("version")).toString();
    const QString commandText
            = QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact));
    qCDebug(lcImSession).noquote().nospace()
            << "=== command:" << Json(message).getString(QStringLiteral("command"))
            << " version:" << version;
    ReportChannelInfo::reportKeyMsg(QStringLiteral("redpacket_interaction"),
                                    QStringLiteral("msg_recv"),
                                    QStringLiteral("redPacket"),
                                    message);
    Q_EMIT signal_onRecievedRedPacketCmd(commandText, version, senderId);
}

void DefaultImSession::processMessageByListeners(const QString &api, const QString &message)
{
    if (ImSessionToolBase *module = m_notifyModules.value(api))
        module->onRecvMsg(message);
    else
        Q_EMIT signal_onRecievedUnKnownCmd(api, message);
}

void DefaultImSession::processJoinMessage(const QString &message)
{
    Json json(message);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const bool isReset = json.getString(QStringLiteral("for")) == QLatin1String("reset");
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    const bool fromTeacher = actorType == kTeacher;
    if (fromTeacher)
        setTeacherOnline(true, QString());

    if (m_sendEnabled) {
        const int mode = appcontext::appMode();
        if (fromTeacher || (mode != AppModeLargeClass && mode != AppModeIBL)) {
            const QString joinAck = fillAnnouncement(kJoinAckTemplate);
            sendStreamMsgByChannel(joinAck, actorId, false);
            if (mode != AppModeLargeClass && m_opened && !isExperienceLesson()) {
                if (StreamSession *session = receiveStreamSession())
                    session->sendCachedStreamInfo(actorId, isReset);
                sendSyncMessages(actorId);
            }
        } else if (mode == AppModeLargeClass && m_actorType == kTeacher && m_opened
                   && !isExperienceLesson()) {
            // A large class's students get no join ack and no state of the
            // others; but one who comes while the class runs learns what
            // it plays (the teacher's large-class stream set) from her
            // alone, as no message of the room waits for him.
            if (StreamSession *session = receiveStreamSession())
                session->sendCachedStreamInfo(actorId, isReset);
        }
        if (StreamSession *session = receiveStreamSession())
            session->onUserJoined(actorId, actorType);
    }

    Q_EMIT signal_userJoined(message);
    if (fromTeacher)
        Q_EMIT signal_teacherJoined(message);
    notifyUserJoinToListeners(actorId, actorName, actorType, true);
    const QString extra
            = QStringLiteral("user-") + actorId + (isReset ? QStringLiteral(",reset") : QString());
    ReportChannelInfo::reportRecvKeyMsg(QStringLiteral("join"), actorId, extra);
}

void DefaultImSession::processLeaveMessage(const QString &message)
{
    Json json(message);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    if (actorType == kTeacher)
        setTeacherOnline(false, QStringLiteral("logout"));
    if (StreamSession *session = receiveStreamSession())
        session->onUserLeft(actorId);
    Q_EMIT signal_userLeft(message);
    notifyUserLeaveToListeners(actorId, actorType);
    ReportChannelInfo::reportRecvKeyMsg(
            QStringLiteral("leave"), actorId, QStringLiteral("user-") + actorId);
}

void DefaultImSession::processJoinAckMessage(const QString &message)
{
    Json json(message);
    const QString actorId = json.getString(QStringLiteral("actorId"));
    const QString actorType = json.getString(QStringLiteral("actorType"));
    const QString actorName = json.getString(QStringLiteral("actorName"));
    Q_EMIT signal_userJoinedAck(message);
    if (actorType == kTeacher)
        Q_EMIT signal_teacherJoinedAck(message);
    notifyUserJoinToListeners(actorId, actorName, actorType, false);
}

void DefaultImSession::processSyncStateMessage(const QString &command, const QString &)
{
    qCDebug(lcImSession).noquote() << "DefaultImSession::processSyncStateMessage, msg=" << command;
    QString requester;
    Json json(command);
    if (json.getString(QStringLiteral("cmd")) == QLatin1String("sync")
        && appcontext::appMode() != AppModeLargeClass) {
        requester = json.getString(QStringLiteral("from"));
        if (requester.isEmpty())
            requester = json.getString(QStringLiteral("userid"));
        if (StreamSession *session = receiveStreamSession())
            session->sendSyncStateMsg(requester);
    }
    notifySyncstateRequestToListeners(requester);
}

void DefaultImSession::onControlMessageReceived(int kind, const QString &message)
{
    if (!m_sessionStarted || isExperienceLesson())
        return;
    qCDebug(lcImSession).noquote() << "DefaultImSession::onControlMessageReceived:" << message;
    if (StreamSession *session = receiveStreamSession())
        session->processControlMessage(kind, message);
    if (kind == 2)
        receiveRewards(message);
}

void DefaultImSession::receiveRewards(const QString &message)
{
    QHash<QString, int> classCounts;
    QList<QString> targetIds;
    int lastCurrentCount = 0;
    QString lastAnimationId;
    const QJsonObject push = ns_json::objectOfText(message);
    for (const QJsonValue &element : push.value(QLatin1String("data")).toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject reward = element.toObject();
        const QString targetId = Json::getValueString(reward.value(QLatin1String("targetid")));
        const int classCount = Json::getValueInt(reward.value(QLatin1String("rcnt")));
        const int allCount = Json::getValueInt(reward.value(QLatin1String("allrcnt")));
        const int currentCount = Json::getValueInt(reward.value(QLatin1String("currentcnt")));
        qCDebug(lcImSession).noquote().nospace()
                << "DefaultImSession::Reward,targetid=" << targetId << ",allcnt=" << allCount
                << ",cur class rcnt=" << classCount << ",cur cnt=" << currentCount;
        targetIds.append(targetId);
        classCounts.insert(targetId, classCount);
        lastAnimationId = Json::getValueString(reward.value(QLatin1String("animation_id")));
        lastCurrentCount = currentCount;
        Q_EMIT signal_rewardCountChanged(targetId, currentCount, classCount);
        SmallClassGroupManager::instance()->studentRewardUpdate(targetId, currentCount, classCount);
        if (!targetId.isEmpty())
            Q_EMIT NotificationCenter::instance()->signal_studentRankUpdatedScore(targetId,
                                                                                  classCount);
    }
    Q_EMIT signal_classRewardCountChanged(
            classCounts, targetIds, lastCurrentCount, lastAnimationId);
}

void DefaultImSession::registeNotifyModule(ImSessionToolBase *module)
{
    if (!module)
        return;
    const QString api = module->getApiName();
    if (!api.isEmpty())
        m_notifyModules.insert(api, module);
}

void DefaultImSession::unRegisteNotifyModule(ImSessionToolBase *module)
{
    if (!module)
        return;
    const QString api = module->getApiName();
    if (!api.isEmpty())
        m_notifyModules.remove(api);
}

void DefaultImSession::notifyUserJoinToListeners(const QString &actorId,
                                                 const QString &actorName,
                                                 const QString &actorType,
                                                 bool isJoin)
{
    for (ImSessionToolBase *module : qAsConst(m_notifyModules)) {
        if (isJoin)
            module->onUserJoin(actorId, actorName, actorType);
        else
            module->onUserJoinAck(actorId, actorName, actorType);
    }
}

void DefaultImSession::notifyUserLeaveToListeners(const QString &actorId, const QString &actorType)
{
    for (ImSessionToolBase *module : qAsConst(m_notifyModules))
        module->onUserLeave(actorId, actorType);
}

void DefaultImSession::notifySyncstateRequestToListeners(const QString &requester)
{
    if (requester.isEmpty())
        return;
    for (ImSessionToolBase *module : qAsConst(m_notifyModules))
        module->onRecvSyncStateRequest(requester);
}

void DefaultImSession::sendAllCachedInfo(const QString &target, bool isReset)
{
    if (!m_opened || isExperienceLesson())
        return;
    if (StreamSession *session = receiveStreamSession())
        session->sendCachedStreamInfo(target, isReset);
    sendSyncMessages(target);
}
