#include "view/classboard/studentclassboard.h"
#include "view/sharescreenview/studentscreensharevideoview.h"

#include "adapter/captureadapter.h"
#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/imsession/streamsessionmemoment.h"
#include "adapter/imsession/timersession.h"
#include "adapter/streamcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/handsuphandler.h"
#include "docmanager/mutidocmanager.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/red_packet/redpackettool.h"
#include "notificationcenter.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribbleroom.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/smallclassgroupwidget.h"
#include "view/classreward/classreward.h"
#include "view/common/animationbutton.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/headview/classboardactionframe.h"
#include "view/mainwindow.h"
#include "view/onlinetest/onlinetesttool.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/responder/respondertool.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

/*
 * The student's side of a class's life: entering the room, the masks of the
 * class status and of the teacher's presence, start and end, network loss and
 * return, and leaving.
 *
 * The teacher's presence (m_teacherId) is believed only from the class's
 * teacher: a join or acknowledgement that calls itself a teacher counts when
 * its sender is the actor it announces and that actor is the teacher of the
 * class record, or, for a new teacher, when the business server names it.
 */

namespace {

const int kTeacherAbsentMs = 10000;
const int kUnknownCommandToastMs = 3000;
const char kWelcomeKey[] = "welcomeToClassRoom";
const char kTeacherAbsentKey[] = "teacherOutofClassRoom";
const char kTeacherJoinedKey[] = "onGoing_teacherJoined";
const char kLargeClassWaitingKey[] = "waitingForLargeClass";
const char kLargeClassStreamAddedKey[] = "largeClassStreamAdded";
const char kFirstFrameKey[] = "firstVideoFrameDecoded";
const char kReplayLoadingKey[] = "loadingReplayVideo";

QString classlifeOwnUserId()
{
    const User *self = classboard::currentUser();
    return self ? self->id : QString();
}

bool isStudent()
{
    const User *self = classboard::currentUser();
    return self && self->isStudent();
}

bool isAssistant()
{
    const User *self = classboard::currentUser();
    return self && self->isAssistant();
}

UserState *ownUserState()
{
    UserManager *users = UserManager::soleInstance;
    const QString id = classlifeOwnUserId();
    return users && !id.isEmpty() ? users->getUserState(id) : nullptr;
}

// Tells the analytics that a student left the stage.
void reportOffStage(const QString &userId)
{
    if (!isStudent())
        return;
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("60"),
                           QStringLiteral("student_stage_info"),
                           {{QStringLiteral("guestid"), userId},
                            {QStringLiteral("stageinfo"), QStringLiteral("offstage")}},
                           QStringLiteral("student_stage_info"),
                           0);
}

// The server's record of the class, read while events go on; not ok
// without a business client or a user.
ClassStatusResult readClassStatus(const ClassEntry &entry)
{
    BusinessService *service = appcontext::businessService();
    const User *self = classboard::currentUser();
    if (!service || !self)
        return ClassStatusResult();
    return service->getClassStatus(appcontext::appId(), entry.getClassId(), self->token);
}

bool isCurrentClassOf(const ClassEntry *entry, const ClassEntry *current)
{
    return entry && entry == current;
}

bool hasGroups()
{
    return !SmallClassGroupManager::instance()->getGroupIds().isEmpty();
}

// The sender a message names: its own sender field, else its actor.
QString classlifeSenderOf(const QJsonObject &message)
{
    const QString sender = message.value(QLatin1String("msg_sender")).toString();
    return sender.isEmpty() ? message.value(QLatin1String("actorId")).toString() : sender;
}

// The display name of an unknown command in the client's language; empty
// when the message carries none.
QString unknownCommandName(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    const QJsonValue value = object.value(QLatin1String("command"));
    QJsonObject command = value.toObject();
    if (value.isString())
        command = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    if (command.isEmpty())
        return QString();
    const bool chinese = appcontext::interfaceInChinese();
    return command.value(QLatin1String(chinese ? "CHName" : "ENName")).toString();
}

int ownAudioMutesReceived()
{
    const StreamSessionMemoment *memo = StreamSession::s_shareSessionMemoment;
    return memo ? memo->ownAudioMutesReceived : 0;
}

} // namespace

