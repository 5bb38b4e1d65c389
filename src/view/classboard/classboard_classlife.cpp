#include "view/classboard/classboard.h"

#include "adapter/captureadapter.h"
#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/streamcontext.h"
#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/commandcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/joinstatehandler.h"
#include "controller/remotedevicechecksession.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/randomrollcall/randomrollcallmanger.h"
#include "notificationcenter.h"
#include "plugins/lightweight/plugincontext.h"
#include "report/modules/audiocomereporter.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribbleroom.h"
#include "setup/setupmanager.h"
#include "utils/utility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/toasttipmanager.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/headview/classboardactionframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/memberlist/studentrankdatas.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/floatpreviewautoadjustmgr.h"
#include "view/responder/respondertool.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"
#include "view/timer/timertool.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char kNetworkOfflineKey[] = "networkOfflineTip";

// A student follows the teacher's choice of the students' mirror from the
// start of the in-class session; the other roles fetch at each login of the
// channel.
void fetchTeacherSettingAsStudent()
{
    const User *self = classboard::currentUser();
    const ImSession *session = ImSession::imSession;
    if (self && self->isStudent() && session && session->isSessionStarted())
        SetupManager::instance()->GetTeacherSetting();
}

} // namespace

QJsonObject classboard::peerMessage(const QString &text, const char *what)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!document.isObject()) {
        qCWarning(lcClassBoard).noquote() << QStringLiteral("ClassBoard::%1: not a JSON object: %2")
                                                     .arg(QLatin1String(what), error.errorString());
        return {};
    }
    return document.object();
}

void ClassBoard::connectClassLife()
{
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &ClassBoard::classStatusUpdated);
    connect(hub, &NotificationCenter::signal_classStarted, this, &ClassBoard::classStarted);
    connect(hub, &NotificationCenter::signal_classEnd, this, &ClassBoard::classEnd);
    connect(hub, &NotificationCenter::signal_leaveRoom, this, &ClassBoard::classToLeave);
    connect(hub, &NotificationCenter::signal_refreshClassroom, this, &ClassBoard::refreshClassroom);
    connect(hub,
            &NotificationCenter::signal_networkStateChanged,
            this,
            &ClassBoard::onNetworkStateChanged);
    connect(hub, &NotificationCenter::signal_displayChanged, this, &ClassBoard::onDisplayChanged);
    connect(hub,
            &NotificationCenter::signal_saveSingleBlackBoard,
            this,
            &ClassBoard::slot_saveSingleBlackBoard);
    connect(hub, &NotificationCenter::signal_takeSnapshot, this, &ClassBoard::slot_takeSnapShoot);
    connect(hub, &NotificationCenter::signal_openLocalMedia, this, &ClassBoard::onOpenLocalMedia);
    // The chat's menu hides before the dialog opens.
    connect(hub,
            &NotificationCenter::signal_scanuploadshot,
            this,
            &ClassBoard::slot_scanUpload,
            Qt::QueuedConnection);
}

void ClassBoard::connectSessions()
{
    if (ImSession *session = ImSession::imSession) {
        // The channel joined the room: the board joins the class room.
        connect(session,
                &ImSession::signal_joined,
                this,
                &ClassBoard::joinClassRoom,
                Qt::UniqueConnection);
        connect(session,
                &ImSession::signal_userJoined,
                this,
                &ClassBoard::userJoined,
                Qt::UniqueConnection);
        connect(session,
                &ImSession::signal_teacherJoined,
                this,
                &ClassBoard::userJoined,
                Qt::UniqueConnection);
        connect(session,
                &ImSession::signal_userJoinedAck,
                this,
                &ClassBoard::userJoinedAck,
                Qt::UniqueConnection);
        connect(session,
                &ImSession::signal_teacherJoinedAck,
                this,
                &ClassBoard::userJoinedAck,
                Qt::UniqueConnection);
        connect(session,
                &ImSession::signal_userLeft,
                this,
                &ClassBoard::userLeft,
                Qt::UniqueConnection);
    }
    if (UserManager *users = UserManager::soleInstance)
        connect(users,
                &UserManager::signal_userStateUpdated,
                this,
                &ClassBoard::updateUserState,
                Qt::UniqueConnection);
    connectClassRewards();
    if (StreamSession *stream = StreamContext::streamSession) {
        connect(stream,
                &StreamSession::signal_enteredStreamRoom,
                this,
                &ClassBoard::enteredStreamRoom,
                Qt::UniqueConnection);
    }
}

