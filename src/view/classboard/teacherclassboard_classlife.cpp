// The teacher board's part in the life of a class: joining its rooms,
// starting and ending it (the toggle and its result codes), the start
// reminder, the charging-class end, the recording and network reactions,
// and what the teacher adds to the leave sequence.
#include "view/classboard/teacherclassboard.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontextaccess.h"
#include "controller/LessonCoursewareDownloader.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "docmanager/mutidocmanager.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/serializationcenter.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/authorize/authorizeimsession.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/note_board/noteboardtool.h"
#include "modules/red_packet/redpackettool.h"
#include "notificationcenter.h"
#include "plugins/lightweight/plugincontext.h"
#include "profile.h"
#include "report/modules/reportclassroominfo.h"
#include "report/modules/reportcommonlog.h"
#include "setup/setupmanager.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classreward/classreward.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/responder/respondertool.h"
#include "view/scribbleviews/whiteboardpanel.h"
#include "view/startclassview/startclasscenterview.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTimerEvent>

namespace {

const char kStartHintKey[] = "toStartClassHint";
const char kQxNetworkErrorKey[] = "obs_failedToConnectRTMPServer";

const int kStartHintLeadSeconds = 9;
const int kQxWatchMs = 30000;
const int kQxToastMs = 5000;
// Long enough to read the socket path in it.
const int kRecordLinkToastMs = 8000;
const int kClassStartedToastMs = 3000;
const int kChargingMinimumMs = 1000;
const int kChargingRecheckMs = 10000;
const int kChargingDialogSeconds = 10;

// The toggle's outcomes, as NotificationCenter::signal_toggleClassResult
// carries them to the header bar and the centre start button.
enum ToggleResult {
    ToggleStarted = 1,
    ToggleEnded = 2,
    ToggleChannelDown = 3,
    ToggleCancelled = 4,
    ToggleFailed = 5,
    ToggleTooEarly = 6,
    ToggleWrongState = 8,
};

bool backupMixStream()
{
    return appcontext::parameter("backupMixStream") == QLatin1String("true");
}

bool selfIsStudent()
{
    const User *self = classboard::currentUser();
    return self && self->isStudent();
}

// The toggle acts only for the class's own teacher.
bool isTeacherOf(const ClassEntry *entry)
{
    const User *self = classboard::currentUser();
    return self && self->isTeacher()
           && (entry->teacherId.isEmpty() || entry->teacherId == self->id);
}

bool isInClassSession()
{
    const ImSession *session = ImSession::imSession;
    // canSendInclass: the session runs and the class has started in it.
    return session && !session->roomId().isEmpty() && session->isSessionStarted()
           && session->canSendInclass();
}

// Whether the start or end being announced is the board's class; the log
// lines carry the prefix of their announcement.
bool classlifeIsCurrentClassOf(const ClassEntry *entry,
                               const ClassEntry *current,
                               const char *prefix)
{
    if (!entry) {
        qCInfo(lcClassBoard).noquote().nospace() << prefix << "classentry is null";
        return false;
    }
    qCInfo(lcClassBoard).noquote().nospace() << prefix << "classId=" << entry->getClassId();
    if (entry != current) {
        qCInfo(lcClassBoard).noquote()
                << "--class has changed, current class is:"
                << (current ? current->getClassId() : QStringLiteral("null"));
        return false;
    }
    return true;
}

// Every participant but the teacher starts the next class afresh.
void resetStudentStates(ClassController *controller)
{
    UserManager *users = UserManager::soleInstance;
    const User *self = classboard::currentUser();
    if (!users)
        return;
    const bool strong = controller && controller->isStrongIntractive();
    for (const QString &id : users->getUserIds()) {
        if (self && id == self->id)
            continue;
        UserState *state = users->getUserState(id);
        if (!state)
            continue;
        state->reset();
        if (strong)
            state->synchronizeAuthorizeState(QString());
    }
}

void applyDefaultScribbleMode(WhiteBoardPanel *panel, ClassController *controller)
{
    if (!panel || !controller)
        return;
    const QString mode = Profile::instance()->getString(QStringLiteral("ui.scribble.defaultMode"),
                                                        QStringLiteral("document"));
    const bool scribble = mode == QLatin1String("document") ? !controller->useOnlineDocument()
                                                            : controller->needScribble();
    panel->setScribbleMode(scribble);
}

} // namespace

// --- entering ---------------------------------------------------------------

