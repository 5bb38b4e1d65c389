#include "msgchannelmanager.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/hosturlcenter.h"
#include "adapter/joinprogress.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "modules/performance/performancecenter.h"
#include "notificationcenter.h"
#include "report/modules/reportchannelinfo.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportnetquality.h"
#include "utils/json.h"
#include "utils/utility.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTimerEvent>

#include <utility>

namespace {
Q_LOGGING_CATEGORY(lcChannel, "classdesk.channel")

const char kStreamType[] = "stream";
const char kClassType[] = "class";
const char kImServerKey[] = "imserverUrl";
const char kUseHttpsChannelKey[] = "key_use_https_channel";
const int kErrorTextMaxLength = 200;
const int kChannelKindToastMs = 10000;
// The kick-off leaves the push's turn of the event loop by this much.
const int kKickOffDelayMs = 1;

void logLine(const QString &line)
{
    qCDebug(lcChannel).noquote() << line;
}

void setChannelConnected(bool connected)
{
    ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState)
        context->runTimeState->setMsgChannelConnect(connected);
}

} // namespace

MsgChannelManager::MsgChannelManager()
    : SafeSingleton(false)
    , m_signalNotifier(new ChannelSignals(this))
    , m_messageCache(std::make_shared<StremMessageCache>([this](const MessageCacheItem &item) {
        sendStreamDirect(item.type, item.message, item.target, item.keyFlag, false);
    }))
    , m_onlineListCommunicator(std::make_unique<OnlineListCommunicator>(this))
{}

MsgChannelManager::~MsgChannelManager() = default;

// --- room -------------------------------------------------------------------

void MsgChannelManager::enterRoom()
{
    logLine(QStringLiteral("channellog:control enterRoom"));
    if (!m_nativeChannel) {
        m_nativeChannel = m_channelFactory ? m_channelFactory(this) : new MsgChannelNative(this);
    }
    disconnectSignals(m_currentChannel);
    m_currentChannel = m_nativeChannel;

    const QString kind = QStringLiteral("channel kind 1 (native)");
    logLine(QStringLiteral("channellog:enterRoom with ") + kind);
    if (isTestEvniornment())
        emit NotificationCenter::instance()->signal_showAutoToast(kind, kChannelKindToastMs);
    reportChannelTip(QStringLiteral("channel-kind-1-native"), QString());

    connectSignals(m_currentChannel);
    initEnterInfo();
    m_currentChannel->enterRoom();

    ReportChannelInfo::reportChannelJoin(REPORT_CHANNEL_MODE_FIRST_LOGIN);
    joinprogress::channelJoinStarted();
}

void MsgChannelManager::leaveRoom()
{
    if (m_loggedOut || !m_currentChannel)
        return;
    logLine(QStringLiteral("channellog:leaveRoom and logout"));
    resetCommunicatorsState();
    m_currentChannel->reset();
    resetEnterInfo();
    setChannelConnected(false);
}

void MsgChannelManager::initEnterInfo()
{
    m_loggedOut = false;
    m_loggedIn = false;
    m_hasLoggedIn = false;
    m_sessionLost = false;
    m_enterTime = QDateTime::currentDateTime();
    stopReportQualityTimer();
}

void MsgChannelManager::resetEnterInfo()
{
    disconnectSignals(m_currentChannel);
    m_loggedOut = true;
    m_loggedIn = false;
    m_hasLoggedIn = false;
    m_enterTime = QDateTime::currentDateTime();
    stopReportQualityTimer();
    m_messageCache->clearCachedMessage();
}

int MsgChannelManager::getEnterDuration() const
{
    return elapsedSinceEnter();
}

int MsgChannelManager::elapsedSinceEnter() const
{
    if (!m_enterTime.isValid())
        return 0;
    return int(m_enterTime.msecsTo(QDateTime::currentDateTime()));
}