bool StudentClassBoard::joinClassRoom(const QString &roomId)
{
    const int decisionsBefore = ownAudioMutesReceived();
    const bool joined = ClassBoard::joinClassRoom(roomId);
    if (!joined || getCurrentClassStatus() != 2 || !classboard::isPlainGroupClass())
        return joined;
    // The join waits for the class status with events running: the
    // teacher's answer to this entry (on a rejoin it can come first) decided
    // the microphone already, later than the entry's own muting would.
    if (ownAudioMutesReceived() != decisionsBefore) {
        qCInfo(lcClassBoard) << "StudentClassBoard::joinClassRoom: the teacher decided the "
                                "microphone during the join; not muted on entry";
        return joined;
    }
    if (m_classController && m_classController->getDeviceController())
        m_classController->getDeviceController()->onAudioMuted(classlifeOwnUserId(), true, false);
    return joined;
}

void StudentClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    ClassBoard::classStatusUpdated(entry);
    if (!isCurrentClassOf(entry, m_currentClass) || m_leaveFrom != eLeaveFromNone)
        return;
    const int status = entry->status;
    if (status == 2 && !m_teacherId.isEmpty())
        showTeacherPresent();
    if (m_studentChatButton)
        m_studentChatButton->setVisible(classboard::isUnfinished(status));
    const bool groupsShown = status == 2 && hasGroups();
    if (m_studentRankButton)
        m_studentRankButton->setVisible(groupsShown);
    if (m_smallClassGroupWidget)
        m_smallClassGroupWidget->setVisible(groupsShown);
    if (isStudent() && m_studentSaveBlackboardButton) {
        m_studentSaveBlackboardButton->setVisible(classboard::isUnfinished(status));
        m_studentSaveBlackboardButton->raise();
    }
    ajustClassBoradContentSizeAndPos();
}

// The content of an ongoing class whose teacher is here.
void StudentClassBoard::showTeacherPresent()
{
    // In a large class the key follows the teacher's stream: a status update
    // must not send a playing stream back behind the waiting mask.
    const bool streamState = m_contentStateKey == QLatin1String(kLargeClassStreamAddedKey)
                             || m_contentStateKey == QLatin1String(kFirstFrameKey)
                             || m_contentStateKey == QLatin1String(kReplayLoadingKey);
    if (classboard::appMode() != AppModeLargeClass || !streamState)
        m_contentStateKey = QLatin1String(kTeacherJoinedKey);
    unmaskContentFrame();
    applyScribbleFrameVisibility();
}

void StudentClassBoard::applyScribbleFrameVisibility()
{
    if (!m_scribbleFrame)
        return;
    const UserState *state = ownUserState();
    m_scribbleFrame->setVisible(!isAssistant() && state && state->isAuthorized()
                                && m_mainContent == 2);
}

void StudentClassBoard::joinUnfinishedClassRoom()
{
    ClassBoard::joinUnfinishedClassRoom();
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_networkReconnected,
            this,
            &StudentClassBoard::onNetSessionResumed,
            Qt::UniqueConnection);
    if (startScribblingBeforeClass())
        return;
    const int status = getCurrentClassStatus();
    if (m_classController && m_classController->useOnlineDocument() && status == 2)
        flipContentToSlide();
    else
        flipContentToVideo();
    setContentToDefault();
    if (m_actionFrame)
        m_actionFrame->teacherLeft();
    if (status == 2)
        QTimer::singleShot(scaledMs(kTeacherAbsentMs),
                           this,
                           &StudentClassBoard::showTeacherOutofClassRoomMask);
    if (classboard::appMode() == AppModeLargeClass && m_largeClassActorNameLabel) {
        m_largeClassActorNameLabel->setText(m_currentClass->teacherName);
        m_largeClassActorNameLabel->show();
    }
}

