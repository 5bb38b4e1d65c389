// The main window's side of leaving a class: what each leave reason leads to
// (joining the same class again, entering a class another start handed over,
// the schedule page, the manual entry form or the exit), the exit itself and
// the close box while a class is open.

#include "mainwindow.h"

#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/connectstatehandler.h"
#include "controller/contextcontrollers.h"
#include "controller/filecollector/logreporterproxy.h"
#include "controller/joinstatehandler.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "modules/large_group_class/groupmanager.h"
#include "notificationcenter.h"
#include "report/modules/audiocomereporter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportmediaquality.h"
#include "report/reportmanager/reportstatemanager.h"
#include "utils/credentialmask.h"
#include "utils/mac/machelper.h"
#include "utils/utility.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/dialogenterclassroom.h"
#include "view/memberlist/studentrankdatas.h"
#include "view/nimboworkbench/nimboworkbenchmanager.h"
#include "view/schedulepage.h"
#include "view/showcefview/showcefviewmanager.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <QCloseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

namespace {

// Longer stays in a class room send the client log up after leaving.
constexpr int kLogUploadAfterStayMs = 600000;
const QSize kNormalWindowSize(1080, 650);
const char kLeaveLaunchScheme[] = "vezu";

bool currentUserIsAssistant()
{
    const User *user = appcontext::currentUser();
    return user && user->isAssistant();
}

// Reasons after which the same class is joined again: the class stays current.
bool keepsCurrentClass(eLeaveFrom reason)
{
    switch (reason) {
    case eLeaveFromStreamSdkChanged:
    case eLeaveFromRefresh:
    case eLeaveFromDisplayUsable:
    case eLeaveFromTeacherChanged:
        return true;
    default:
        return false;
    }
}

// Pages write JSON with single quotes in launch URLs.
QString leaveWithDoubleQuotes(QString value)
{
    return value.replace(QLatin1Char('\''), QLatin1Char('"'));
}

} // namespace

void MainWindow::classRoomLeft(eLeaveFrom reason)
{
    resetInitClassDataProcseeStatus();
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::classRoomLeft:" << int(reason);
    QStringList children;
    for (const QObject *child : this->children())
        children << QString::fromLatin1(child->metaObject()->className()) + QLatin1Char(':')
                            + child->objectName();
    qCInfo(lcMainWindow).noquote()
            << "life-cycle:MainWindow childs after leave room:" << children.join(QLatin1Char(','));
    machelper::recoverFallAsleep();
    QTimer::singleShot(1, this, [this, reason] { leaveClassRoom(reason); });
}

void MainWindow::leaveClassRoom(eLeaveFrom reason)
{
    qCInfo(lcMainWindow) << "MainWindow::leaveClassRoom:" << int(reason);
    getStudentRankDatas()->reset();
    if (m_screenShared) {
        qCInfo(lcMainWindow) << "MainWindow::unshareScreen";
        m_screenShared = false;
    }
    resetClassRoomServices();
    if (m_classRoomPage)
        disconnect(m_classRoomPage.data(),
                   &ClassRoomPage::signal_classRoomReady,
                   this,
                   &MainWindow::onClassRoomReady);
    m_joining = false;
    m_leaving = false;
    m_inClass = false;

    if (!keepsCurrentClass(reason)) {
        if (const ClassEntry *entry = appcontext::currentClass(); entry && entry->lessonType == 2)
            reason = eLeaveFromExperienceLesson;
        appcontext::clearCurrentClass();
    }
    decideAfterLeave(reason);
}

void MainWindow::resetClassRoomServices()
{
    appcontext::setJoiningClassRoom(0);
    ReportStateManager::instance()->reset();
    ReportMediaQuality::instance()->reset();
    AudioComeReporter::instance()->leaveRoom();
    JoinStateHandler::instance()->reset();
    ConnectStateHandler::instance()->reset();
}

void MainWindow::decideAfterLeave(eLeaveFrom reason)
{
    if (m_reentering) {
        qCInfo(lcMainWindow) << "-- reenter new class";
        // An assistant's re-entry keeps the mark until its join starts.
        if (!currentUserIsAssistant())
            m_reentering = false;
        reenterClass();
        return;
    }
    if (reason == eLeaveFromAppClose || m_exiting) {
        exitApp();
        return;
    }
    switch (reason) {
    case eLeaveFromStreamSdkChanged:
    case eLeaveFromRefresh:
    case eLeaveFromTeacherChanged:
        QTimer::singleShot(1, this, &MainWindow::reJoinCurrentClassRoom);
        return;
    case eLeaveFromDisplayUsable:
        destroyClassRoomPage();
        resizeToNormalWindowCentred();
        QTimer::singleShot(1, this, &MainWindow::reJoinCurrentClassRoom);
        return;
    case eLeaveFromExperienceLesson:
        destroyClassRoomPage();
        postLeaveClassRoom();
        return;
    default:
        postLeaveClassRoom();
        return;
    }
}