void MsgChannelManager::connectSignals(MsgChannelBase *channel)
{
    if (!channel)
        return;
    const auto unique = Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection);
    connect(channel,
            &MsgChannelBase::signal_startConnect,
            this,
            &MsgChannelManager::slot_onStartConnect,
            unique);
    connect(channel,
            &MsgChannelBase::signal_loginResponse,
            this,
            &MsgChannelManager::slot_onLoginResponse,
            unique);
    connect(channel,
            &MsgChannelBase::signal_disconnect,
            this,
            &MsgChannelManager::slot_onDisconnect,
            unique);
    connect(channel,
            &MsgChannelBase::signal_sessionLost,
            this,
            &MsgChannelManager::slot_onSessionLost,
            unique);
    connect(channel,
            &MsgChannelBase::signal_loginFailed,
            this,
            &MsgChannelManager::slot_onLoginFailed,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onReciveStream,
            this,
            &MsgChannelManager::slot_onReciveStream,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onMemberChanged,
            this,
            &MsgChannelManager::slot_onMemberChanged,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onReciveLowQualityMsg,
            this,
            &MsgChannelManager::slot_onReciveLowQualityMsg,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onServerPushMessage,
            this,
            &MsgChannelManager::slot_onServerPushMessage,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onRecordLog,
            this,
            &MsgChannelManager::slot_onRecordLog,
            unique);
    connect(channel, &MsgChannelBase::signal_onPong, this, &MsgChannelManager::slot_onPong, unique);
    connect(channel,
            &MsgChannelBase::signal_onRecvUnusualNOtify,
            this,
            &MsgChannelManager::slot_onRecvUnusualNOtify,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onKeyMessageSent,
            this,
            &MsgChannelManager::slot_onCheckKeyMessageSend,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onDisplayClassOperate,
            this,
            &MsgChannelManager::slot_onDisplayClassOperate,
            unique);
    connect(channel,
            &MsgChannelBase::signal_onScanQRCodeUpload,
            this,
            &MsgChannelManager::slot_onScanQRCodeUpload,
            unique);
    if (OnlineListCommunicator *communicator = m_onlineListCommunicator.get()) {
        connect(channel,
                &MsgChannelBase::signal_onRecvOnlineMemberData,
                communicator,
                &OnlineListCommunicator::slot_onRecvOnlineMemberData,
                unique);
        connect(channel,
                &MsgChannelBase::signal_onRecvMemberStateChange,
                communicator,
                &OnlineListCommunicator::slot_onRecvMemberStateChange,
                unique);
        connect(channel,
                &MsgChannelBase::signal_onRecvSearchResultData,
                communicator,
                &OnlineListCommunicator::slot_onRecvSearchResultData,
                unique);
    }
}

void MsgChannelManager::disconnectSignals(MsgChannelBase *channel)
{
    if (!channel)
        return;
    // Every connection from the channel ends at the manager or the communicator.
    channel->disconnect(this);
    if (m_onlineListCommunicator)
        channel->disconnect(m_onlineListCommunicator.get());
}

// --- communicator -----------------------------------------------------------

OnlineListCommunicator *MsgChannelManager::getOnlineListCommunicator() const
{
    return m_onlineListCommunicator.get();
}

void MsgChannelManager::createCommunicators()
{
    m_onlineListCommunicator = std::make_unique<OnlineListCommunicator>(this);
}

void MsgChannelManager::clearCommunicators()
{
    m_onlineListCommunicator.reset();
}

void MsgChannelManager::resetCommunicatorsState()
{
    if (m_onlineListCommunicator)
        m_onlineListCommunicator->reset();
}

void MsgChannelManager::setCommunicatorsLogState(bool logIn)
{
    if (m_onlineListCommunicator)
        m_onlineListCommunicator->setLogIn(logIn);
}

// --- quality report ---------------------------------------------------------

void MsgChannelManager::startReportQualityTimer()
{
    if (m_qualityTimerId == 0)
        m_qualityTimerId = startTimer(m_qualityIntervalMs, Qt::CoarseTimer);
}

void MsgChannelManager::stopReportQualityTimer()
{
    if (m_qualityTimerId == 0)
        return;
    killTimer(m_qualityTimerId);
    m_qualityTimerId = 0;
}