void ClassBoard::updateUserState(const UserState *state)
{
    if (!state)
        return;
    if (m_coreVideoFrame)
        m_coreVideoFrame->updateUserState(state);
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->updateUserState(state);
}

void ClassBoard::enterClassSessions()
{
    ChannelWithBypassAgent::instance()->enter(MsgChannelManager::instance()->getSignalNotifier());
    // The chat panel opens the session when it builds its chat, which it does
    // once per page; later class rooms of the page, and those without a chat
    // panel, rely on this: without an open session the main window's join is
    // refused and the class room never gets ready. An experience lesson says
    // nothing in class and keeps the session closed.
    ImSession *session = ImSession::imSession;
    if (session && !session->isOpen() && m_currentClass && !isExperienceLesson())
        session->open(QString());
}

void ClassBoard::enterMessageChannel()
{
    // By the time of the join the main window knows the channel's address.
    // What is said before the login waits in the channel's cache. A channel
    // in the room already is left alone: entering again would log in anew
    // and drop what is under way.
    MsgChannelManager *channel = MsgChannelManager::instance();
    if (!isExperienceLesson() && channel->isLoggedOut())
        channel->enterRoom();
    if (ImSession *session = ImSession::imSession)
        session->startSession();
}

void ClassBoard::leaveClassSessions()
{
    // The session has said its leave by now (the page leaves it first).
    MsgChannelManager::instance()->leaveRoom();
    ChannelWithBypassAgent::instance()->leave();
}

bool ClassBoard::isOwnClass(const ClassEntry *entry) const
{
    return entry && m_currentClass && entry == m_currentClass.data();
}

int ClassBoard::getCurrentClassStatus() const
{
    return m_currentClass ? m_currentClass->status : 0;
}

bool ClassBoard::joinClassRoom(const QString &roomId)
{
    if (!m_currentClass || m_currentClass->roomId != roomId) {
        qCWarning(lcClassBoard).noquote()
                << "ClassBoard::joinClassRoom: not the current class's room:" << roomId;
        return false;
    }
    qCInfo(lcClassBoard).noquote() << "ClassBoard::joinClassRoom:" << roomId;
    enterMessageChannel();
    AudioComeReporter::instance()->enterRoom();
    if (m_classController) {
        m_classController->setRoomState(ClassController::RoomJoining);
        // In the class from here on: the own devices' changes (a mute, a
        // failing microphone) are told to the others and to the own seat.
        m_classController->onEnterRoom();
    }
    if (m_headerBar)
        m_headerBar->setCurrentClass(m_currentClass);
    if (m_actionFrame)
        m_actionFrame->showPlaybackChangeChannelButton(false);
    checkClassRoomStatus();
    fetchTeacherSettingAsStudent();
    // The daily device test, offered as the class is joined.
    testDevices();
    return true;
}

PluginContext *classboard::pluginContext()
{
    return ClientContext::clientContext ? ClientContext::clientContext->pluginContext : nullptr;
}

void ClassBoard::checkClassRoomStatus()
{
    if (!m_currentClass || !m_currentClass->isLiteWeightClassEntry()) {
        requestClassStatus();
        return;
    }
    // Connected already by the set-up; the unique connection only makes sure.
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_classStatusUpdated,
            this,
            &ClassBoard::classStatusUpdated,
            Qt::UniqueConnection);
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->checkRoomStatus(m_currentClass);
    else
        qCWarning(lcClassBoard) << "ClassBoard::checkClassRoomStatus: no plug-in context";
}