void MainWindow::resizeToNormalWindowCentred()
{
    setFixedSize(kNormalWindowSize);
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect screenRect = screen->geometry();
    const QRect frame = frameGeometry();
    move(screenRect.left() + (screenRect.width() - frame.width()) / 2,
         screenRect.top() + (screenRect.height() - frame.height()) / 2);
}

void MainWindow::forceLeaveClassRoom(eLeaveFrom reason)
{
    if (!m_classRoomPage) {
        leaveClassRoom(reason);
        return;
    }
    if (ClassBoard *board = m_classRoomPage->getClassBoard())
        board->exitClassRoom(reason);
    else
        m_classRoomPage->leave(appcontext::currentClass(), reason);
}

void MainWindow::reJoinCurrentClassRoom()
{
    if (mainWindow != this)
        return;
    qCInfo(lcMainWindow) << "MainWindow::reJoinCurrentClassRoom";
    maskScreen(false, QString());
    if (!appcontext::currentClass()) {
        qCInfo(lcMainWindow) << "--current class is null";
        postLeaveClassRoom();
        return;
    }
    if (!appcontext::rejoinCurrentClassRoom()) {
        qCWarning(lcMainWindow) << "--failed to rejoin current classroom";
        appcontext::setJoiningClassRoom(0);
        popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true, nullptr);
        postLeaveClassRoom();
        return;
    }
    destroyClassRoomPage();
    QTimer::singleShot(1, this, [this] {
        ClassEntry *entry = appcontext::currentClass();
        if (!entry)
            return;
        qCInfo(lcMainWindow) << "setreJoinCurrent true";
        DeviceTestManager::instance()->setreJoinCurrent(true);
        joinClassRoom(entry, true);
    });
}

void MainWindow::reenterClass()
{
    if (m_leaving) {
        qCInfo(lcMainWindow) << "MainWindow::reenterClass: last classroom is on leave";
        return;
    }
    if (m_joining) {
        qCInfo(lcMainWindow) << "MainWindow::reenterClass: last classroom is on join";
        return;
    }
    const ClassEntry *oldClass = appcontext::currentClass();
    if (!m_reentering && oldClass && m_classRoomPage) {
        qCInfo(lcMainWindow).noquote()
                << "MainWindow::reenterClass: leave last class, id=" + oldClass->getClassId();
        closeModalDialog();
        m_reentering = true;
        m_leaving = true;
        // The leave comes back here through leaveClassRoom().
        emit NotificationCenter::instance()->signal_leaveRoom(oldClass, eLeaveFromReEnter);
        return;
    }
    qCInfo(lcMainWindow) << "MainWindow::reenterClass: threaid-" << QThread::currentThreadId();
    enterHandedOverClass(appcontext::handedOverLaunchUrl());
}

void MainWindow::enterHandedOverClass(const QString &launchUrl)
{
    const QUrl url(launchUrl, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != g_AppName.toLower() && scheme != QLatin1String(kLeaveLaunchScheme)) {
        qCInfo(lcMainWindow) << "--parseCommandLineFromWeb ovcr fail";
        return;
    }
    if (!appcontext::exists() || !url.hasQuery())
        return;
    const QString savedSignature = appcontext::usign();
    const QUrlQuery query(url);
    const auto has = [&query](const char *key) {
        return query.hasQueryItem(QLatin1String(key));
    };
    const auto rawValue = [&query](const char *key) {
        return query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
    };

    if (has("usign")) {
        qCInfo(lcMainWindow) << "--usign:";
        appcontext::setUsign(leaveWithDoubleQuotes(rawValue("usign")), true);
    }
    if (has("app") && rawValue("app") != QLatin1String("''")) {
        const QString app = leaveWithDoubleQuotes(rawValue("app"));
        qCInfo(lcMainWindow).noquote() << "--app:" << app;
        appcontext::setAppId(app);
    }
    if (has("user") && !takeAssistantToken(leaveWithDoubleQuotes(rawValue("user"))))
        return;
    if (has("class"))
        enterClass(leaveWithDoubleQuotes(rawValue("class")), savedSignature);
}

void MainWindow::enterClass(const QString &classRecord, const QString &savedSignature)
{
    qCInfo(lcMainWindow).noquote() << "--class:" << maskCredentialValues(classRecord);
    m_joining = true;
    appcontext::setCurrentClass(classRecord);
    ClassEntry *entry = appcontext::currentClass();
    if (!entry) {
        m_joining = false;
        qCWarning(lcMainWindow) << "--failed to set current class";
        return;
    }
    if (currentUserIsAssistant()) {
        m_reentering = false;
        joinClassRoom(entry, false);
        return;
    }
    if (appcontext::currentUser()) {
        entry->roomId = entry->getClassId();
        entry->id.clear();
        if (!savedSignature.isEmpty()) {
            joinClassRoom(entry, false);
            return;
        }
    }
    // Nothing is joined: the mark goes, or every later re-entry would be
    // refused as a join still running.
    m_joining = false;
    qCInfo(lcMainWindow) << "MainWindow::reenterClass: nothing joined";
}