// A waiting class may let the student draw on a blank page before the
// teacher comes; true when it does.
bool StudentClassBoard::startScribblingBeforeClass()
{
    const QString allowed = Profile::instance()->getString(
            QStringLiteral("control.studentScribbleBeforeClass"), QStringLiteral("enabled"));
    if (allowed != QLatin1String("enabled") || !m_classController
        || !m_classController->canScribble() || getCurrentClassStatus() != 1)
        return false;
    flipContentToSlide();
    switchScribbleMode(true);
    if (m_scribbleFrame) {
        m_scribbleFrame->show();
        m_scribbleFrame->setEnabled(true);
    }
    QString source = m_currentClass->slideUrl;
    if (source.isEmpty())
        source = QStringLiteral("default.blank");
    const DocType::Type type = getFileType(source);
    const QString docId = MutiDocManager::makeDocID(type, source) + classlifeOwnUserId();
    onOpenDoc(docId, type, source, QString(), QStringList());
    if (m_whiteBoardPanel) {
        m_whiteBoardPanel->setCurrentDoc(docId, 0);
        m_whiteBoardPanel->showPage(docId, 0);
    }
    return true;
}

void StudentClassBoard::setContentToDefault()
{
    if (getCurrentClassStatus() != 3)
        maskContentFrame(QLatin1String(kWelcomeKey), true);
}

void StudentClassBoard::showTeacherOutofClassRoomMask()
{
    if (getCurrentClassStatus() != 2 || !m_teacherId.isEmpty())
        return;
    m_contentStateKey = QLatin1String(kTeacherAbsentKey);
    maskContentFrame(m_contentStateKey, false);
}

void StudentClassBoard::maskContentFrame(const QString &key, bool largeFont)
{
    if (classboard::appMode() == AppModeLargeClass)
        maskLargeClassContentFrame(key, largeFont);
    else
        ClassBoard::maskContentFrame(key, largeFont);
    hideRefreshFrame();
    if (m_handsUpButton) {
        if (getCurrentClassStatus() == 2)
            m_handsUpButton->raise();
        else
            m_handsUpButton->hide();
    }
    for (QWidget *button : {static_cast<QWidget *>(m_studentChatButton),
                            static_cast<QWidget *>(m_studentSaveBlackboardButton),
                            static_cast<QWidget *>(m_studentRankButton)}) {
        if (button)
            button->raise();
    }
    ToastTipManager::instance()->raiseManualToasts();
}

void StudentClassBoard::unmaskContentFrame()
{
    const bool largeClass = classboard::appMode() == AppModeLargeClass;
    if (largeClass && m_contentStateKey != QLatin1String(kFirstFrameKey)
        && m_contentStateKey != QLatin1String(kReplayLoadingKey)) {
        // The large class stays masked until the teacher's stream shows.
        if (m_contentStateKey.isEmpty())
            m_contentStateKey = QLatin1String(kLargeClassWaitingKey);
        maskLargeClassContentFrame(m_contentStateKey, false);
        return;
    }
    if (largeClass)
        Q_EMIT NotificationCenter::instance()->signal_largeClassMask(QString());
    // The key names the state of the content, masked or not: keep it.
    const QString key = m_contentStateKey;
    ClassBoard::unmaskContentFrame();
    m_contentStateKey = key;
    if (m_handsUpButton && getCurrentClassStatus() == 2 && !m_teacherId.isEmpty())
        m_handsUpButton->show();
}

void StudentClassBoard::doReplay(const QStringList &urls)
{
    ClassBoard::doReplay(urls);
    if (m_replayer && m_studentChatButton && m_studentChatButton->isVisible())
        m_studentChatButton->raise();
}

void StudentClassBoard::streamContextInitialized()
{
    ClassBoard::streamContextInitialized();
    if (StreamSession *stream = StreamContext::streamSession) {
        connect(stream,
                &StreamSession::signal_streamAuthorized,
                this,
                &StudentClassBoard::onUserStreamAuthorizedFromStreamSession,
                Qt::UniqueConnection);
        connect(stream,
                &StreamSession::signal_enableTalk,
                this,
                &StudentClassBoard::onEnableStreamTalk,
                Qt::UniqueConnection);
        connect(stream,
                &StreamSession::signal_streamRepushed,
                this,
                &StudentClassBoard::onLargeClassStreamRepushed,
                Qt::UniqueConnection);
    }
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_firstVideoFrameDecoded,
            this,
            &StudentClassBoard::onFirstVideoFrameDecoded,
            Qt::UniqueConnection);
}

// ---- The teacher's presence ----