void ClassBoard::requestClassStatus()
{
    const ClientContext *context = ClientContext::clientContext;
    BusinessService *service = context ? context->businessService : nullptr;
    const User *self = context ? context->currentUser.data() : nullptr;
    if (!service || !self || !m_currentClass)
        return;
    const ClassStatusResult result
            = service->getClassStatus(context->appId, m_currentClass->roomId, self->token);
    if (!result.isOk()) {
        qCWarning(lcClassBoard).noquote()
                << "ClassBoard::requestClassStatus: failed:" << result.message;
        return;
    }
    // The class may have gone while the answer was awaited.
    if (!m_currentClass)
        return;
    // The entry takes the status and tells the hub only of a change; the
    // status heard on joining is news to every part of the room all the
    // same (the board and its bars get ready, the one-to-one side panel
    // with its seats shows), so an unchanged one is told here.
    const int before = m_currentClass->status;
    Q_EMIT service->signal_classStatusResult(result);
    if (m_currentClass && m_currentClass->status == before)
        Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_currentClass);
}

void ClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    if (!isOwnClass(entry) || m_leaveFrom != eLeaveFromNone)
        return;
    if (m_headerBar)
        m_headerBar->classStatusUpdated(entry);
    if (m_actionFrame)
        m_actionFrame->classStatusUpdated(entry);
    if (!m_statusHeard) {
        m_statusHeard = true;
        // The class room is ready: the bars' commands work from now on.
        enableCommands(true);
        Q_EMIT signal_ready();
    }
    switch (entry->status) {
    case 1:
    case 2:
        if (!m_unfinishedClassJoined)
            joinUnfinishedClassRoom();
        if (entry->status == 2)
            updateClassEndTime();
        break;
    case 3:
        maskContentFrame(QStringLiteral("classOver"));
        replayFinishedClass();
        break;
    case 4:
        maskContentFrame(QStringLiteral("classexpirehint"));
        break;
    default:
        break;
    }
}

void ClassBoard::joinUnfinishedClassRoom()
{
    qCInfo(lcClassBoard) << "ClassBoard::joinUnfinishedClassRoom";
    m_unfinishedClassJoined = true;
    m_classAlreadyReset = false;
    Q_EMIT signal_unfinishedClassJoin(m_currentClass);
    scribbleInit();
    enterScribbleRoom();
    unmaskContentFrame();
    if (RandomRollCallManger *randomCall = this->randomCall())
        randomCall->enterRoom();
    initializeStudentRank();
    connectRecordSignal();
    startPerformanceMonitor();
    if (StreamSession *stream = StreamContext::streamSession) {
        JoinStateHandler::instance()->startAvJoin();
        stream->enterStreamRoom(m_currentClass->roomId);
    }
}

void ClassBoard::scribbleInit()
{
    switch (classboard::appMode()) {
    case AppMode1vsN:
    case AppModeSmallClass:
        m_scribbleRoomType = 2;
        break;
    case AppModeLargeClass:
        m_scribbleRoomType = 3;
        break;
    default:
        m_scribbleRoomType = 1;
        break;
    }
}

void ClassBoard::replaceScribbleRoom()
{
    m_scribbleRoom = QSharedPointer<ScribbleRoom>::create();
    m_scribbleRoom->bindScribbleFrame(m_scribbleFrame);
    Q_EMIT signal_scribbleRoomReplaced(m_scribbleRoom);
}

void ClassBoard::lendScribbleRoom(ScribbleFrame *frame)
{
    followScribbleRoom(frame, [frame](const QSharedPointer<ScribbleRoom> &room) {
        frame->setScribbleRoom(room.data());
    });
}

void ClassBoard::followScribbleRoom(QObject *receiver,
                                    std::function<void(const QSharedPointer<ScribbleRoom> &)> take)
{
    connect(this, &ClassBoard::signal_scribbleRoomReplaced, receiver, take);
    take(m_scribbleRoom);
}

void ClassBoard::enterScribbleRoom()
{
    // The role board initialises the room in scribbleInit(); a room whose
    // engine could not be loaded is not entered, and no join is awaited.
    if (!m_scribbleRoom || !m_scribbleRoom->isInitialized()) {
        qCInfo(lcClassBoard) << "ClassBoard::enterScribbleRoom: no whiteboard engine";
        return;
    }
    const User *self = classboard::currentUser();
    JoinStateHandler::instance()->startScribbleJoin();
    m_scribbleRoom->EnterRoom(Scribble::seatRole(m_scribbleRole),
                              m_currentClass->roomId,
                              self ? self->id : QString(),
                              Scribble::roomType(m_scribbleRoomType));
}