bool MainWindow::takeAssistantToken(const QString &userRecord)
{
    qCInfo(lcMainWindow) << "--userStr:";
    const QJsonObject record = QJsonDocument::fromJson(userRecord.toUtf8()).object();
    const QString token = record.value(QLatin1String("token")).toString();
    User *user = appcontext::currentUser();
    if (!user || !user->isAssistant() || token.isEmpty()) {
        qCCritical(lcMainWindow) << "failed to current user is null,userStr";
        return false;
    }
    user->token = token;
    return true;
}

void MainWindow::postLeaveClassRoom()
{
    qCInfo(lcMainWindow) << "MainWindow::postLeaveClassRoom";
    if (!appcontext::currentUser() || appcontext::directJoinFromWeb()) {
        qCInfo(lcMainWindow) << "--exit app for assistant client";
        exitApp();
        return;
    }
    const QString startMode = appcontext::parameter(QStringLiteral("startMode"));
    if (startMode == QLatin1String("isolated") || startMode == QLatin1String("web")) {
        qCInfo(lcMainWindow) << "--leaveClassRoom:isolated or web mode";
        switchPage(SchedulePageActive);
        destroyClassRoomPage();
        GroupManager::instance()->reset();
        slotLeavedClassRoom();
        return;
    }
    if (startMode == QLatin1String("testisolated")) {
        DialogEnterClassRoom entryDialog(nullptr);
        entryDialog.exec();
        if (appcontext::readyToJoin()) {
            joinClassRoom(appcontext::currentClass(), false);
            slotLeavedClassRoom();
        } else {
            exitApp();
        }
        return;
    }
    slotLeavedClassRoom();
}

void MainWindow::slotLeavedClassRoom()
{
    qCInfo(lcMainWindow)
            << "MainWindow::slotLeavedClassRoom,but reenter room,like refresh room,will "
               "not run here";
    RunTimeState *state = appcontext::runTimeState();
    if (!state)
        return;
    const int stayMs = state->getTimeSpanFromEnterRoom();
    state->enterRoomTime = QDateTime();
    if (stayMs > kLogUploadAfterStayMs)
        LogReporterProxy::instance()->startProxyToUpload(eLogReportTime_LeaveRoom);
}

void MainWindow::destroyClassRoomPage()
{
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::destroyClassRoomPage";
    if (!m_classRoomPage)
        return;
    clear_transparent_layer();
    delete m_classRoomPage.data();
    m_classRoomPage = nullptr;
    // takeCentralWidget() leaves no central widget without deleting another.
    takeCentralWidget();
}

void MainWindow::currentUserChanged()
{
    qCInfo(lcMainWindow) << "life-cycle:MainWindow::currentUserChanged";
    destroyClassRoomPage();
}

void MainWindow::exitApp()
{
    if (mainWindow != this)
        return;
    qCInfo(lcMainWindow) << "MainWindow::exitApp";
    m_exiting = true;
    gExit = true;
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("46"),
                           QStringLiteral("app_terminate"),
                           {},
                           QStringLiteral("krf_closed"),
                           0);
    if (m_inClass) {
        // The leave comes back through classRoomLeft() and ends here again.
        forceLeaveClassRoom(eLeaveFromAppClose);
        return;
    }
    appcontext::stopSingleInstanceGuard();
    if (m_screenMask && m_screenMask->isVisible())
        m_screenMask->close();
    if (m_schedulePage) {
        m_schedulePage->close();
        m_schedulePage = nullptr;
    }
    close();
    if (mainWindow == this)
        mainWindow = nullptr;
    QTimer::singleShot(1000, this, [] { appcontext::quitEventLoop(); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_exiting) {
        NimboWorkbenchManager::instance()->uninit();
        smallblackBoardManager::instance()->uninit();
        ShowCefViewManager::instance()->uninit();
        QMainWindow::closeEvent(event);
        QTimer::singleShot(100, this, [] { appcontext::quitEventLoop(); });
        return;
    }
    forceClose(event, this);
}

void MainWindow::forceClose(QCloseEvent *event, QWidget *widget)
{
    qCInfo(lcMainWindow) << "MainWindow::forceClose";
    if (mainWindow != this)
        return;
    ClassEntry *entry = appcontext::currentClass();
    if (!m_inClass || !entry) {
        exitApp();
        return;
    }
    widget->setProperty("closed", true);
    event->ignore();
    const ClassController *controller = appcontext::classController();
    const bool boardLeaving
            = controller && controller->getRoomState() == ClassController::RoomLeaving;
    if (!boardLeaving) {
        const QString question
                = UISettings::soleInstance()->getString(QStringLiteral("closeboxhint"));
        if (!popInquiryDlg(question, QString(), this))
            return;
        // The class may have gone while the question was open.
        entry = appcontext::currentClass();
        if (!entry)
            return;
    }
    emit NotificationCenter::instance()->signal_leaveRoom(entry, eLeaveFromAppClose);
}
