// The join road: from a request to join a class to the class room being
// ready. Steps that must leave the caller's stack go through 1 ms one-shots
// bound to the window; the business-server calls wait for their reply while
// the GUI thread keeps running events, so the window re-checks itself after
// each of them.

#include "mainwindow.h"

#include "adapter/imsession/imsession.h"
#include "adapter/smallclassgroupservice.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "controller/filecollector/logreporterproxy.h"
#include "model/businessservice.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/runtimestate.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/large_group_class/groupmanager.h"
#include "modules/large_group_class/large_group_class_service.h"
#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportclassroominfo.h"
#include "report/modules/reportcommonlog.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classreward/classreward.h"
#include "view/classroompage/classroompage.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QScreen>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace {

constexpr int kStepDelayMs = 1;
constexpr int kJoinReplyTimeoutSeconds = 10;
constexpr int kChannelAddressTries = 3;
constexpr int kMinJoinWidth = 1280;
constexpr int kMinJoinHeight = 640;
constexpr int kClassModeSmall = 7;
constexpr int kClassModeNoGroups = 9;
constexpr int kRecordModeLargeClass = 4;
// The server marks a warning class of category "7" with this count.
const QString kWarnCategory = QStringLiteral("7");
const QString kWarnLogCount = QStringLiteral("99");
const QString kWarnScenario = QStringLiteral("9");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

int s_localDataTimeoutMs = 3000;
std::function<QRect()> s_screenGeometryHook;

QString joinText(const QString &key)
{
    return UISettings::soleInstance()->getString(key);
}

} // namespace

void MainWindow::setScreenGeometryHook(std::function<QRect()> hook)
{
    s_screenGeometryHook = std::move(hook);
}

void MainWindow::setLocalDataTimeoutMs(int timeoutMs)
{
    s_localDataTimeoutMs = timeoutMs;
}

void MainWindow::joinClassRoom(const ClassEntry *entry)
{
    joinClassRoom(entry, false);
}

void MainWindow::joinClassRoom(const ClassEntry *entry, bool rejoin)
{
    qCInfo(lcMainWindow) << "MainWindow::joinClassRoom";
    ReportClientLog(QStringLiteral("info"),
                    QStringLiteral("devicePixelRatio-mac-%1").arg(devicePixelRatioF()));
    if (!mainWindow) {
        qCWarning(lcMainWindow) << "-- mainWindow is null";
        return;
    }
    if (m_pendingClass) {
        qCInfo(lcMainWindow) << "initClassSaveData:joinClassRoom:is inprocess,just ignore";
        return;
    }
    qCInfo(lcMainWindow) << "initClassSaveData:joinClassRoom:start";
    m_pendingClass = entry;
    m_pendingRejoin = rejoin;
    cancelLoadTimer();
    m_loadTimer = new SingleShootTimer(s_localDataTimeoutMs, QString());
    // A join still waiting when the window goes takes its timer with it.
    m_loadTimer->setParent(this);
    connect(m_loadTimer,
            &SingleShootTimer::signal_timeout,
            this,
            &MainWindow::slot_loadClassLocalDataTimeOut,
            Qt::QueuedConnection);
    StateLocalSaver *saver = StateLocalSaver::instance();
    if (!saver) {
        // Without a store the time-out carries the join on.
        qCWarning(lcMainWindow) << "initClassSaveData:joinClassRoom:no state saver";
        return;
    }
    disconnect(saver,
               &StateLocalSaver::signal_classSaveDataReadFinished,
               this,
               &MainWindow::slot_loadClassLocalDataFinished);
    connect(saver,
            &StateLocalSaver::signal_classSaveDataReadFinished,
            this,
            &MainWindow::slot_loadClassLocalDataFinished);
    saver->initClassSaveData();
}

void MainWindow::cancelLoadTimer()
{
    if (!m_loadTimer)
        return;
    m_loadTimer->cancel();
    m_loadTimer->deleteLater();
    m_loadTimer = nullptr;
}

void MainWindow::resetInitClassDataProcseeStatus()
{
    m_pendingClass = nullptr;
    m_pendingRejoin = false;
    cancelLoadTimer();
}

void MainWindow::slot_loadClassLocalDataTimeOut(const QString &text)
{
    Q_UNUSED(text)
    qCWarning(lcMainWindow) << "initClassSaveData:slot_loadClassLocalDataTimeOut,do "
                               "slot_loadClassLocalDataFinished";
    ReportClientLog(QStringLiteral("error"), QStringLiteral("load-ClassLocalData-TimeOut"));
    slot_loadClassLocalDataFinished();
}

