// Participants on the teacher's board: what a join, a join acknowledgement
// and a leave do, the check of a joining student's client, and the choice
// of the class's media engine with that client.

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/channelmsgdefine/userstatesyncmessage.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "plugins/lightweight/plugincontext.h"
#include "report/modules/reportcommonlog.h"
#include "utils/democontroller/versionhelper.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesmanager.h"
#include "view/mainwindow.h"

#include <QJsonObject>

namespace {

const int kOldClientToastMs = 8000;
const int kNoCommonEngineToastMs = 3000;
// A student joining later than this on another engine moves the teacher.
const int kLateJoinMs = 60000;
// The engines this client can run.
const char kKnownStreamServices[] = "trtc;zego;rtc;qx";

QString participantsRunningStreamService()
{
    return ClientContext::clientContext ? ClientContext::clientContext->streamService : QString();
}

DeviceController *deviceController(ClassController *controller)
{
    return controller ? controller->getDeviceController() : nullptr;
}

int timeSinceEnteringRoom()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->runTimeState ? context->runTimeState->getTimeSpanFromEnterRoom() : 0;
}

QString studentText(const char *key, const QString &actorName)
{
    return UISettings::instance()->getString(QLatin1String(key)).arg(actorName);
}

} // namespace

void TeacherClassBoard::setRoomClock(std::function<int()> clock)
{
    m_roomClock = std::move(clock);
}

User *TeacherClassBoard::userJoined(const QString &userInfo)
{
    User *user = ClassBoard::userJoined(userInfo);
    const int status = getCurrentClassStatus();
    if (!user || (status != 1 && status != 2))
        return user;
    // The teacher is about to change engine: the rest waits for the re-join.
    if (user->isStudent() && !checkStudentClient(userInfo, false))
        return user;
    const int appMode = classboard::appMode();
    const QString uid = user->id;
    if (appMode == AppModeSmallClass)
        SmallClassGroupManager::instance()->sendSmallClassGroupInfo(false);
    openDocumentsFor(uid);
    if (status == 2 && m_classController && m_classController->isStrongIntractive())
        sendClassStateTo(*user);
    if (classboard::isSmallClassMode("partial") && m_authorizedStreams.contains(uid))
        reauthorizeUserStreamForSmallClass(uid, m_authorizedStreams.value(uid));
    if (m_isScreenSharing)
        tellScreenShareMicrophone();
    // Muted before the controller queues the newcomer's mute state, which
    // it reads at once: muted after, the queued state would unmute it.
    if (classboard::isSmallClassMode("super")) {
        if (DeviceController *devices = deviceController(m_classController))
            devices->muteAudio(true, uid, true, false, true);
    }
    if (appMode != AppModeLargeClass && m_classController)
        m_classController->onUserJoin(user->type, uid, user->name);
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->onUserJoined(user);
    markJoined(uid, true);
    syncTimerState(uid);
    if (isPlainGroupClass())
        syncFloatPreviewInfosList(uid);
    slot_syncNote(uid);
    ExercisesManager::instance()->reSendLastMsg(uid);
    return user;
}

// The newcomer opens the documents the teacher has open, unless they reach
// it as video.
void TeacherClassBoard::openDocumentsFor(const QString &uid)
{
    if (!m_classController || m_classController->publicDocumentByVideo() || !m_DocManager
        || !m_classController->useOnlineDocument())
        return;
    const QList<DocContainer *> containers = m_DocManager->getActivateDocContainers();
    for (const DocContainer *container : containers) {
        if (container->doc())
            container->doc()->remoteOpen(uid);
    }
}

// The old-client tip and the engine match for a student's join or
// acknowledgement; false when the teacher changes engine for the student.
bool TeacherClassBoard::checkStudentClient(const QString &userInfo, bool isAck)
{
    const QJsonObject message = classboard::peerMessage(userInfo, "checkStudentClient");
    judgeStudentIsOldVersionAndMakeTip(ns_json::textOf(message, "actorName"),
                                       ns_json::textOf(message, "clientType"),
                                       message.value(QLatin1String("version")).toVariant().toInt());
    return matchStudentStreamService(userInfo, isAck);
}