void ClassBoard::initializeStudentRank()
{
    getStudentRankDatas()->initialize();
    UserManager *users = UserManager::soleInstance;
    if (!users)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    for (const User *student : users->getStudents()) {
        const UserState *state = users->getUserState(student->id);
        Q_EMIT hub->signal_studentRankUpdatedUser(
                student->id, student->avatar, student->name, state ? state->getStarNum() : 0);
    }
}

// The event object exists only while a class is recorded on this client.
void ClassBoard::connectRecordSignal()
{
    if (RecordAdapterSignal *recorder = RecordAdapter::getRecordSignal())
        connect(recorder,
                &RecordAdapterSignal::signal_recordException,
                this,
                &ClassBoard::onDesktopRecordFailed,
                Qt::UniqueConnection);
}

void ClassBoard::disconnectRecordSignal()
{
    if (RecordAdapterSignal *recorder = RecordAdapter::getRecordSignal())
        disconnect(recorder,
                   &RecordAdapterSignal::signal_recordException,
                   this,
                   &ClassBoard::onDesktopRecordFailed);
}

void ClassBoard::enteredStreamRoom(const QString &roomId)
{
    if (!m_currentClass || roomId != m_currentClass->roomId)
        return;
    qCInfo(lcClassBoard).noquote() << "ClassBoard::enteredStreamRoom:" << roomId;
    if (ImSession *session = ImSession::imSession)
        session->startSession();
    // Device checks are taken only while in the stream room.
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance)
        checks->startSession();
    fetchTeacherSettingAsStudent();
    if (m_classController) {
        m_classController->setRoomState(ClassController::RoomJoined);
        // What follows the media room (a large class's mix among them) asks
        // the device controller whether it is in it.
        if (DeviceController *devices = m_classController->getDeviceController())
            devices->enterStreamRoom(true);
    }
    JoinStateHandler::instance()->avJoinFinished(true);
    if (m_actionFrame)
        m_actionFrame->onStreamContextInitialized();
    publishOwnCamera();
    m_cameraPublishReady = m_cameraCapture && !m_cameraCapture->publishStreamId().isEmpty();
    const User *self = classboard::currentUser();
    Q_EMIT NotificationCenter::instance()->signal_enterClassRoomReq(m_currentClass->getClassId(),
                                                                    self ? self->id : QString());
}

void ClassBoard::classStarted(const ClassEntry *entry)
{
    if (!isOwnClass(entry))
        return;
    qCInfo(lcClassBoard) << "ClassBoard::classStarted";
    if (m_headerBar)
        m_headerBar->classStart(entry);
    if (m_actionFrame)
        m_actionFrame->classStarted(entry);
    if (!m_unfinishedClassJoined)
        joinUnfinishedClassRoom();
    else
        unmaskContentFrame();
    updateClassEndTime();
    // An experience lesson's chat page shows the start as a hint of its own.
    if (m_currentClass && m_currentClass->lessonType == 2) {
        m_currentClass->status = 2;
        Q_EMIT NotificationCenter::instance()->signal_experienceLessonStatusChanged(m_currentClass);
    }
}

void ClassBoard::updateClassEndTime()
{
    if (!m_currentClass || !m_currentClass->chargingRoom)
        return;
    // The local end time follows the server's clock; without one the
    // scheduled end stands.
    const QDateTime end = m_currentClass->localEndTime.isValid() ? m_currentClass->localEndTime
                                                                 : m_currentClass->endTime;
    // Without any end time the class would end a second later.
    if (!end.isValid()) {
        qCWarning(lcClassBoard) << "ClassBoard::updateClassEndTime: the class has no end time";
        return;
    }
    setChargingClassEntTime(end);
}