void MainWindow::slot_loadClassLocalDataFinished()
{
    qCInfo(lcMainWindow)
            << "initClassSaveData:slot_loadClassLocalDataFinished:continue joinclassroom";
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        disconnect(saver,
                   &StateLocalSaver::signal_classSaveDataReadFinished,
                   this,
                   &MainWindow::slot_loadClassLocalDataFinished);
    if (!m_pendingClass) {
        qCInfo(lcMainWindow)
                << "initClassSaveData:slot_loadClassLocalDataFinished:current_classEntry_ is null";
        return;
    }
    if (!mainWindow) {
        qCInfo(lcMainWindow)
                << "initClassSaveData:slot_loadClassLocalDataFinished:mainWindow is null";
        return;
    }
    if (isExitingApp()) {
        qCInfo(lcMainWindow)
                << "initClassSaveData:slot_loadClassLocalDataFinished:already exit app";
        return;
    }
    joinClassroomAfterGetLocalData();
}

void MainWindow::failJoin(const QString &tipKey, int reportStatus, const QString &reportText)
{
    popTipDialogWithKey(tipKey, true, this);
    appcontext::setJoiningClassRoom(0);
    ReportClassRoomInfo::reportEnterRoomResult(REPORT_JOINROOM_STATUS(reportStatus), reportText);
    m_joining = false;
}

void MainWindow::joinClassroomAfterGetLocalData()
{
    const QPointer<const ClassEntry> requested = m_pendingClass;
    const bool rejoin = m_pendingRejoin;
    resetInitClassDataProcseeStatus();
    machelper::forbidFallAsleep();
    if (RunTimeState *state = appcontext::runTimeState())
        state->enteredRoom = true;
    appcontext::setTeacherOnline(false, QString());

    // The road joins the context's current class, which every caller made
    // current before asking; the class is updated from the server's reply.
    ClassEntry *entry = appcontext::currentClass();
    if (!entry || !requested) {
        qCWarning(lcMainWindow) << "--error: you don't set class";
        failJoin(QStringLiteral("streamInitFailed"),
                 REPORT_JOINROOM_CLASS_EMPTY,
                 QStringLiteral("classempty"));
        return;
    }
    if (requested.data() != entry)
        qCWarning(lcMainWindow) << "MainWindow::joinClassRoom: the class asked for is not current";
    User *user = appcontext::currentUser();
    if (!user) {
        qCWarning(lcMainWindow) << "--error: you don't set user";
        failJoin(QStringLiteral("joinfaileduserempty"),
                 REPORT_JOINROOM_USER_EMPTY,
                 QStringLiteral("userempty"));
        return;
    }
    slotEnterClassRoomStart();
    if (!screenLargeEnoughToJoin()) {
        popTipDialogWithKey(QStringLiteral("displayResolutionNotEnough"), true, this);
        return;
    }

    StreamContextManager *engines = StreamContextManager::instance();
    const QString engineBefore = engines->currentStreamService;
    const QString engineNow = engines->updateStreamContext(rejoin);
    if (!StreamContext::initialized || StreamContext::uninitializing) {
        // The engine's own failure signal brings the failure dialog.
        qCWarning(lcMainWindow) << "-- streamcontext initialize failed";
        return;
    }
    prepareDeviceTest(engineBefore, engineNow, rejoin);

    m_joining = true;
    if (entry->lessonType == kLessonTypeCode) {
        joinClassRoomForLightWeight(entry, user);
    } else if (entry->lessonType == kLessonTypeExperience) {
        ReportUserOptWithParas(QStringLiteral("common"),
                               QStringLiteral("43"),
                               QStringLiteral("join_exproom"),
                               {{QStringLiteral("lessson_type"), entry->getScenario()}},
                               QStringLiteral("experience_lesson_type"),
                               0);
        joinClassRoomForLightWeight(entry, user);
    } else if (entry->institutionId != 0) {
        joinClassRoomForLightWeight(entry, user);
    } else {
        joinClassRoomForNormal(entry, user);
    }
}

void MainWindow::slotEnterClassRoomStart()
{
    qCInfo(lcMainWindow) << "MainWindow::slotEnterClassRoomStart";
    if (RunTimeState *state = appcontext::runTimeState())
        state->enterRoomTime = QDateTime::currentDateTime();
    LogReporterProxy::instance()->updateLogsInfo();
}

bool MainWindow::screenLargeEnoughToJoin() const
{
    QRect geometry;
    if (s_screenGeometryHook) {
        geometry = s_screenGeometryHook();
    } else if (QScreen *holder = screen()) {
        geometry = holder->geometry();
    }
    return geometry.width() >= kMinJoinWidth && geometry.height() >= kMinJoinHeight;
}