void TeacherClassBoard::setCurrentClass(const ClassEntry *entry)
{
    // The base keeps the class the board follows.
    m_currentClass = const_cast<ClassEntry *>(entry);
    ClassReward *reward = appcontext::classReward();
    if (!m_currentClass || reward == m_classReward)
        return;
    if (m_classReward) {
        disconnect(m_classReward,
                   &ClassReward::onRewardFired,
                   this,
                   &TeacherClassBoard::playClassReward);
        disconnect(m_classReward,
                   &ClassReward::onSendRewardFailed,
                   this,
                   &TeacherClassBoard::onSendClassRewardFailed);
    }
    m_classReward = reward;
    if (!reward)
        return;
    connect(reward, &ClassReward::onRewardFired, this, &TeacherClassBoard::playClassReward);
    connect(reward,
            &ClassReward::onSendRewardFailed,
            this,
            &TeacherClassBoard::onSendClassRewardFailed);
}

bool TeacherClassBoard::joinClassRoom(const QString &roomId)
{
    if (isPlainGroupClass()) {
        if (RunTimeState *state = appcontext::runTimeState()) {
            qCInfo(lcClassBoard) << "joinclassroom:setLastEndClassId:set empty";
            state->lastEndClassId.clear();
        }
    }
    if (m_classController)
        m_classController->setTeacherJoined(true);
    const bool joined = ClassBoard::joinClassRoom(roomId);
    if (m_floatExploreFrame)
        m_floatExploreFrame->updateAllButtonsState();
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->joinClassRoom(m_currentClass);
    Q_EMIT signal_revokeAuthorizeAllUsers();

    const int type = classboard::appMode();
    const int status = getCurrentClassStatus();
    if (type == AppModeLargeClass) {
        if (status == 3 && m_currentClass && m_currentClass->recordMode == 4 && m_exploreFrame)
            m_exploreFrame->hide();
        if (backupMixStream() && (status == 1 || status == 2))
            LessonCoursewareDownloader::instance()->start();
    }
    CalcNewScreenshareParam();
    // A large class shows the teacher's own picture as the settings say:
    // filling its view or whole.
    if (type == AppModeLargeClass && StreamContext::streamContext)
        StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode(
                SetupManager::instance()->getLocalVideoRenderMode()));
    return joined;
}

void TeacherClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::classStatusUpdated";
    ClassBoard::classStatusUpdated(entry);
    if (entry != m_currentClass.data())
        return;
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->onClassStatusUpdated(entry);
    if (m_teacherChatButton) {
        const int status = getCurrentClassStatus();
        m_teacherChatButton->setVisible(status == 1 || status == 2);
    }
}

void TeacherClassBoard::enteredStreamRoom(const QString &roomId)
{
    ClassBoard::enteredStreamRoom(roomId);
    // The base follows only its class's room; so does the teacher.
    if (!m_currentClass || roomId != m_currentClass->roomId)
        return;
    const int type = classboard::appMode();
    const int status = getCurrentClassStatus();
    StreamSession *stream = StreamContext::streamSession;
    // A co-host talk left over from before the teacher came back is closed;
    // with the backup mix the teacher keeps it.
    if (status == 2 && type == AppModeLargeClass && m_currentClass->needLianMai
        && (!backupMixStream() || selfIsStudent()) && stream)
        stream->enableTalk(false, QString());
    // Her entry announced the class's mix: the students ask for it from
    // then on, so it is made now, not only once the class starts.
    if (type == AppModeLargeClass && m_cameraPublishReady)
        startMixStreams();
    if (status == 1)
        showStartClassCenterView();
    if (status == 1 || status == 2)
        QTimer::singleShot(1, this, &TeacherClassBoard::restoreTimer);
    if (type == AppModeSmallClass) {
        SmallClassGroupManager::instance()->sendSmallClassGroupInfo(false);
        redPacket()->restoreGame(*this);
    }
    resetSdkSpeaker();
    if (RecordAdapter::isPrivacyRecord() && type != AppModeLargeClass)
        switchToTrtcForPrivacyRecord();
}

void TeacherClassBoard::showStartClassCenterView()
{
    if (!m_startClassCenterView) {
        MainWindow *window = MainWindow::mainWindow;
        QWidget *layer = window ? window->transparentLayer() : nullptr;
        m_startClassCenterView = classboard::appMode() == AppModeLargeClass
                                         ? new StartClassCenterView(m_slideFrame, window)
                                         : new StartClassCenterView(layer, layer);
        m_startClassCenterView->setup();
    }
    m_startClassCenterView->showStartClassBtn();
}