bool StudentClassBoard::isBelievedTeacher(const User *user, const QString &text)
{
    if (!user || !user->isTeacher())
        return false;
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString actorId = message.value(QLatin1String("actorId")).toString();
    const QString sender = classlifeSenderOf(message);
    if (actorId.isEmpty() || sender != actorId) {
        qCWarning(lcClassBoard).noquote()
                << "StudentClassBoard: a teacher message sent by someone else, sender:" << sender
                << "actor:" << actorId;
        return false;
    }
    if (!m_currentClass)
        return false;
    if (m_currentClass->teacherId == actorId)
        return true;
    // Anyone can call themselves a teacher: a new one counts when the server
    // names it as the class's teacher.
    const QPointer<ClassEntry> entry = m_currentClass;
    const ClassStatusResult result = readClassStatus(*entry);
    if (!entry || !result.isOk() || result.teacherId != actorId) {
        qCWarning(lcClassBoard).noquote()
                << "StudentClassBoard: a teacher the server does not name, ignored:" << actorId;
        return false;
    }
    return true;
}

User *StudentClassBoard::userJoinedAck(const QString &text)
{
    // The shared acknowledgement registers the user through the virtual
    // userJoined, which would take the acknowledgement for a join here.
    User *user = ClassBoard::userJoined(text);
    if (!isBelievedTeacher(user, text))
        return user;
    m_teacherId = user->id;
    if (takeTeacherId(QStringLiteral("StudentClassBoard::userJoinedAck"), user->id))
        return user;
    const bool ongoing = getCurrentClassStatus() == 2;
    // A student who joins a running class hears of the teacher through this
    // answer alone: the waiting mask goes as well as the teacher-absent one.
    if (ongoing
        && (m_contentStateKey == QLatin1String(kTeacherAbsentKey)
            || m_contentStateKey == QLatin1String(kWelcomeKey)))
        showTeacherPresent();
    if (m_actionFrame)
        m_actionFrame->teacherJoin();
    if (m_classController)
        m_classController->setTeacherJoined(true);
    if (ongoing)
        switchScribbleMode(true);
    return user;
}

// The class record takes a new teacher's id; when it named another teacher
// before, the board enters the class again rather than going on with a
// changed teacher. True when it does.
bool StudentClassBoard::takeTeacherId(const QString &where, const QString &teacherId)
{
    if (!m_currentClass || m_currentClass->teacherId == teacherId)
        return false;
    const QString previous = m_currentClass->teacherId;
    qCInfo(lcClassBoard).noquote().nospace()
            << where << ": teacherId changed, new-teacherId=" << teacherId
            << ", old-teacherId=" << previous;
    m_currentClass->teacherId = teacherId;
    if (previous.isEmpty())
        return false;
    // Leave the message handler's stack before leaving the room.
    QMetaObject::invokeMethod(this, &StudentClassBoard::onTeacherIdChanged, Qt::QueuedConnection);
    return true;
}

void StudentClassBoard::teacherJoinReset()
{
    resetClassTools();
    if (getCurrentClassStatus() == 2)
        switchScribbleMode(true);
    if (!m_isScreenSharing)
        return;
    // The screen the teacher shared before coming back is gone with it.
    if (m_coreVideoHolder && (m_coreVideoHolder->getStreamType() & StreamType_Screen)) {
        const auto *player = qobject_cast<const PlayerAdapter *>(m_coreVideoHolder->getStream());
        if (const PlayerEntry *entry = player ? findPlayerEntry(player) : nullptr)
            doRemoveStream(entry->streamUrl);
    }
    m_isScreenSharing = false;
}

void StudentClassBoard::teacherLeaveReset()
{
    resetClassTools();
    CleanAuthorizeCourswareState();
    m_isScreenSharing = false;
}

void StudentClassBoard::slot_onTeacherOffline()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::slot_onTeacherOffline";
    teacherLeaveReset();
}

void StudentClassBoard::resetClassTools()
{
    resetClassToolsAndOnlineTest();
    onlineTest()->forgetTest();
}

void StudentClassBoard::onTeacherOffline()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::onTeacherOffline";
    if (classboard::appMode() == AppModeLargeClass && getCurrentClassStatus() == 2) {
        m_contentStateKey = QLatin1String(kTeacherAbsentKey);
        maskLargeClassContentFrame(m_contentStateKey, false);
        if (PlayerAdapter *player = largeClassPlayer())
            player->stop();
    }
    ExercisesManager::instance()->closeView();
}