void MsgChannelManager::timerEvent(QTimerEvent *event)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:timerEvent already logout"));
        stopReportQualityTimer();
        return;
    }
    // Between a disconnect and the next login the timer runs on, quietly.
    if (event->timerId() == m_qualityTimerId && m_loggedIn)
        ReportNetQuality::instance()->reportQuality();
}

// --- connection events ------------------------------------------------------

void MsgChannelManager::slot_onStartConnect()
{
    logLine(QStringLiteral("channellog:slot_onStartConnect"));
}

void MsgChannelManager::slot_onSessionLost()
{
    logLine(QStringLiteral("channellog:the server lost the channel's session"));
    m_sessionLost = true;
}

void MsgChannelManager::slot_onLoginResponse()
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:control loginResponse already logout"));
        return;
    }
    logLine(QStringLiteral("channellog:control loginResponse"));
    QTimer::singleShot(0, this, &MsgChannelManager::onLoginSucceeded);
}

void MsgChannelManager::onLoginSucceeded()
{
    // A leave between the response and now ends the enter it belonged to.
    if (m_loggedOut)
        return;
    setChannelConnected(true);
    setCommunicatorsLogState(true);

    const int elapsedMs = elapsedSinceEnter();
    const QString success = QStringLiteral("success");
    if (m_hasLoggedIn) {
        ReportChannelInfo::reportChannelJoinResult(REPORT_CHANNEL_MODE_RELOGIN,
                                                   REPORT_JOINCHANNEL_SUCCESS,
                                                   elapsedMs,
                                                   elapsedMs,
                                                   success);
        emit NotificationCenter::instance()->signal_networkReconnected();
    } else {
        ReportChannelInfo::reportChannelJoinResult(REPORT_CHANNEL_MODE_FIRST_LOGIN,
                                                   REPORT_JOINCHANNEL_SUCCESS,
                                                   elapsedMs,
                                                   elapsedMs,
                                                   success);
    }
    // Still not logged in: what was said offline goes first, straight to the channel.
    sendCachedMsgs();
    m_loggedIn = true;
    emit m_signalNotifier->streamLogInSuccess();
    if (std::exchange(m_sessionLost, false))
        emit m_signalNotifier->sessionLost();
    startReportQualityTimer();
    joinprogress::channelJoinFinished(true);
    joinprogress::channelReconnected();
    m_hasLoggedIn = true;
}

void MsgChannelManager::slot_onLoginFailed(const QString &error)
{
    logLine(QStringLiteral("channellog:loginFailed:") + error);
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onLoginFailed already logout"));
        return;
    }
    m_loggedIn = false;
    QTimer::singleShot(0, this, [this, error] { onLoginFailed(error); });
}

void MsgChannelManager::onLoginFailed(const QString &error)
{
    const int elapsedMs = elapsedSinceEnter();
    ReportChannelInfo::reportChannelJoinResult(m_hasLoggedIn ? REPORT_CHANNEL_MODE_RELOGIN
                                                             : REPORT_CHANNEL_MODE_FIRST_LOGIN,
                                               REPORT_JOINCHANNEL_FAILED,
                                               elapsedMs,
                                               elapsedMs,
                                               error);
    if (!m_hasLoggedIn) {
        // The first login of this enter failed: try the other line next.
        joinprogress::channelJoinFinished(false);
        HostUrlCenter::instance()->changeLine(QLatin1String(kImServerKey));
        HostUrlCenter::instance()->setAutoChange(QLatin1String(kImServerKey), true);
    }
    setChannelConnected(false);
    // The next enter connects over plain http.
    StateLocalSaver::saveDataBindUser(
            QLatin1String(kUseHttpsChannelKey), QStringLiteral("false"), true);
}

void MsgChannelManager::slot_onDisconnect()
{
    logLine(QStringLiteral("channellog:slot_onDisconnect"));
    m_loggedIn = false;
    QTimer::singleShot(0, this, &MsgChannelManager::onDisconnected);
}