void TeacherClassBoard::switchToTrtcForPrivacyRecord()
{
    const QString service = appcontext::streamService();
    if (service == QLatin1String("trtc"))
        return;
    if (appcontext::streamServiceOptions().contains(QLatin1String("trtc")))
        doChangeStreamSdk(service, QStringLiteral("trtc"), true);
}

void TeacherClassBoard::joinUnfinishedClassRoom()
{
    initRecoverDoc();
    if (classboard::appMode() == AppModeLargeClass && backupMixStream()
        && getCurrentClassStatus() == 2 && m_qxNetworkErrorTimerId < 0)
        startQxNetworkErrorTrack();
    ClassBoard::joinUnfinishedClassRoom();
    closeStartClassHint();
    flipContentToSlide();
    unmaskContentFrame();
    m_DocManager = MutiDocManager::instance()->init(this);
    // The students lay their course area out to the teacher's.
    if (ImSession *session = ImSession::imSession)
        session->sendWorkingspace(m_coreSlideFrameWidth, m_coreSlideFrameHeight);
    applyDefaultScribbleMode(m_whiteBoardPanel, m_classController);
    newDefaultWhiteBoard();
    recoverOpenDefaultDoc();
    startSerializationThread();
    createAutoLayoutView();
    updateTabbar();
}

void TeacherClassBoard::createAutoLayoutView()
{
    if (m_autoLayoutView)
        return;
    m_autoLayoutView
            = new AutoLayoutView(MainWindow::mainWindow ? MainWindow::mainWindow : window());
    m_autoLayoutView->setup();
    m_autoLayoutView->initStatus();
    m_floatPreviewLayoutMode = m_autoLayoutView->getIsAutoAdjustOn()
                                       ? FloatPreviewFrame::LayoutMode_Auto
                                       : FloatPreviewFrame::LayoutMode_Free;
}

void TeacherClassBoard::closeStartClassHint()
{
    if (m_startClassHintToastId <= 0)
        return;
    closeToast(m_startClassHintToastId);
    m_startClassHintToastId = -1;
}

// --- the start and end toggle ------------------------------------------------

void TeacherClassBoard::announceToggleResult(int code)
{
    Q_EMIT NotificationCenter::instance()->signal_toggleClassResult(m_currentClass, code);
}

void TeacherClassBoard::startClass()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::toggle-startEndClass";
    if (!m_currentClass) {
        qCInfo(lcClassBoard) << "-- class is null";
        return;
    }
    if (!isTeacherOf(m_currentClass)) {
        qCWarning(lcClassBoard) << "TeacherClassBoard::startClass: not the class's teacher";
        return;
    }
    const int status = getCurrentClassStatus();
    const RunTimeState *state = appcontext::runTimeState();
    if (!state || !state->isMsgChannelConnect()) {
        ReportClientLog(QStringLiteral("TeacherClassBoard"),
                        QStringLiteral("start class but not ready"));
        popTipDialogWithKey(status == 2 ? QStringLiteral("cannotend")
                                        : QStringLiteral("cannotstart"),
                            true,
                            this);
        announceToggleResult(ToggleChannelDown);
        return;
    }
    // The animation of a successful start flies to the header bar's button
    // when the bar asked; the centre view's own click comes through the bar.
    const auto *headerBar = qobject_cast<const ClassBoardHeaderBar *>(sender());
    const QPoint target = headerBar ? headerBar->GetStartBtnPoint() : QPoint();
    switch (status) {
    case 1:
        startWaitingClass(target);
        break;
    case 2:
        endOngoingClass();
        break;
    default:
        qCCritical(lcClassBoard) << "TeacherClassBoard-startClass-state-wrong";
        announceToggleResult(ToggleWrongState);
        break;
    }
}