void StudentClassBoard::onTeacherOnline()
{
    if (classboard::appMode() != AppModeLargeClass || getCurrentClassStatus() != 2
        || m_teacherId.isEmpty())
        return;
    if (m_contentStateKey == QLatin1String(kTeacherAbsentKey))
        m_contentStateKey = QLatin1String(kLargeClassStreamAddedKey);
    if (PlayerAdapter *player = largeClassPlayer())
        player->play();
    unmaskContentFrame();
}

// The player of the teacher's large-class stream; null while none plays.
PlayerAdapter *StudentClassBoard::largeClassPlayer() const
{
    const QString url = QJsonDocument::fromJson(m_largeClassStreamJson.toUtf8())
                                .object()
                                .value(QLatin1String("streamUrl"))
                                .toString();
    const PlayerEntry *entry = url.isEmpty() ? nullptr : findPlayerEntry(url);
    return entry ? entry->player.get() : nullptr;
}

void StudentClassBoard::onTeacherIdChanged()
{
    if (m_classController && m_classController->getRoomState() == ClassController::RoomLeaving)
        return;
    if (MainWindow *window = MainWindow::mainWindow) {
        window->closeModalDialog();
        window->maskScreen(true,
                           UISettings::soleInstance()->getString(
                                   QStringLiteral("reenterDueToTeacherIdChanged")));
    }
    exitClassRoom(eLeaveFromTeacherChanged);
}

// ---- Start and end ----

void StudentClassBoard::classStarted(const ClassEntry *entry)
{
    ClassBoard::classStarted(entry);
    if (!isCurrentClassOf(entry, m_currentClass))
        return;
    if (entry->status == 2 && !m_teacherId.isEmpty()) {
        showTeacherPresent();
        if (m_scribbleRoom)
            m_scribbleRoom->EnableDraw(false);
        if (m_whiteBoardPanel)
            m_whiteBoardPanel->enableScribble(false);
    }
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::classEnd(const ClassEntry *entry)
{
    ClassBoard::classEnd(entry);
    if (!isCurrentClassOf(entry, m_currentClass))
        return;
    redPacket()->hideInteractionPage();
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->closeModalDialog();
    ToastTipManager::instance()->closeAllToasts();
    if (auto *lineButton = findChild<QToolButton *>(QStringLiteral("changeChannelButton")))
        lineButton->hide();
    for (QWidget *widget : {static_cast<QWidget *>(m_studentChatButton),
                            static_cast<QWidget *>(m_studentRankButton),
                            static_cast<QWidget *>(m_smallClassGroupWidget)}) {
        if (widget)
            widget->hide();
    }
    detachAdapterFromSlide(m_currentDocAdapter);
    if (entry->status == 3)
        m_slideAdapters.clear();
    m_currentDocAdapter = nullptr;
    m_authorizedStreamType = 0;
    if (isStudent() && m_studentSaveBlackboardButton) {
        m_studentSaveBlackboardButton->hide();
        m_studentSaveBlackboardButton->raise();
    }
    if (classboard::appMode() == AppModeLargeClass && entry->needLianMai && m_classController
        && m_classController->isLianMai() && (!classboard::backupMixStreamOn() || isStudent()))
        stopLianMai(m_teacherScreenStreamUrl, m_teacherCameraStreamUrl);
    contentFrameResized();
}

void StudentClassBoard::classEndReset()
{
    ClassBoard::classEndReset();
    resetClassTools();
}

// ---- Users' states and the network ----

void StudentClassBoard::updateUserState(const UserState *userState)
{
    qCInfo(lcClassBoard) << "StudentClassBoard::updateUserState";
    if (m_screenShareVideoView)
        m_screenShareVideoView->updateUserState(userState);
    if (getCurrentClassStatus() != 2)
        return;
    ClassBoard::updateUserState(userState);
    if (m_scribbleFrame && userState && m_mainContent == 2
        && userState->getId() == classlifeOwnUserId())
        setScribbleStatus(userState->isAuthorized() ? 2 : -3);
}

void StudentClassBoard::onNetworkStateChanged(bool connected)
{
    if (!connected && m_networkOfflineToastId == -1) {
        // Off the network the student cannot answer for the courseware.
        if (UserState *state = ownUserState()) {
            state->setAuthorize(false, true, true);
            state->setAuthorizeCoursware(false);
            state->notifyAuthorizeCourswareStatus();
            state->notifyAuthorizeStatus();
        }
    }
    ClassBoard::onNetworkStateChanged(connected);
}

void StudentClassBoard::onNetSessionResumed()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::onNetSessionResumed";
    if (ClassReward *reward = appcontext::classReward())
        reward->getRewardFromServer();
    if (m_handsUpHandler)
        m_handsUpHandler->setHandup(m_handsUpHandler->isRaised());
    if (!m_currentClass || m_currentClass->teacherId.isEmpty())
        return;
    const QString teacherId = m_currentClass->teacherId;
    const int status = getCurrentClassStatus();
    if (classboard::appMode() != AppModeLargeClass) {
        if (classboard::isUnfinished(status) && TimerSession::instance())
            TimerSession::instance()->requestSyncState(teacherId);
    } else if (status == 2) {
        qCInfo(lcClassBoard) << "--current class is ongoing, rejoin im channel";
        if (ImSession *session = ImSession::imSession)
            session->rejoin(teacherId);
        return;
    }
    if (classboard::isUnfinished(status)) {
        qCInfo(lcClassBoard) << (status == 1 ? "--current class is waiting, get class status"
                                             : "--current class is ongoing, get class status");
        readClassStatusAfterResume();
    }
}