void MsgChannelManager::onDisconnected()
{
    setCommunicatorsLogState(false);
    setChannelConnected(false);
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onDisconnect already logout"));
        return;
    }
    if (m_hasLoggedIn)
        ReportChannelInfo::reportChannelDisconnect();
    joinprogress::channelDisconnected();
    emit m_signalNotifier->streamDisconnect();
}

void MsgChannelManager::slot_onMemberChanged(int count)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onMemberChanged already logout"));
        return;
    }
    logLine(QStringLiteral("channellog:onMemberChanged:") + QString::number(count));
    QTimer::singleShot(0, this, [count] {
        emit NotificationCenter::instance()->signal_memberCountChanged(count);
    });
}

void MsgChannelManager::slot_onRecordLog(const QString tag, const QString &text)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onRecordLog already logout"));
        return;
    }
    logLine(QStringLiteral("channellog:%1:%2").arg(tag, text));
    QTimer::singleShot(0, this, [this, tag, text] { onRecordLog(tag, text); });
}

void MsgChannelManager::onRecordLog(const QString &tag, const QString &text)
{
    if (tag == QLatin1String("e")) {
        qCCritical(lcChannel).noquote()
                << QStringLiteral("channel-error-happen-") + text.left(kErrorTextMaxLength);
    }
}

void MsgChannelManager::slot_onPong(const QString latency)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onPong already logout"));
        return;
    }
    qCInfo(lcChannel).noquote() << QStringLiteral("SocketIO (Ping-Pong) Latency: ") + latency
                                           + QStringLiteral("ms");
    QTimer::singleShot(0, this, [this, latency] { onPong(latency); });
}

void MsgChannelManager::onPong(const QString &latency)
{
    bool isNumber = false;
    const int delayMs = latency.toInt(&isNumber);
    if (!isNumber)
        return;
    ReportNetQuality::instance()->updateChannelDelay(delayMs);
    if (PerformanceCenter::center)
        PerformanceCenter::center->notifyImDelay(delayMs);
}

// --- sending ----------------------------------------------------------------

void MsgChannelManager::sendStream(const QString &message,
                                   const QString &target,
                                   bool dropIfOffline)
{
    if (message.isEmpty() || !m_currentChannel || isExperienceLesson())
        return;
    const QString stream = QLatin1String(kStreamType);
    const QString notKey = QStringLiteral("0");
    if (m_loggedIn)
        sendStreamDirect(stream, message, target, notKey, dropIfOffline);
    else if (!dropIfOffline)
        m_messageCache->cacheMessage({stream, message, target, notKey});
}

void MsgChannelManager::sendStreamDirect(const QString &type,
                                         const QString &message,
                                         const QString &target,
                                         const QString &keyFlag,
                                         bool dropIfOffline)
{
    if (!m_currentChannel || isExperienceLesson())
        return;
    m_currentChannel->sendStreamByChannel(type, message, target, keyFlag, dropIfOffline);
}

void MsgChannelManager::sendLowQualityMessage(const QString &type,
                                              const QString &message,
                                              const QString &target)
{
    if (!m_loggedIn || !m_currentChannel || isExperienceLesson())
        return;
    m_currentChannel->sendLowQualityMessage(type, message, target);
}

void MsgChannelManager::sendCachedMsgs()
{
    logLine(QStringLiteral("channellog:MsgChannelManager::sendCachedMsgs"));
    m_messageCache->sendCachedMessage();
}

QString MsgChannelManager::formatReceiverListString(const QVector<QString> &receivers)
{
    return QStringList(receivers.cbegin(), receivers.cend()).join(QLatin1Char(','));
}

void MsgChannelManager::slot_onCheckKeyMessageSend(const QString &key, const QString &result)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onCheckKeyMessageSend already logout"));
        return;
    }
    QTimer::singleShot(0, this, [this, key, result] { checkKeyMessageSend(key, result); });
}