void TeacherClassBoard::startWaitingClass(const QPoint &animationTarget)
{
    if (classboard::appMode() != AppModeLargeClass && !machelper::isScreenRecordingAuthorized()) {
        const bool openSettings = popInquiryDlgWithKey(QStringLiteral("screenRecordAuthHint"),
                                                       QString(),
                                                       QStringLiteral("toOpen"),
                                                       QString(),
                                                       nullptr);
        if (openSettings) {
            machelper::openPrivacySettingPane(machelper::ScreenRecording);
            MetricpostManager::instance()->metricpost(MetricpostEvent::PC_To_Set_Screen_Record);
            announceToggleResult(ToggleCancelled);
            return;
        }
    }
    const QPointer<TeacherClassBoard> self(this);
    const bool confirmed = popStartClassTipBox(true);
    // The confirmation runs its own loop, in which the board may go.
    if (!self)
        return;
    if (!confirmed) {
        MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Start_Cancel_Click);
        announceToggleResult(ToggleCancelled);
        ReportClientLog(QStringLiteral("info"), QStringLiteral("cancel-start-class"));
        return;
    }
    qCInfo(lcClassBoard) << "TeacherClassBoard::startClass";
    ReportClientLog(QStringLiteral("info"), QStringLiteral("confirm-start-class"));
    QMap<QString, QString> properties{
            {QStringLiteral("sdk"), StreamContextManager::instance()->currentStreamService}};
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_Start_Determine_Click,
                                              properties);

    // The request waits for the server with the event loop running: the
    // class may be gone when it returns.
    const QPointer<ClassEntry> entry = m_currentClass;
    int resultCode = 0;
    const int result = entry->start(resultCode);
    if (!m_currentClass || m_currentClass != entry)
        return;
    switch (result) {
    case 0:
        if (m_startClassCenterView)
            m_startClassCenterView->showAnimation(animationTarget);
        else
            qCInfo(lcClassBoard)
                    << "StartClassCenterView: startclass sucess but startClassCenterView is null";
        makeToast(ToastTip_Auto, uiText("classStartedTip"), kClassStartedToastMs);
        announceToggleResult(ToggleStarted);
        break;
    case 2:
        popTipBox(uiText("coursestilearly"));
        announceToggleResult(ToggleTooEarly);
        break;
    default:
        popClassOperateFailedTipBox(true, QString());
        announceToggleResult(ToggleFailed);
        break;
    }
}

void TeacherClassBoard::endOngoingClass()
{
    const QPointer<TeacherClassBoard> self(this);
    const bool confirmed = popStartClassTipBox(false);
    // The confirmation runs its own loop, in which the board may go.
    if (!self)
        return;
    if (confirmed) {
        qCInfo(lcClassBoard) << "TeacherClassBoard::endclass";
        ReportClientLog(QStringLiteral("info"), QStringLiteral("confirm-end-class"));
        MetricpostManager::instance()->metricpost(MetricpostEvent::PC_End_Determine_Click);
        doEndClass();
        return;
    }
    MetricpostManager::instance()->metricpost(MetricpostEvent::PC_End_Cancel_Click);
    announceToggleResult(ToggleCancelled);
    ReportClientLog(QStringLiteral("info"), QStringLiteral("cancel-end-class"));
}

bool TeacherClassBoard::popStartClassTipBox(bool start)
{
    ConfirmDialog *dialog = ConfirmDialog::createInst(this, ConfirmDlg_OkCancel, true, {}, {});
    dialog->setText(uiText(start ? "confirmstartclassboxhint" : "endclassboxhint"));
    if (classboard::appMode() != AppModeLargeClass && getCurrentClassStatus() == 1)
        dialog->setOkText(uiText("confirmstartClass"));
    const QPointer<ConfirmDialog> running(dialog);
    dialog->exec();
    // Gone with the board during its run: nothing was confirmed.
    if (!running)
        return false;
    const bool confirmed = dialog->selectOk();
    dialog->deleteLater();
    return confirmed;
}

void TeacherClassBoard::doEndClass()
{
    if (!m_currentClass)
        return;
    int resultCode = 0;
    if (m_currentClass->end(resultCode)) {
        announceToggleResult(ToggleEnded);
        return;
    }
    popClassOperateFailedTipBox(false, QString());
    announceToggleResult(ToggleFailed);
}

void TeacherClassBoard::popClassOperateFailedTipBox(bool start, const QString &hint)
{
    if (!m_currentClass)
        return;
    const QString text
            = !hint.isEmpty() ? hint : uiText(start ? "startclassfailed" : "endclassfailed");
    popTipBox(text);
}

void TeacherClassBoard::popTipBox(const QString &text)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::popTipBox:" << text;
    popTipDialog(text, true, this);
}