// The class may have started or ended while the channel was away: what was
// said meanwhile is lost when the broker did not keep the channel's session
// (a broker restarted, or one that ended the session), so the server's word
// counts. Only forward: a start or end the channel brought already stands.
void StudentClassBoard::readClassStatusAfterResume()
{
    const QPointer<ClassEntry> entry = m_currentClass;
    const ClassStatusResult result = readClassStatus(*entry);
    if (!entry || !result.isOk() || result.status <= entry->status)
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    if (entry->status == 1 && result.status == 2) {
        qCInfo(lcClassBoard) << "--current class is ongoing, emit class started";
        entry->status = 2;
        Q_EMIT hub->signal_classStarted(entry);
    } else if (result.status == 3) {
        qCInfo(lcClassBoard) << "--current class is over, emit class end";
        entry->status = 3;
        entry->actualEndTime = QDateTime::currentDateTime();
        Q_EMIT hub->signal_classEnd(entry);
    }
}

// ---- Leaving ----

void StudentClassBoard::postExitClassRoom()
{
    if (ResponderTool *tool = responder())
        tool->close();
    if (m_handsUpHandler)
        m_handsUpHandler->reset();
    if (m_isScreenSharing)
        unshareScreen();
    ClassBoard::postExitClassRoom();
}

void StudentClassBoard::reportStudentOffStage()
{
    if (m_coreVideoHolder && m_coreVideoHolder->isRendered()) {
        const User *user = m_coreVideoHolder->getUser();
        reportOffStage(user ? user->id : QString());
    }
    const QString self = classlifeOwnUserId();
    if (!m_actorsPreviewFrame || self.isEmpty())
        return;
    QList<QString> onStage;
    m_actorsPreviewFrame->getUpPlatformStudentsID(onStage);
    if (onStage.contains(self))
        reportOffStage(self);
}

// ---- Commands nobody handles, recording ----

void StudentClassBoard::slot_onRecievedUnKnownCmd(const QString &api, const QString &message)
{
    const QString name = unknownCommandName(message);
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::slot_onRecievedUnKnownCmd:" << api;
    if (name.isEmpty())
        return;
    const QString text = UISettings::soleInstance()->getString(QStringLiteral("toast_unknowunmsg"));
    ToastTipManager::instance()->makeToast(
            ToastTip_Auto, text.arg(name), kUnknownCommandToastMs, nullptr);
}

void StudentClassBoard::onDesktopRecordFailed(int code, const QString &errorMsg)
{
    ClassBoard::onDesktopRecordFailed(code, errorMsg);
    popTipDialog(errorMsg, true, this);
}