// A newcomer to a running class learns its stars, starts without drawing
// rights and hears everybody else's state.
void TeacherClassBoard::sendClassStateTo(const User &newcomer)
{
    const QString uid = newcomer.id;
    if (const ClientContext *context = ClientContext::clientContext) {
        if (context->classReward)
            context->classReward->getRewardCount(uid);
    }
    UserManager *users = UserManager::soleInstance;
    if (!users)
        return;
    const bool newSync = versionhelper::isSupportNewUserStateSyc(newcomer.getClientVersion());
    AllUserStateMessage message;
    if (newSync)
        message.init();
    const QList<QString> ids = users->getUserIds();
    for (const QString &id : ids) {
        UserState *state = users->getUserState(id);
        if (id == uid)
            state->setAuthorize(false, true, true);
        else if (newSync)
            message.addUserState(id,
                                 state->isHandup(),
                                 state->isAuthorized(),
                                 state->getDocMode(),
                                 state->getStarNum());
        else
            state->synchronizeAllState(uid); // one message per user for old clients
    }
    if (newSync)
        sendAllUserStateMessage(message, uid);
    sendFloatPreviewLayoutModeMessage(m_floatPreviewLayoutMode, uid);
}

// Tells the room the microphone state of the shared screen's stream.
void TeacherClassBoard::tellScreenShareMicrophone()
{
    StreamSession *stream = StreamContext::streamSession;
    const User *self = classboard::currentUser();
    DeviceController *devices = deviceController(m_classController);
    if (!stream || !self || !devices)
        return;
    stream->updatePlayerStreamDeviceStatus(self->id,
                                           m_classController->getScreenPublishUrl(),
                                           StreamType_Audio,
                                           devices->getMicrophoneStatus(QString()));
}

// Marks the participant's state as (no longer) in the class and takes back
// a courseware right it held.
void TeacherClassBoard::markJoined(const QString &uid, bool joined)
{
    UserManager *users = UserManager::soleInstance;
    if (!users || !users->getUser(uid))
        return;
    UserState *state = users->getUserState(uid);
    state->setOnline(joined);
    state->setJoined(joined);
    cancelAuthorizeCoursware(uid, state);
}

User *TeacherClassBoard::userJoinedAck(const QString &userInfo)
{
    // The join registration: the base acknowledgement would call the
    // teacher's own join handling.
    User *user = ClassBoard::userJoined(userInfo);
    if (!user)
        return user;
    const int status = getCurrentClassStatus();
    if (user->isStudent() && (status == 1 || status == 2) && !checkStudentClient(userInfo, true))
        return user;
    const QString uid = user->id;
    auto *controller = qobject_cast<TeacherClassController *>(m_classController);
    if (status == 2 && controller && controller->isStrongIntractive()) {
        if (const ClientContext *context = ClientContext::clientContext) {
            if (context->classReward)
                context->classReward->getRewardCount(uid);
        }
        if (UserManager *users = UserManager::soleInstance) {
            UserState *state = users->getUserState(uid);
            if (controller->isAllUsersAuthorized())
                state->setAuthorize(true, true, true);
            else
                state->synchronizeAuthorizeState(uid);
        }
    }
    // Muted first, as on a join.
    if (classboard::isSmallClassMode("super")) {
        if (DeviceController *devices = deviceController(m_classController))
            devices->muteAudio(true, uid, false, false, true);
    }
    if (user->isStudent() && m_classController)
        m_classController->onUserJoinAck(user->type, uid, user->name);
    markJoined(uid, true);
    return user;
}

QString TeacherClassBoard::userLeft(const QString &userInfo)
{
    ClassBoard::userLeft(userInfo);
    const QString uid = ns_json::textOf(classboard::peerMessage(userInfo, "userLeft"), "actorId");
    if (uid.isEmpty())
        return uid;
    if (m_authorizedStreams.contains(uid))
        controlUserStream(uid, StreamType_None);
    if (classboard::isSmallClassMode("super")) {
        if (DeviceController *devices = deviceController(m_classController))
            devices->muteAudio(true, uid, false, false, true);
    }
    markJoined(uid, false);
    return uid;
}

void TeacherClassBoard::judgeStudentIsOldVersionAndMakeTip(const QString &actorName,
                                                           const QString &clientType,
                                                           int version)
{
    if (!m_currentClass || m_currentClass->isLiteWeightClassEntry())
        return;
    const bool desktopClient
            = clientType == QLatin1String("windows") || clientType == QLatin1String("mac");
    // Desktop clients before version 2 (or sending none) cannot switch engines.
    if (!desktopClient || version > 1)
        return;
    makeToast(ToastTip_Auto,
              studentText("studentStreamServiceNotSupported", actorName),
              kOldClientToastMs);
}