void TeacherClassBoard::onStartClassFailed(const ClassEntry *entry, const QString &hintMsg)
{
    if (!entry || entry != m_currentClass.data())
        return;
    qCCritical(lcClassBoard)
            << "TeacherClassBoard::onStartClassFailed: light class failed to start class";
    popClassOperateFailedTipBox(true, hintMsg);
    announceToggleResult(ToggleFailed);
}

void TeacherClassBoard::onEndClassFailed(const ClassEntry *entry, const QString &hintMsg)
{
    if (!entry || entry != m_currentClass.data())
        return;
    qCCritical(lcClassBoard)
            << "TeacherClassBoard::onEndClassFailed: light class failed to end class";
    popClassOperateFailedTipBox(false, hintMsg);
    announceToggleResult(ToggleFailed);
}

// --- start and end -------------------------------------------------------------

void TeacherClassBoard::classStarted(const ClassEntry *entry)
{
    closeStartClassHint();
    ClassBoard::classStarted(entry);
    if (classboard::appMode() == AppModeLargeClass && m_cameraPublishReady)
        startMixStreams();
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->onClassStarted(entry);
    postClassStarted(entry);
    slot_syncNote(QString());
}

void TeacherClassBoard::postClassStarted(const ClassEntry *entry)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::postClassStarted:";
    if (!classlifeIsCurrentClassOf(entry, m_currentClass, "--"))
        return;
    // Only a class this teacher found waiting is announced: one that was
    // already running when its record was read has been announced before.
    if (entry->initialStatus != 1)
        return;
    ReportClassRoomInfo::reportClassOperateResult(
            true, REPORT_CLASSOP_SUCCESS, QStringLiteral("success"));
    const User *self = classboard::currentUser();
    MsgChannelManager::instance()->startClass(appcontext::appId(),
                                              entry->getClassId(),
                                              QString::number(classboard::appMode()),
                                              entry->title,
                                              self ? self->id : QString());
}

void TeacherClassBoard::classEnd(const ClassEntry *entry)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::classEnd";
    if (m_teacherChatButton)
        m_teacherChatButton->hide();
    if (entry && isPlainGroupClass() && entry->lessonType != 2) {
        if (RunTimeState *state = appcontext::runTimeState()) {
            qCInfo(lcClassBoard).noquote() << "endclass:setLastEndClassId:" << entry->getClassId();
            state->lastEndClassId = entry->getClassId();
            state->chargingRoom = entry->chargingRoom;
        }
    }
    Q_EMIT NotificationCenter::instance()->signal_CloseLargeClassSignInView();
    reportOffStageOnExit();
    if (m_leaveFrom != eLeaveFromNone || isClassAlreadyReset())
        return;
    unshareScreen();
    ClassBoard::classEnd(entry);
    if (getCurrentClassStatus() == 3 && m_DocManager) {
        m_DocManager->unInit();
        m_DocManager = nullptr;
    }
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->onClassEnd(entry);
    postClassEnd(entry);
    if (classboard::appMode() == AppModeLargeClass) {
        stopMixStreams();
        if (m_classController && m_classController->isStreamTalkEnabled()) {
            takeBackAuthorizedStreams();
            m_classController->setStreamTalkEnabled(false);
            if (StreamSession *stream = StreamContext::streamSession)
                stream->enableTalk(false, QString());
        }
        LessonCoursewareDownloader::instance()->stop(true);
    }
}

void TeacherClassBoard::takeBackAuthorizedStreams()
{
    while (!m_authorizedStreams.isEmpty()) {
        const QString userId = m_authorizedStreams.firstKey();
        controlUserStreamForLargeClass(userId, StreamType_None);
        m_authorizedStreams.remove(userId);
    }
}

void TeacherClassBoard::postClassEnd(const ClassEntry *entry)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::postEndClass:";
    if (!classlifeIsCurrentClassOf(entry, m_currentClass, ""))
        return;
    NotificationCenter *hub = NotificationCenter::instance();
    for (const QString &userId : m_authorizedStreams.keys())
        Q_EMIT hub->signal_userStreamAuthorizationAccept(userId, StreamType_None);
    ReportClassRoomInfo::reportClassOperateResult(
            false, REPORT_CLASSOP_SUCCESS, QStringLiteral("success"));
    const User *self = classboard::currentUser();
    MsgChannelManager::instance()->endClass(
            appcontext::appId(), entry->getClassId(), self ? self->id : QString());
}