void ClassBoard::classEnd(const ClassEntry *entry)
{
    if (!isOwnClass(entry))
        return;
    qCInfo(lcClassBoard) << "ClassBoard::classEnd";
    if (m_headerBar)
        m_headerBar->classEnd(entry);
    if (m_actionFrame) {
        m_actionFrame->classEnd(entry);
        m_actionFrame->showPlaybackChangeChannelButton(false);
    }
    maskContentFrame(QStringLiteral("classOver"));
    m_cameraPublishReady = false;
    leaveStreamRoom();
    classEndReset();
}

void ClassBoard::classEndReset()
{
    m_classAlreadyReset = true;
    closeTimerWindow();
}

void ClassBoard::closeTimerWindow()
{
    if (TimerTool *tool = timer())
        tool->closeWindow();
}

TimerTool *ClassBoard::timer()
{
    return qobject_cast<TimerTool *>(classTool(ToolName::timer));
}

ResponderTool *ClassBoard::responder()
{
    return qobject_cast<ResponderTool *>(classTool(ToolName::responder));
}

RandomRollCallManger *ClassBoard::randomCall()
{
    return qobject_cast<RandomRollCallManger *>(classTool(ToolName::randomRollCall));
}

void ClassBoard::leaveStreamRoom()
{
    // A running device check ends with the class, with notice to the peer.
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::soleInstance)
        checks->endSession();
    withdrawOwnCamera();
    if (StreamSession *stream = StreamContext::streamSession) {
        if (m_currentClass)
            stream->leaveStreamRoom(m_currentClass->roomId);
    }
}

User *ClassBoard::userJoined(const QString &userInfo)
{
    const QJsonObject message = classboard::peerMessage(userInfo, "userJoined");
    const QString id = message.value(QLatin1String("actorId")).toString();
    UserManager *users = UserManager::soleInstance;
    if (id.isEmpty() || !users) {
        qCWarning(lcClassBoard) << "ClassBoard::userJoined: no actor in the message";
        return nullptr;
    }
    User *user = users->addUser(id,
                                message.value(QLatin1String("actorName")).toString(),
                                message.value(QLatin1String("actorType")).toString(),
                                QString(),
                                QString());
    // A join said again after a lost session names no client: the user
    // still runs the one its first join named, whose type decides, say,
    // whether an assistant may check the user's devices.
    const QString clientType = message.value(QLatin1String("clientType")).toString();
    if (!clientType.isEmpty())
        user->clientType = clientType;
    user->setClientVersion(message.value(QLatin1String("version")).toVariant().toInt());
    if (UserState *state = users->getUserState(id)) {
        state->setOnline(true);
        state->setJoined(true);
    }
    qCInfo(lcClassBoard).noquote() << "ClassBoard::userJoined:" << id << user->type;
    closeDeviceCheckOf(id);
    return user;
}

User *ClassBoard::userJoinedAck(const QString &message)
{
    // Registered as a join, but not through the role's override: a role
    // board that handles both would handle an acknowledgement twice.
    return ClassBoard::userJoined(message);
}

QString ClassBoard::userLeft(const QString &message)
{
    const QString id = classboard::peerMessage(message, "userLeft")
                               .value(QLatin1String("actorId"))
                               .toString();
    if (id.isEmpty())
        qCWarning(lcClassBoard) << "ClassBoard::userLeft: no actor in the message";
    else
        qCInfo(lcClassBoard).noquote() << "ClassBoard::userLeft:" << id;
    return id;
}

void ClassBoard::onNetworkStateChanged(bool connected)
{
    if (!connected) {
        if (m_networkOfflineToastId != -1)
            return;
        m_networkOfflineTime = QDateTime::currentDateTime();
        ToastTipManager *toasts = ToastTipManager::instance();
        m_networkOfflineToastId
                = toasts->makeToast(ToastTip_Manual, QLatin1String(kNetworkOfflineKey), 0, nullptr);
        return;
    }
    if (m_networkOfflineToastId == -1)
        return;
    ToastTipManager::instance()->closeTip(m_networkOfflineToastId);
    m_networkOfflineToastId = -1;
    const QDateTime online = QDateTime::currentDateTime();
    reportNetworkOffline(QStringLiteral("offline=%1,online=%2,seconds=%3")
                                 .arg(m_networkOfflineTime.toString(Qt::ISODate),
                                      online.toString(Qt::ISODate),
                                      QString::number(m_networkOfflineTime.secsTo(online))));
}