void MainWindow::prepareDeviceTest(const QString &engineBefore,
                                   const QString &engineNow,
                                   bool rejoin)
{
    ClassController *controller = appcontext::classController();
    DeviceController *devices = controller ? controller->getDeviceController() : nullptr;
    if (!devices)
        return;
    if (rejoin) {
        // A test passed before the re-join is not asked again.
        if (devices->isDeviceTested())
            devices->setSkipDeviceDialog(true);
        return;
    }
    if (appcontext::currentClass()->lessonType == kLessonTypeExperience
        || engineBefore != engineNow)
        devices->setDeviceTest(false);
}

void MainWindow::joinClassRoomForNormal(ClassEntry *entry, User *user)
{
    JoinRoomInfo info;
    info.appId = appcontext::appId();
    info.classEntryId = entry->getClassId();
    info.roomId = entry->roomId;
    info.roomName = entry->title;
    info.roomType = entry->type;
    info.userId = user->id;
    info.userType = user->type;
    info.startTime = entry->startTime.toString(kTimeFormat);
    info.endTime = entry->endTime.toString(kTimeFormat);
    info.token = user->token;
    BusinessService *business = appcontext::businessService();
    if (!business) {
        qCWarning(lcMainWindow) << "MainWindow::joinClassRoomForNormal: no business client";
        failJoin(QStringLiteral("joinfailed"),
                 REPORT_JOINROOM_API_FAILED,
                 QStringLiteral("APIerror"));
        return;
    }

    const QPointer<MainWindow> self(this);
    const QPointer<ClassEntry> joined(entry);
    const ClassStatusResult result = business->joinClassRoom(info, kJoinReplyTimeoutSeconds);
    if (!self)
        return;
    if (result.type == BSRC_TIMEOUT) {
        maskScreen(false, QString());
        failJoin(QStringLiteral("networkTimeout"),
                 REPORT_JOINROOM_API_FAILED,
                 QStringLiteral("APItimeout"));
        forceLeaveClassRoom(eLeaveFromReEnter);
        return;
    }
    if (result.type != BSRC_OK || !joined) {
        qCWarning(lcMainWindow).nospace()
                << "--API: joinClassRoom error,"
                << "error code:" << result.type << ",error msg:" << result.message;
        ReportClassRoomInfo::reportEnterRoomResult(REPORT_JOINROOM_API_FAILED,
                                                   QStringLiteral("APIerror"));
        popTipDialogWithKey(QStringLiteral("joinfailed"), true, this);
        exitApp();
        return;
    }

    qCInfo(lcMainWindow).noquote() << "--API: joinClassRoom BSRC_OK: classId=" + result.id;
    entry->id = result.id;
    entry->roomId = result.roomId;
    entry->type = result.classType;
    const bool warned = result.category == kWarnCategory && result.warnLogCount == kWarnLogCount;
    entry->setScenario(warned ? kWarnScenario : result.category);
    entry->teacherName = result.teacherName;
    entry->teacherId = result.teacherId;
    entry->status = result.status;
    entry->initialStatus = result.status;
    entry->elapsedSeconds = result.actualStartTime.isValid() && result.time.isValid()
                                    ? int(result.actualStartTime.secsTo(result.time))
                                    : 0;
    entry->actualStartTime = result.actualStartTime;
    entry->actualEndTime = result.actualEndTime;
    entry->setLocalStartTime(result.startTime, result.time);
    entry->setLocalEndTime(result.endTime, result.time);
    entry->recordMode = result.recordMode;
    if ((entry->status == kClassWaiting || entry->status == kClassOngoing)
        && appcontext::isLargeClass())
        entry->recordMode = kRecordModeLargeClass;
    entry->command = result.command;
    UserManager::soleInstance->setStudents(result.students,
                                           entry->getClassMode() == kClassModeSmall
                                                   ? UserManager::OrderByOrderId
                                                   : UserManager::OrderAsGiven);
    qCInfo(lcMainWindow).nospace()
            << "--API: returned category:" << result.category
            << ",accurate start:" << entry->actualStartTime
            << ",accurate end:" << entry->actualEndTime << ",status:" << entry->status
            << ",record mode:" << entry->recordMode << ",students:" << result.students.size()
            << ",elapsed seconds:" << entry->elapsedSeconds;
    if (ClassReward *reward = appcontext::classReward())
        reward->getRewardFromServer();
    doJoinClassRoom();
}