void MsgChannelManager::checkKeyMessageSend(const QString &key, const QString &result)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || !context->currentUser
        || !context->currentUser->isTeacher() || result == QLatin1String("true")) {
        return;
    }
    // Only the teacher's own start or end, while it still holds, is said again.
    const ClassEntry *entry = context->currentClass;
    const User *user = context->currentUser;
    if (key == QLatin1String("startClass") && entry->status == 2) {
        startClass(context->appId,
                   entry->getClassId(),
                   QString::number(context->appMode),
                   entry->title,
                   user->id);
    } else if (key == QLatin1String("endClass") && entry->status == 3) {
        endClass(context->appId, entry->getClassId(), user->id);
    }
}

// --- class start and end ----------------------------------------------------

void MsgChannelManager::startClass(const QString &appId,
                                   const QString &roomId,
                                   const QString &classType,
                                   const QString &className,
                                   const QString &userId)
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("appid"), appId);
    builder.addStrNode(QStringLiteral("className"), className);
    builder.addStrNode(QStringLiteral("classType"), classType);
    builder.addStrNode(QStringLiteral("cmdtype"), QStringLiteral("start"));
    builder.addStrNode(QStringLiteral("roomId"), roomId);
    builder.addStrNode(QStringLiteral("userId"), userId);
    sendClassControl(builder.toString(), QStringLiteral("start"));
}

void MsgChannelManager::endClass(const QString &appId, const QString &roomId, const QString &userId)
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("appid"), appId);
    builder.addStrNode(QStringLiteral("cmdtype"), QStringLiteral("end"));
    builder.addStrNode(QStringLiteral("roomId"), roomId);
    builder.addStrNode(QStringLiteral("userId"), userId);
    sendClassControl(builder.toString(), QStringLiteral("end"));
}

void MsgChannelManager::sendClassControl(const QString &message, const QString &operation)
{
    if (!m_currentChannel || isExperienceLesson())
        return;
    const QString type = QLatin1String(kClassType);
    const QString keyFlag = QStringLiteral("1");
    if (m_loggedIn)
        sendStreamDirect(type, message, QString(), keyFlag, false);
    else
        m_messageCache->cacheMessage({type, message, QString(), keyFlag});
    QTimer::singleShot(0, this, [operation] {
        emit NotificationCenter::instance()->signal_displayClassOperate(
                operation, QString::number(QDateTime::currentMSecsSinceEpoch()));
    });
}

// --- class start and end arriving -------------------------------------------

void MsgChannelManager::slot_onReciveStream(const QString &type, const QString &message)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onReciveStream already logout"));
        return;
    }
    if (message.isEmpty() || type.isEmpty())
        return;
    if (type != QLatin1String(kClassType)) {
        emit m_signalNotifier->streamComming(message);
        return;
    }
    // Class control never goes on to the session.
    Json reader(message);
    const QString command = reader.getString(QStringLiteral("cmdtype"));
    const QString appId = reader.getString(QStringLiteral("appid"));
    const QString roomId = reader.getString(QStringLiteral("roomId"));
    const QString userId = reader.getString(QStringLiteral("userId"));
    const QString sender = QStringLiteral("user is:") + userId;
    if (command == QLatin1String("start")) {
        onClassStarted(appId, roomId, userId);
        ReportChannelInfo::reportRecvKeyMsg(QStringLiteral("startclass"), userId, sender);
    } else if (command == QLatin1String("end")) {
        onClassEnd(appId, roomId, userId);
        ReportChannelInfo::reportRecvKeyMsg(QStringLiteral("endclass"), userId, sender);
    }
}

bool MsgChannelManager::isClassControlAccepted(const QString &appId,
                                               const QString &roomId,
                                               const QString &userId) const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || !context->currentUser)
        return false;
    const ClassEntry *entry = context->currentClass;
    if (entry->getClassId() != roomId || context->appId != appId
        || context->currentUser->id == userId) {
        return false;
    }
    // "userId" is the sender's own word: where the class names its teacher,
    // nobody else starts or ends it.
    if (!entry->teacherId.isEmpty() && entry->teacherId != userId) {
        qCWarning(lcChannel).noquote()
                << QStringLiteral("channellog:class control from %1, not the class's teacher: "
                                  "ignored")
                           .arg(userId);
        return false;
    }
    return true;
}