bool TeacherClassBoard::matchStudentStreamService(const QString &userInfo, bool isAck)
{
    const int appMode = classboard::appMode();
    if (appMode != AppMode1vs1 && appMode != AppMode1vsN && appMode != AppModeSmallClass) {
        qCInfo(lcClassBoard) << "TeacherClassBoard::matchStudentStreamService:not 1vs1 or "
                                "smallclass,no need match";
        return true;
    }
    const QJsonObject message = classboard::peerMessage(userInfo, "matchStudentStreamService");
    const QString studentService = ns_json::textOf(message, "streamService");
    const QString actorName = ns_json::textOf(message, "actorName");
    const QString chosen = evaluateStreamService(ns_json::textOf(message, "supportStreamServices"),
                                                 studentService);
    const QString teacherService = participantsRunningStreamService();
    if (chosen.isEmpty()) {
        makeToast(ToastTip_Auto,
                  studentText("studentStreamServiceNotSupported", actorName),
                  kNoCommonEngineToastMs);
        qCInfo(lcClassBoard).noquote()
                << "TeacherClassBoard::matchStudentStreamService:total not match,student info:"
                << userInfo;
        return true;
    }
    if (chosen != teacherService) {
        qCInfo(lcClassBoard).noquote()
                << "TeacherClassBoard::matchStudentStreamService:not match,doChangeStreamSdk to:"
                << chosen;
        doChangeStreamSdk(teacherService, chosen, true);
        return false;
    }
    if (studentService.isEmpty() || studentService == teacherService || isAck)
        return true;
    const int sinceEntering = m_roomClock ? m_roomClock() : timeSinceEnteringRoom();
    if (sinceEntering <= kLateJoinMs)
        return true;
    const QString note = QStringLiteral("sdk-not-match-%1-%2")
                                 .arg(ns_json::textOf(message, "actorId"), studentService);
    ReportClientLog(QStringLiteral("streamService"), note);
    qCInfo(lcClassBoard).noquote() << note + QStringLiteral(",student info:") << userInfo;
    if (studentService == QLatin1String("zego")) {
        popTipDialog(
                studentText("streamServiceneedchange", actorName), true, MainWindow::mainWindow);
        doChangeStreamSdk(teacherService, QStringLiteral("zego"), true);
    }
    return true;
}

QString TeacherClassBoard::evaluateStreamService(const QString &supportStreamServices,
                                                 const QString &studentService) const
{
    const QString teacherService = participantsRunningStreamService();
    // Membership is a substring test, as the clients have always matched
    // engine names: "rtc" is found in "trtc".
    if (supportStreamServices.isEmpty() || supportStreamServices.contains(teacherService))
        return teacherService;
    const QString known = QLatin1String(kKnownStreamServices);
    if (!known.contains(studentService)) {
        // A newer engine: the server decides whether the class can move to it.
        qCInfo(lcClassBoard).noquote()
                << "TeacherClassBoard::evaluateStreamService: unknown engine passed through:"
                << studentService;
        return studentService;
    }
    const QStringList supported = supportStreamServices.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &service : supported) {
        if (known.contains(service))
            return service;
    }
    return QString();
}

void TeacherClassBoard::prepareChangeStreamSdk(const QString &serviceName, bool force)
{
    ClassBoard::prepareChangeStreamSdk(serviceName, force);
}

void TeacherClassBoard::onStreamServiceChangeNotify(const QString &serviceName,
                                                    const QString &fromActorId)
{
    // Students must not move the class: only an assistant asks for a change.
    if (!StreamSession::isClassAuthority(fromActorId)) {
        qCWarning(lcClassBoard).noquote()
                << "TeacherClassBoard::onStreamServiceChangeNotify: not from an assistant, ignored:"
                << fromActorId;
        return;
    }
    const QString running = participantsRunningStreamService();
    if (serviceName == running) {
        qCInfo(lcClassBoard) << "-- has changed to the notified stream service";
        return;
    }
    if (StreamSession *stream = StreamContext::streamSession)
        stream->notifyChangeStreamServiceAck(serviceName, fromActorId);
    onChangeStreamSdk(running, serviceName);
}