void TeacherClassBoard::classEndReset()
{
    ClassBoard::classEndReset();
    resetClassToolsAndOnlineTest();
    if (m_allStepDownButton)
        m_allStepDownButton->hide();
}

void TeacherClassBoard::reportOffStageOnExit()
{
    if (m_coreVideoHolder) {
        if (const User *user = m_coreVideoHolder->getUser())
            reportStageInfo(user->id, false);
    }
    if (m_actorsPreviewFrame) {
        QList<QString> onStage;
        m_actorsPreviewFrame->getUpPlatformStudentsID(onStage);
        for (const QString &id : qAsConst(onStage))
            reportStageInfo(id, false);
    }
}

void TeacherClassBoard::startRecord() {}

// --- leaving ---------------------------------------------------------------------

void TeacherClassBoard::prevExitClassRoom()
{
    ClassBoard::prevExitClassRoom();
    const int status = getCurrentClassStatus();
    const int type = classboard::appMode();
    if (status == 1 || status == 2) {
        serializationCenter *store = getSerializationCenter();
        Q_EMIT NotificationCenter::instance()->signal_saveSerializedScribbleData(
                store->getDocId(), store->getDocUrl(), store->getDocPageId());
        noteBoard()->save();
        unshareScreen();
    }
    if (status == 2)
        leaveOngoingClass(type);
    if (type == AppModeLargeClass)
        LessonCoursewareDownloader::instance()->stop(false);
    if (type == AppModeSmallClass
        && appcontext::parameter("smallClassMode") == QLatin1String("super") && m_classController
        && m_classController->getDeviceController())
        m_classController->getDeviceController()->muteAllUsers(true);
}

void TeacherClassBoard::leaveOngoingClass(int type)
{
    if (type == AppMode1vsN || type == AppModeSmallClass)
        keepCoreStreamForStudents();
    if (type == AppModeLargeClass) {
        if (m_currentClass->needLianMai && (!backupMixStream() || selfIsStudent())) {
            if (StreamSession *stream = StreamContext::streamSession)
                stream->enableTalk(false, QString());
        }
        stopMixStreams();
        takeBackAuthorizedStreams();
    }
    if (type != AppModeLargeClass)
        resetStudentStates(m_classController);
    if (m_classController && m_classController->getRecordMode() == 4 && m_headerBar)
        m_headerBar->updateRecordStatus(false);
}

void TeacherClassBoard::keepCoreStreamForStudents()
{
    // The students go on seeing, in a seat, the stream the teacher showed in
    // the core video.
    const VideoHolder *holder = m_coreVideoHolder;
    StreamSession *stream = StreamContext::streamSession;
    if (!holder || !stream || holder->getVideoSource() != VideoSourcePlayer
        || !(holder->getStreamType() & StreamType_Video))
        return;
    for (const PlayerEntry *entry : qAsConst(m_playerEntries)) {
        const User *user = entry->user;
        if (user && user == holder->getUser() && entry->streamType == holder->getStreamType()) {
            stream->changePlayerStream(entry->streamUrl,
                                       entry->streamType,
                                       StreamPlayMode_Seat,
                                       user->id,
                                       user->name,
                                       user->type,
                                       false);
            return;
        }
    }
}

void TeacherClassBoard::postExitClassRoom()
{
    if (ResponderTool *tool = responder())
        tool->close();
    ClassBoard::postExitClassRoom();
}

// --- start reminder ------------------------------------------------------------

void TeacherClassBoard::remindOfStart()
{
    if (m_startClassHintToastId > 0 || getCurrentClassStatus() != 1)
        return;
    const ClassEntry *current = appcontext::currentClass();
    // Without a start time there is nothing to remind of: an invalid time
    // would count as the start itself.
    if (!current || !current->startTime.isValid())
        return;
    const qint64 secondsLeft = QDateTime::currentDateTime().secsTo(current->startTime);
    if (secondsLeft > kStartHintLeadSeconds)
        return;
    // A hint that stays until the class goes on, without a button: the one
    // it names is the header bar's, and a second, empty one would do nothing.
    m_startClassHintToastId = ToastTipManager::instance()->makeToast(
            ToastTip_Manual, QLatin1String(kStartHintKey), 0, nullptr);
}

// --- qx capture network-error watch ------------------------------------------------

void TeacherClassBoard::startQxNetworkErrorTrack()
{
    if (m_qxNetworkErrorTimerId < 0)
        m_qxNetworkErrorTimerId = startTimer(kQxWatchMs, Qt::CoarseTimer);
}