void MainWindow::joinClassRoomForLightWeight(ClassEntry *entry, User *user)
{
    Q_UNUSED(user)
    qCInfo(lcMainWindow) << "MainWindow::joinClassRoomForLightWeight";
    if (appcontext::appMode() == AppModeLargeClass) {
        entry->recordMode = kRecordModeLargeClass;
        if (entry->status == kClassOngoing && entry->elapsedSeconds <= 0)
            entry->elapsedSeconds
                    = int(entry->actualStartTime.secsTo(QDateTime::currentDateTime()));
    }
    doJoinClassRoom();
}

void MainWindow::doJoinClassRoom()
{
    setupClassRoomPage();
    appcontext::setJoiningClassRoom(2);
    QTimer::singleShot(kStepDelayMs, this, &MainWindow::classRoomJoined);
}

void MainWindow::classRoomJoined()
{
    const ClassEntry *entry = appcontext::currentClass();
    qCInfo(lcMainWindow).noquote()
            << "MainWindow::classRoomJoined: classId=" + (entry ? entry->getClassId() : QString());
    if (entry && entry->lessonType != kLessonTypeExperience)
        getChannelServerAddress();
    if (!mainWindow) {
        qCCritical(lcMainWindow) << "MainWindow-classRoomJoined,mainWindow is null";
        return;
    }
    if (isExitingApp()) {
        qCInfo(lcMainWindow) << "MainWindow::classRoomJoined:already exit app";
        return;
    }
    if (!m_classRoomPage) {
        qCCritical(lcMainWindow) << "MainWindow-classRoomJoined,classRoomPage is null";
        return;
    }
    const QString fullScreen = appcontext::localData(QStringLiteral("classRoomFullScreen"));
    if (fullScreen.isEmpty() || fullScreen == QLatin1String("true")
        || appcontext::parameter(QStringLiteral("enableNormalWindow")) != QLatin1String("true"))
        m_classRoomPage->showFullScreen();
    else
        m_classRoomPage->showNormal();

    if (m_classRoomPage->isClassBordReady())
        onClassRoomReady();
    else
        connect(m_classRoomPage,
                &ClassRoomPage::signal_classRoomReady,
                this,
                &MainWindow::onClassRoomReady,
                Qt::UniqueConnection);

    const QPointer<MainWindow> self(this);
    joinGroupOfLargeGroupClass();
    entry = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    if (!self || !entry || !user)
        return;
    if (ImSession *session = ImSession::imSession) {
        if (entry->lessonType == kLessonTypeExperience)
            Q_EMIT session->signal_joined(entry->getClassId());
        else
            session->join(
                    user->id, user->name, user->type, appcontext::appId(), entry->getClassId());
    }
    m_inClass = true;
}

void MainWindow::joinGroupOfLargeGroupClass()
{
    appcontext::setOwnGroup(QString(), QString(), QString());
    const User *user = appcontext::currentUser();
    const ClassEntry *entry = appcontext::currentClass();
    if (!user || !entry || user->type != QLatin1String("student")
        || appcontext::appMode() != AppModeSmallClass || !appcontext::isLargeGroupClass())
        return;
    const QString lessonId = entry->getClassId();
    const QPointer<MainWindow> self(this);
    const GroupInfoResult group
            = LargeGroupClassService::instance()->getGroupInfo(lessonId, user->token);
    if (!self)
        return;
    qCInfo(lcMainWindow).noquote() << "MainWindow::classRoomJoined: large group lesson " + lessonId
                                              + ",group name:" + group.group_name;
    appcontext::setOwnGroup(group.group_id, group.group_name, group.flag);
    if (group.flag == QLatin1String("0"))
        showFindGroupDialog();
    Q_EMIT GroupManager::instance()->signal_onUpdateGroupName(group.group_name);
}

void MainWindow::onClassRoomReady()
{
    qCInfo(lcMainWindow) << "MainWindow::onClassRoomReady";
    checkDiskSpace();
    m_joining = false;
    const ClassController *controller = appcontext::classController();
    if (appcontext::appMode() != AppModeSmallClass || !controller)
        return;
    const ClassEntry *entry = controller->getClassEntry();
    if (!entry || entry->sameCity || entry->getClassMode() == kClassModeNoGroups
        || entry->isLiteWeightClassEntry())
        return;
    const QPointer<MainWindow> self(this);
    const SmallGroupClassInfoResult groups = SmallClassGroupService::instance()->getGroupInfo();
    qCInfo(lcMainWindow) << "MainWindow::onClassRoomReady: small class groups, result"
                         << groups.type;
    const ClassEntry *current = appcontext::currentClass();
    const User *user = appcontext::currentUser();
    BusinessService *business = appcontext::businessService();
    if (!self || !appcontext::needRecordPodiumOrMikeNumber() || !current || !user || !business)
        return;
    const QString classId = current->getClassId();
    const QString token = user->token;
    business->getPodium(classId, token, QString());
    if ((business = appcontext::businessService()))
        business->getMike(classId, token, QString());
}