void MsgChannelManager::onClassStarted(const QString &appId,
                                       const QString &roomId,
                                       const QString &userId)
{
    logLine(QStringLiteral("MsgChannelManager::onClassStarted:roomId=%1,appId=%2,curuserId=%3")
                    .arg(roomId, appId, userId));
    if (!isClassControlAccepted(appId, roomId, userId))
        return;
    logLine(QStringLiteral("-- classStartedFromIm pass"));
    ClassEntry *entry = ClientContext::clientContext->currentClass;
    if (entry->status > 1)
        return;
    entry->status = 2;
    emit NotificationCenter::instance()->signal_classStarted(entry);
}

void MsgChannelManager::onClassEnd(const QString &appId,
                                   const QString &roomId,
                                   const QString &userId)
{
    logLine(QStringLiteral("MsgChannelManager::onClassEnd:roomId=%1,appId=%2,userId=%3")
                    .arg(roomId, appId, userId));
    if (!isClassControlAccepted(appId, roomId, userId))
        return;
    const ClientContext *context = ClientContext::clientContext;
    ClassEntry *entry = context->currentClass;
    if (entry->status > 2)
        return;
    entry->status = 3;
    if (context->currentUser->isStudent()) {
        entry->actualEndTime = QDateTime::currentDateTime();
        logLine(QStringLiteral("-- student class acc end time is ")
                + entry->actualEndTime.toString(Qt::ISODateWithMs));
    }
    emit NotificationCenter::instance()->signal_classEnd(entry);
}

// --- server pushes, notices and uploads -------------------------------------

void MsgChannelManager::slot_onServerPushMessage(const QString &type, const QString &message)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onServerPushMessage already logout"));
        return;
    }
    logLine(QStringLiteral("channellog:onServerPushMessage,type:%1,message:%2").arg(type, message));
    QTimer::singleShot(0, this, [this, type, message] { onServerPush(type, message); });
}

void MsgChannelManager::onServerPush(const QString &type, const QString &message)
{
    NotificationCenter *hub = NotificationCenter::instance();
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (type == QLatin1String("award")) {
        // The server may push one reward more than once.
        if (message.isEmpty() || message == m_lastAwardMessage)
            return;
        emit m_signalNotifier->controlMessageReceived(ChannelSignals::kRewardControlMessage,
                                                      message);
        m_lastAwardMessage = message;
    } else if (type == QLatin1String("force_exit")) {
        // The account entered the class elsewhere; leaving is the views' part.
        m_loggedIn = false;
        logLine(QStringLiteral("channellog:receive re-enter room notify"));
        emit hub->signal_recvForceExitNotify();
        emit hub->signal_leaveRoom(entry, eLeaveFromForceExit);
        ReportCommonLog::keyInfo(
                QStringLiteral("common"), QStringLiteral("1"), QStringLiteral("force_exit"));
    } else if (type == QLatin1String("room_expired")) {
        logLine(QStringLiteral("channellog:Room Expired"));
        emit hub->signal_leaveRoom(entry, eLeaveFromRoomExpired);
    } else if (type == QLatin1String("redEnvelope")) {
        // The red-packet game's server speaks in the teacher's name: its
        // messages take the road of the class's own, where the game's
        // session obeys the class's teacher only.
        emit m_signalNotifier->streamComming(message);
    } else if (type == QLatin1String("kick_off")) {
        logLine(QStringLiteral("channellog: kick other off:") + message);
        const QString uid = Json(message).getString(QStringLiteral("uid"));
        // The hub lives as long as the program, so the emission is never lost.
        QTimer::singleShot(
                kKickOffDelayMs, hub, [hub, uid] { emit hub->signal_kickOtherOff(uid); });
    }
}

void MsgChannelManager::slot_onRecvUnusualNOtify(const QString notice)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onRecvUnusualNOtify already logout"));
        return;
    }
    logLine(QStringLiteral("channellog:onRecvUnusualNOtify:") + notice);
    Json reader(notice);
    if (reader.getString(QStringLiteral("mtype")) != QLatin1String("user_delete"))
        return;
    const QString userId
            = Json(reader.getString(QStringLiteral("message"))).getString(QStringLiteral("userid"));
    logLine(QStringLiteral("channellog:user is deleted:") + userId);
    emit NotificationCenter::instance()->signal_userDeleted(userId);
}