void TeacherClassBoard::stopQxNetworkErrorTrack()
{
    if (m_qxNetworkErrorTimerId >= 0)
        killTimer(m_qxNetworkErrorTimerId);
    m_qxNetworkErrorTimerId = -1;
    m_qxCaptureNetworkError = false;
}

void TeacherClassBoard::onQxCaptureAdapterNetworkError()
{
    if (m_qxNetworkErrorTimerId < 0)
        makeToast(ToastTip_Auto, QLatin1String(kQxNetworkErrorKey), kQxToastMs);
    else
        m_qxCaptureNetworkError = true;
    updateHeaderRecordStatus(false);
}

void TeacherClassBoard::onQxCaptureAdapterNetworkResume()
{
    m_qxCaptureNetworkError = false;
    updateHeaderRecordStatus(true);
}

void TeacherClassBoard::qxNetworkErrorWatchTick()
{
    if (m_qxCaptureNetworkError)
        makeToast(ToastTip_Auto, QLatin1String(kQxNetworkErrorKey), kQxToastMs);
    stopQxNetworkErrorTrack();
}

void TeacherClassBoard::updateHeaderRecordStatus(bool recording)
{
    if (getCurrentClassStatus() == 2 && m_headerBar)
        m_headerBar->updateRecordStatus(recording);
}

// --- recording -------------------------------------------------------------------

void TeacherClassBoard::onRecordStarted(ClassController::RecordMode mode)
{
    Q_UNUSED(mode)
    qCInfo(lcClassBoard) << "TeacherClassBoard::onRecordStarted";
    updateHeaderRecordStatus(true);
    toastManualCloseTip(QLatin1String(kQxNetworkErrorKey), false);
}

void TeacherClassBoard::onRecordStopped(ClassController::RecordMode mode)
{
    Q_UNUSED(mode)
    qCInfo(lcClassBoard) << "TeacherClassBoard::onRecordStopped";
    updateHeaderRecordStatus(false);
}

void TeacherClassBoard::onRecordServerChanged(const QString &url)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onRecordServerChanged:" << url;
    m_recordServerUrl = url;
    appcontext::setLocalData(QStringLiteral("recordServerUrl"), url);
    ReportCommonLog::reportKeyEventRet(QStringLiteral("record_server_changed"), QString(), url, 0);
}

void TeacherClassBoard::onDesktopRecordFailed(int code, const QString &errorMsg)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "TeacherClassBoard::onDesktopRecordFailed:" << code << ",errorMsg:" << errorMsg;
    if (code == 6 && RecordAdapter::isBackup()) {
        ConfirmDialog *dialog
                = ConfirmDialog::createInst(m_contentFrame, ConfirmDlg_Tip, true, {}, {});
        dialog->setText(uiText("recordFailRemind"));
        UiHelper::centerWindow(dialog, m_contentFrame);
        NotificationCenter *hub = NotificationCenter::instance();
        Q_EMIT hub->signal_showPopWindow(dialog, true);
        const QPointer<ConfirmDialog> running(dialog);
        dialog->exec();
        if (!running)
            return;
        Q_EMIT hub->signal_showPopWindow(dialog, false);
        dialog->deleteLater();
    } else if (code == 4) {
        toastManualCloseTip(QLatin1String(kQxNetworkErrorKey), true);
    } else if (code == RecordAdapterSignal::kLinkUnavailable) {
        toastTip(errorMsg, kRecordLinkToastMs);
    }
}

void TeacherClassBoard::onScreenCaptureError(int code, const QString &message)
{
    qCWarning(lcClassBoard) << "ClassBoard::exceptToCapture:";
    qCWarning(lcClassBoard) << ",code=" << code;
    qCWarning(lcClassBoard).noquote() << ",message=" << message;
    unshareScreen();
}

// --- charging class ------------------------------------------------------------------