void ClassBoard::classToLeave(const ClassEntry *entry, eLeaveFrom reason)
{
    if (!entry || isOwnClass(entry))
        exitClassRoom(reason);
}

void ClassBoard::refreshClassroom()
{
    if (!m_classController || m_classController->getRoomState() == ClassController::RoomNone)
        return;
    exitClassRoom(eLeaveFromRefresh);
}

void ClassBoard::exitClassRoom(eLeaveFrom reason)
{
    if (m_leaveFrom != eLeaveFromNone) {
        qCInfo(lcClassBoard) << "ClassBoard::exitClassRoom: already leaving, ignored" << reason;
        return;
    }
    qCInfo(lcClassBoard) << "ClassBoard::exitClassRoom:" << reason;
    m_leaveFrom = reason;
    FloatPreviewAutoAdjustMgr::instance()->initIsAutoAdjustOn(false);
    const ClassEntry *entry = m_currentClass;
    Q_EMIT NotificationCenter::instance()->signal_aboutToleaveRoom(entry, reason);
    if (m_classController)
        m_classController->setRoomState(ClassController::RoomLeaving);
    if (classboard::isUnfinished(getCurrentClassStatus()) && reason != eLeaveFromWithoutPrepare)
        prevExitClassRoom();
    postExitClassRoom();
    endPerformanceMonitor();
    leaveStreamRoom();
    // Courseware still downloading belongs to the class being left.
    WebPPTCacheWrapper::stopAll();
    // The modules stay with the board; a new class registers them again.
    unRegisteImSession();
    if (m_classController) {
        m_classController->onLeaveRoom();
        m_classController->setRoomState(ClassController::RoomNone);
    }
    Q_EMIT signal_leave(entry, reason);
}

void ClassBoard::prevExitClassRoom()
{
    gatherManager()->leave();
    if (RandomRollCallManger *randomCall = this->randomCall())
        randomCall->leaveRoom();
}

void ClassBoard::postExitClassRoom() {}

void ClassBoard::enableCommands(bool enabled)
{
    if (m_classController)
        m_classController->getCommandController()->enable(enabled);
}

void ClassBoard::reset()
{
    closeTimerWindow();
    SetupManager::instance()->unInitdata();
    enableCommands(false);
    leaveClassSessions();
    disconnectRecordSignal();
    endPerformanceMonitor();
    if (RandomRollCallManger *randomCall = this->randomCall())
        randomCall->leaveRoom();
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->reset();
    m_scribbleRoom->uninitialize();
    m_webOnlineTest->reset();
    closeOnlineTestPopup();
    closeOnlineTestDialog(false);
    m_leaveFrom = eLeaveFromNone;
    m_statusHeard = false;
    m_unfinishedClassJoined = false;
    m_cameraPublishReady = false;
    m_isScreenSharing = false;
    m_showingSharedScreen = false;
    replaceScribbleRoom();
    resetStreams();
    FloatPreviewAutoAdjustMgr::instance()->reset();
    leaveClassRewards();
    ExercisesManager::instance()->closeView();
    if (m_scribbleFrame)
        m_scribbleFrame->reset();
    if (m_headerBar)
        m_headerBar->reset();
    if (m_actionFrame)
        m_actionFrame->reset();
    if (m_networkOfflineToastId != -1) {
        ToastTipManager::instance()->closeTip(m_networkOfflineToastId);
        m_networkOfflineToastId = -1;
    }
    m_currentClass
            = ClientContext::clientContext ? ClientContext::clientContext->currentClass : nullptr;
}

void ClassBoard::onDesktopRecordFailed(int code, const QString &message)
{
    qCWarning(lcClassBoard).noquote().nospace()
            << "ClassBoard::onDesktopRecordFailed:code=" << code << ",message=" << message;
}