void MainWindow::getChannelServerAddress()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry || !appcontext::businessService()) {
        qCWarning(lcMainWindow) << "MainWindow::getChannelServerAddress error:ClassEntry empty";
        return;
    }
    const int institutionId = entry->institutionId;
    const int classMode = entry->getClassMode();
    const QString classId = entry->getClassId();
    QString address;
    QString serverTime;
    bool found = false;
    for (int attempt = 0; attempt < kChannelAddressTries && !found; ++attempt) {
        BusinessService *business = appcontext::businessService();
        if (!business)
            break;
        found = business->getImServerAddr(institutionId, classMode, classId, address, serverTime);
    }
    if (!found) {
        qCCritical(lcMainWindow) << "MainWindow:getChannelServerAddress failed";
        return;
    }
    if (!address.endsWith(QLatin1Char('/')) && !address.endsWith(QLatin1Char('\\')))
        address.append(QLatin1Char('/'));
    qCInfo(lcMainWindow).noquote() << "MainWindow:getChannelServerAddress:" + address;
    if (appcontext::parameter(QStringLiteral("imserverUrl")).isEmpty())
        appcontext::setParameter(QStringLiteral("imserverUrl"), address);
}

void MainWindow::checkDiskSpace()
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry || entry->status == kClassFinished || entry->status == kClassExpired
        || checkAppDataDirDiskSpaceEnough())
        return;
    qCWarning(lcMainWindow) << "MainWindow::checkDiskSpace: disk free space not enough";
    popTipDialog(joinText(QStringLiteral("diskSpaceNotEnough")).arg(getAppDataDir().left(1)),
                 true,
                 this);
    ReportClientLog(QStringLiteral("MainWindow"), QStringLiteral("disk-space-not-enough"));
}

void MainWindow::slot_directJoinFromWeb()
{
    qCInfo(lcMainWindow) << "MainWindow::slot_directJoinFromWeb";
    if (!appcontext::exists())
        return;
    appcontext::setDirectJoinFromWeb();
    ClassEntry *entry = appcontext::currentClass();
    if (!entry)
        return;
    switchPage(ClassRoomPageActive);
    joinClassRoom(entry, false);
}

void MainWindow::activeClient(const ClassEntry *entry)
{
    Q_UNUSED(entry)
    const bool withUser = appcontext::handedOverStartHasUser();
    const User *user = appcontext::currentUser();
    if (!withUser || (user && user->type == QLatin1String("assistant"))) {
        reenterClass();
        return;
    }
    popTipDialogWithKey(QStringLiteral("detectUnWatchingProcess"), true, this);
}

void MainWindow::StreamContextInitialFailed()
{
    ConfirmDialog *dialog = ConfirmDialog::createInst(this, ConfirmDlg_Tip, true, {}, {});
    dialog->setText(joinText(QStringLiteral("streamInitFailed")));
    const QPointer<MainWindow> self(this);
    dialog->setCallback([self](ConfirmDialog *, int, void *) {
        qCInfo(lcMainWindow) << "streamContextFailedDialgCallback";
        // Whatever the user pressed, the class room cannot go on.
        if (self)
            self->forceLeaveClassRoom(eLeaveFromReEnter);
    });
    const QPointer<ConfirmDialog> running(dialog);
    dialog->exec();
    // The window, and the dialog with it, may have gone during the run.
    if (running)
        running->deleteLater();
    ReportAVKeyEvent::reportKeyEventRet(QStringLiteral("av_init_ret"),
                                        QStringLiteral("1000"),
                                        QStringLiteral("av_init_ret"),
                                        1,
                                        QStringLiteral("StreamContextInitialFailed"),
                                        QString());
}

void MainWindow::oncheckLocalTime(QDateTime server)
{
    checkLocalTime(server, QDateTime::currentDateTime());
}

void MainWindow::checkLocalTime(const QDateTime &server, const QDateTime &now)
{
    constexpr qint64 kClockToleranceSeconds = 1200;
    if (qAbs(now.secsTo(server)) > kClockToleranceSeconds)
        popTipDialogWithKey(QStringLiteral("localtimewrong"), true, this);
    appcontext::updateServerTime(server);
}