void TeacherClassBoard::setChargingClassEntTime(const QDateTime &endTime)
{
    qCInfo(lcClassBoard) << "setChargingClassEntTime";
    if (m_chargingClassEndTimerId != 0) {
        killTimer(m_chargingClassEndTimerId);
        m_chargingClassEndTimerId = 0;
    }
    if (getCurrentClassStatus() != 2)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 ms = qMax<qint64>(kChargingMinimumMs, now.msecsTo(endTime));
    qCInfo(lcClassBoard).noquote() << "curTime=" << now.toString(Qt::ISODate);
    qCInfo(lcClassBoard).noquote() << "time=" << endTime.toString(Qt::ISODate);
    qCInfo(lcClassBoard) << "TeacherClassBoard::setChargingClassEntTime auto left time( ms):" << ms;
    m_chargingClassEndTimerId = startTimer(int(qMin<qint64>(ms, INT_MAX)), Qt::CoarseTimer);
    connect(this,
            &TeacherClassBoard::signal_chargingClassEndClass,
            this,
            &TeacherClassBoard::slot_chargingClassEndClass,
            Qt::UniqueConnection);
}

void TeacherClassBoard::chargingClassEndTick()
{
    qCInfo(lcClassBoard) << "chargingClass  auto endclass";
    killTimer(m_chargingClassEndTimerId);
    m_chargingClassEndTimerId = 0;
    Q_EMIT signal_chargingClassEndClass();
}

void TeacherClassBoard::slot_chargingClassEndClass()
{
    if (!isInClassSession()) {
        m_chargingClassEndTimerId = startTimer(kChargingRecheckMs, Qt::CoarseTimer);
        qCInfo(lcClassBoard) << "slot_chargingClassEndClass"
                             << "wait 10s to check logout";
        return;
    }
    if (MainWindow *window = MainWindow::mainWindow)
        window->closeModalDialog();
    ConfirmDialogWidthTime *dialog
            = ConfirmDialogWidthTime::createInst(this, ConfirmDlg_OkCancel, true, {}, {});
    dialog->setWaitTime(kChargingDialogSeconds);
    dialog->setText(uiText("chargingendclassboxhintwidthtime"));
    dialog->setCancelButtonVisible(false);
    const QPointer<TeacherClassBoard> self(this);
    const QPointer<ConfirmDialogWidthTime> running(dialog);
    dialog->exec();
    // The board, and the dialog with it, may have gone during the run.
    if (!self || !running)
        return;
    dialog->deleteLater();
    if (m_leaveFrom == eLeaveFromForceExit) {
        qCInfo(lcClassBoard) << "slot_chargingClassEndClass"
                             << "BeForced return";
        return;
    }
    doEndClass();
}

// --- network and kick-off ------------------------------------------------------------

void TeacherClassBoard::onNetSessionResumed()
{
    if (ClassReward *reward = appcontext::classReward())
        reward->getRewardFromServer();
    const int type = classboard::appMode();
    const int status = getCurrentClassStatus();
    if (type == AppModeLargeClass && status == 2)
        updateMixStreams();
    // The courseware right does not outlive a lost connection: nobody holds it.
    if (m_authorizeImSession)
        m_authorizeImSession->authorizeCourswareChange(QString());
    syncTimerState(QString());
    if (isPlainGroupClass() && status == 2)
        slot_syncNote(QString());
}

void TeacherClassBoard::onTeacherKickOff(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onTeacherKickOff:" << userId;
    const User *self = classboard::currentUser();
    if (!self || self->id != userId || classboard::appMode() != AppModeLargeClass
        || getCurrentClassStatus() != 2)
        return;
    updateMixStreams();
    if (StreamSession *stream = StreamContext::streamSession; stream && m_classController)
        stream->repushStream(m_classController->getLargeClassMixStreamId());
}

void TeacherClassBoard::onNetworkStateChanged(bool connected)
{
    if (!connected && m_networkOfflineToastId == -1) {
        CleanStudentHandUpState();
        CleanAuthorizeCourswareState();
    }
    ClassBoard::onNetworkStateChanged(connected);
}

void TeacherClassBoard::resetToNormalState()
{
    if (m_isScreenSharing)
        unshareScreen();
    ExercisesManager::instance()->closeView();
    if (classboard::appMode() != AppModeLargeClass)
        closeIsolatedDocs();
    closeOnlineTestPopup();
    closeOnlineTestDialog(false);
}

// --- timers ------------------------------------------------------------------------------

void TeacherClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
    const int id = event->timerId();
    if (id == m_serializationTimerId)
        remindOfStart();
    else if (id == m_updateMixStreamsTimerId) {
        if (getCurrentClassStatus() == 2)
            doUpdateMixStreams();
    } else if (id == m_qxNetworkErrorTimerId)
        qxNetworkErrorWatchTick();
    else if (id == m_chargingClassEndTimerId)
        chargingClassEndTick();
}