void MsgChannelManager::slot_onDisplayClassOperate(const QString operation, const QString time)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onDisplayClassOperate already logout"));
        return;
    }
    QTimer::singleShot(0, this, [operation, time] {
        emit NotificationCenter::instance()->signal_displayClassOperate(operation, time);
    });
}

void MsgChannelManager::slot_onScanQRCodeUpload(const QString notice)
{
    if (m_loggedOut) {
        logLine(QStringLiteral("channellog:slot_onScanQRCodeUpload already logout"));
        return;
    }
    logLine(QStringLiteral("MsgChannelManager::onScanQRCodeUpload:") + notice);
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser || !context->currentClass) {
        logLine(QStringLiteral(
                "MsgChannelManager::onScanQRCodeUpload:user is null or class is null"));
        return;
    }
    Json reader(notice);
    const QString provider = reader.getString(QStringLiteral("provider"));
    const QString userId = reader.getString(QStringLiteral("userid"));
    const QString url = reader.getString(QStringLiteral("url"));
    const QString roomId = reader.getString(QStringLiteral("roomid"));
    const QString currentUserId = context->currentUser->id;
    const QString currentRoomId = context->currentClass->getClassId();
    // An upload is taken only by the user who made it, in the room it was made in.
    if (roomId != currentRoomId || userId != currentUserId) {
        logLine(QStringLiteral("MsgChannelManager::onScanQRCodeUpload:info is not right:curuser:%1,"
                               "curroomid:%2")
                        .arg(currentUserId, currentRoomId));
        return;
    }
    NotificationCenter *hub = NotificationCenter::instance();
    if (provider == QLatin1String("tuya")) {
        QTimer::singleShot(0, this, [hub, provider, url] {
            emit hub->signal_scanUploadSuccess(provider);
            emit hub->signal_scribbleInsertRemoteImage(url);
        });
    } else if (provider == QLatin1String("exercises")) {
        emit hub->signal_scanUploadSuccess(provider);
        emit hub->signal_scanQRCodeUpload(url);
    }
}

void MsgChannelManager::slot_onReciveLowQualityMsg(const QString &type, const QString &message)
{
    if (m_loggedOut)
        return;
    QTimer::singleShot(0, this, [this, type, message] { onReciveLowQualityMsg(type, message); });
}

void MsgChannelManager::onReciveLowQualityMsg(const QString &type, const QString &message)
{
    // These two take the road of every other in-class message.
    if (type == QLatin1String("netquality") || type == QLatin1String("streamtalker"))
        emit m_signalNotifier->streamComming(message);
}

// --- rewards and member-list requests ---------------------------------------

void MsgChannelManager::sendRewardMsg(const QString &roomId, const QString &content)
{
    Q_UNUSED(roomId)
    if (!m_currentChannel || isExperienceLesson())
        return;
    sendRewardInner(QStringLiteral("award_new"), content, QString());
}

void MsgChannelManager::sendRewardInner(const QString &type,
                                        const QString &content,
                                        const QString &target)
{
    if (!m_currentChannel || isExperienceLesson())
        return;
    m_currentChannel->sendRewardByChannel(type, content, target);
}

void MsgChannelManager::sendOnlineMembeListReq(int start, int end)
{
    if (!m_currentChannel || isExperienceLesson())
        return;
    logLine(QStringLiteral("channellog::sendOnlineMembeListReq:start:%1,end:%2")
                    .arg(QString::number(start), QString::number(end)));
    m_currentChannel->sendOnlineMembeListReq(start, end);
}

void MsgChannelManager::sendLargeClassMemberSearchReq(const QString &keyword)
{
    if (!m_currentChannel || isExperienceLesson())
        return;
    logLine(QStringLiteral("channellog::sendLargeClassMemberSearchReq:") + keyword);
    m_currentChannel->sendLargeClassMemberSearchReq(keyword);
}
