#include "cef_client_web_adapter.h"
#include "cef_client_web_adapter_p.h"

#include "clientcontextaccess.h"
#include "controller/filecollector/logreporterproxy.h"
#include "model/runtimestate.h"
#include "notificationcenter.h"
#include "report/modules/reportclassroominfo.h"
#include "report/modules/reportcommonlog.h"
#include "report/modules/reportdeviceinfo.h"
#include "report/reportmanager/reportstatemanager.h"
#include "utils/booltext.h"
#include "utils/credentialmask.h"
#include "utils/democontroller/democontroller.h"
#include "utils/democontroller/demodatasaver.h"
#include "utils/installationrole.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/smallblackboard/smallblackboardmanager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

Q_LOGGING_CATEGORY(lcClientAdapter, "classdesk.webadapter.client")

using namespace client_adapter;

namespace {

// Engines this client can join with; a class's engine name must be part of it.
const char kSupportedStreamServices[] = "trtc;zego;rtc;qx";

QJsonObject objectOf(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// A record's id as text, also when the page wrote it as a number.
QString idOf(const QJsonObject &record)
{
    return Json::getValueString(record.value(QLatin1String("id")));
}

// The decimal text of a 32-bit integer, exactly: no sign, blank or leading
// zero beyond what the number itself writes.
bool isInt32Text(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && QString::number(value) == text;
}

} // namespace

CefClientWebAdapter::CefClientWebAdapter(CefWebView *view, const QString &name)
    : CefWebAdapter(view, name)
{
    qCDebug(lcClientAdapter) << "CefClientWebAdapter";
    registerEvents();
    // The bridge registered the page object when the name is a usable one.
    if (!m_strJsObjectName.isEmpty())
        registerNamedFunctions(name);
    smallblackBoardManager::instance()->setJsAdapter(this);
}

CefClientWebAdapter::~CefClientWebAdapter()
{
    // Whichever adapter the manager holds: the newest page takes over again
    // when it calls.
    smallblackBoardManager::instance()->setJsAdapter(nullptr);
}

void CefClientWebAdapter::registerNamedFunctions(const QString &name)
{
    const std::string object = name.toStdString();
    const auto address = [](const QList<QVariant> &args) {
        return args.isEmpty() ? QString() : args.first().toString();
    };
    Register(
            object,
            "showNimboWorkbench",
            [this, address](const QList<QVariant> &args, std::string &) {
                qCDebug(lcClientAdapter) << "showNimboWorkbenchApi";
                showNimboWorkbench(address(args));
                return true;
            },
            true);
    Register(
            object,
            "getNimboWorkbenchIsOpen",
            [this](const QList<QVariant> &, std::string &) {
                qCDebug(lcClientAdapter) << "getNimboWorkbenchIsOpenApi";
                emit signal_getNimboWorkbenchIsOpen();
                return true;
            },
            true);
    Register(
            object,
            "closeNimboWorkbench",
            [this](const QList<QVariant> &, std::string &) {
                qCDebug(lcClientAdapter) << "closeNimboWorkbenchApi";
                showNimboWorkbench(QString());
                return true;
            },
            true);
    Register(
            object,
            "showDeviceTestView",
            [this, address](const QList<QVariant> &args, std::string &) {
                qCDebug(lcClientAdapter) << "showDeviceTestViewApi";
                showDeviceTestView(address(args));
                return true;
            },
            true);
}

void CefClientWebAdapter::registerEvents()
{
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, nullptr, this, nullptr);
    connect(hub,
            &NotificationCenter::signal_startClassReq,
            this,
            &CefClientWebAdapter::requestStartClass,
            Qt::QueuedConnection);
    connect(hub,
            &NotificationCenter::signal_endClassReq,
            this,
            &CefClientWebAdapter::requestEndClass,
            Qt::QueuedConnection);
    connect(hub,
            &NotificationCenter::signal_CallHelpReq,
            this,
            &CefClientWebAdapter::requestCallhelp);
    connect(hub,
            &NotificationCenter::signal_enterClassRoomReq,
            this,
            &CefClientWebAdapter::requestEnterClassRoom);
    connect(hub,
            &NotificationCenter::signal_leaveClassRoomReq,
            this,
            &CefClientWebAdapter::requestLeaveClassRoom);
    connect(hub,
            &NotificationCenter::signal_refreshClassRoomReq,
            this,
            &CefClientWebAdapter::requestRefreshClassRoom);
    connect(hub,
            &NotificationCenter::signal_callback_info,
            this,
            &CefClientWebAdapter::callbackInfo);
}

QString CefClientWebAdapter::getCallbackFuncName() const
{
    if (appcontext::directJoinFromWeb())
        return m_strPageCallback;
    return m_strClassRoomCallback.isEmpty() ? m_strPageCallback : m_strClassRoomCallback;
}

bool CefClientWebAdapter::judgeCanEnterRoom() const
{
    return appcontext::exists() && appcontext::joiningClassRoom() == 0 && !currentClass();
}

void CefClientWebAdapter::evalJs(const QString &script)
{
    eval(script);
}

void CefClientWebAdapter::evalEventScript(const QString &script)
{
    eval(script);
}

void CefClientWebAdapter::setNimboWorkbenchIsOpen(bool open)
{
    const QString script
            = QStringLiteral("window.notifyNimboWorkbenchIsOpen(%1);").arg(boolWord(open));
    qCDebug(lcClientAdapter).noquote() << "setNimboWorkbenchIsOpen" << script;
    eval(script);
}

void CefClientWebAdapter::showNimboWorkbench(QString url)
{
    emit signal_showNimboWorkbench(url);
}

void CefClientWebAdapter::showDeviceTestView(QString url)
{
    qCDebug(lcClientAdapter) << "showDeviceTestView";
    emit signal_showDeviceTestView(url);
}

void CefClientWebAdapter::slotLoadFinished(bool ok)
{
    qCDebug(lcClientAdapter) << "slotLoadFinished" << boolWord(ok);
    const QString url = getUrl();
    if (ok && !url.isEmpty() && url != QLatin1String("about:blank"))
        m_loadedUrls.insert(url, true);
    if (!ok)
        qCDebug(lcClientAdapter).noquote() << "CefClientWebAdapter::slotLoadFinished:change page:"
                                           << maskCredentialsInText(url);
    CefWebAdapter::slotLoadFinished(ok);
}

// ---- Login and logout ----

void CefClientWebAdapter::loginResponse(QString result)
{
    if (isSimulateStudent() || !appcontext::exists())
        return;
    qCDebug(lcClientAdapter).noquote()
            << "CefClientWebAdapter::loginResponse:" << maskCredentialValues(result);
    if (result.isEmpty()) {
        qCCritical(lcClientAdapter) << "CefClientWebAdapter::loginResponse: result is null";
        return;
    }
    const QJsonObject record = objectOf(result);
    const QString id = idOf(record);
    if (currentUser() && m_bUserLogined) {
        qCDebug(lcClientAdapter) << "--user has logined";
        // Only the page of a light-weight class may hand over another user.
        if (!m_bLightWeightClass)
            return;
        if (id == currentUser()->id) {
            updateuserinfo(result);
            return;
        }
        logOutResponse();
    }

    const bool idUsable = !id.isEmpty() && (appcontext::isLargeClass() || isInt32Text(id));
    if (!idUsable) {
        refuseLogin(QStringLiteral("loginedUserIdIsInvalid"));
        return;
    }
    if (!isRoleOfThisInstallation(record))
        return;
    appcontext::setCurrentUser(result);
    const User *user = currentUser();
    if (!user) {
        qCCritical(lcClientAdapter)
                << "CefClientWebAdapter::loginResponse: user is null, and the app will quit";
        refuseLogin(QStringLiteral("failedToFetchUserConfig"));
        return;
    }
    m_bUserLogined = true;
    m_bLoginFailed = false;
    appcontext::saveLocalData();
    ReportDeviceInfo::reportCommonDeviceInfo();
    LogReporterProxy::instance()->updateLogsInfo();
    qCDebug(lcClientAdapter).noquote() << "--userName=" + user->name;
    qCDebug(lcClientAdapter).noquote() << "--type=" + user->type;
    qCDebug(lcClientAdapter).noquote() << "--avatar=" + user->avatar;
    qCDebug(lcClientAdapter).noquote() << "--mobile=" + user->mobile;
}

bool CefClientWebAdapter::isRoleOfThisInstallation(const QJsonObject &user)
{
    // Its kept log-in of another role is not taken at the next start either,
    // and the class would run on the wrong role's board.
    if (appcontext::servesRole(user.value(QLatin1String("type")).toString()))
        return true;
    refuseLogin(QStringLiteral("loginedUserRoleNotInstalled"));
    return false;
}

void CefClientWebAdapter::refuseLogin(const QString &textKey)
{
    m_bLoginFailed = true;
    popTipDialogWithKey(textKey, true, nullptr);
}

void CefClientWebAdapter::logOutResponse()
{
    if (isSimulateStudent() || !appcontext::exists())
        return;
    qCDebug(lcClientAdapter) << "CefClientWebAdapter:logOutResponse";
    if (currentClass()) {
        qCDebug(lcClientAdapter)
                << "CefClientWebAdapter::logOutResponse -- current classroom not exit,just ignore";
        return;
    }
    appcontext::setAppId(QString());
    appcontext::setCurrentUser(QString());
    appcontext::setUsign(QString(), true);
    appcontext::saveLocalData();
    m_bUserLogined = false;
    emit signal_logout();
    emit NotificationCenter::instance()->signal_userLogOut();
}

void CefClientWebAdapter::restartClient()
{
    qCDebug(lcClientAdapter) << "CefWebAdapter::restartClient";
    appcontext::restartClient();
}

// ---- Joining a class ----

void CefClientWebAdapter::joinClassRoom(QString classInfo)
{
    qCDebug(lcClientAdapter).noquote()
            << "FUN:"
            << "joinClassRoom"
            << " LINE:" << __LINE__ << " classInfo:" << maskCredentialValues(classInfo);
    joinClassRoomWithCallback(classInfo, QString());
}

void CefClientWebAdapter::joinClassRoomWithCallback(QString classInfo, QString callback)
{
    if (isSimulateStudent() || !appcontext::exists())
        return;
    qCDebug(lcClientAdapter).noquote()
            << "CefClientWebAdapter::joinClassRoomWithCallback,classInfo:"
            << maskCredentialValues(classInfo) << ", classRoomCallback:" << callback;
    if (m_bLoginFailed) {
        qCDebug(lcClientAdapter) << "--login failed";
        return;
    }
    if (checkDeviceAuth())
        return;
    m_strClassRoomCallback = callback;
    if (!judgeCanEnterRoom()) {
        qCDebug(lcClientAdapter) << "-- canot enter room and will discard this request!";
        return;
    }
    appcontext::setJoiningClassRoom(1);

    const QJsonObject record = objectOf(classInfo);
    const auto text = [&record](const char *key) {
        return Json::getValueString(record.value(QLatin1String(key)));
    };
    const auto number = [&record](const char *key) {
        return Json::getValueInt(record.value(QLatin1String(key)));
    };
    // A class entered with a code: the record itself admits the user.
    const bool commandEntry = text("role") != QLatin1String("teacher") && number("category") == 1
                              && !text("command").isEmpty();
    const int supervisorReason = number("supervisor_reason");
    const bool sameCity = supervisorReason == ClassEntry::kSameCityReason;
    if (!commandEntry && !currentUser()) {
        qCDebug(lcClientAdapter) << "-- current user is null ";
        appcontext::setJoiningClassRoom(0);
        popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true, nullptr);
        return;
    }
    qCDebug(lcClientAdapter).noquote()
            << "FUN:"
            << "joinClassRoomWithCallback"
            << " LINE:" << __LINE__ << " isSameCity:" << boolWord(sameCity);
    DemoDataSaver::saveClassInfoIfSet(classInfo);
    QTimer::singleShot(1, this, [this, classInfo, supervisorReason] {
        joinDeferred(classInfo, supervisorReason);
    });
}

void CefClientWebAdapter::joinDeferred(const QString &classInfo, int supervisorReason)
{
    if (!appcontext::exists())
        return;
    if (classInfo.isEmpty()) {
        qCDebug(lcClientAdapter) << "-- class info is null";
        qCCritical(lcClientAdapter)
                << "CefClientWebAdapter::joinClassRoomWithCallback: class-info-is-null";
        appcontext::setJoiningClassRoom(0);
        return;
    }
    qCDebug(lcClientAdapter).noquote() << "FUN:"
                                       << "operator()"
                                       << " LINE:" << __LINE__;
    appcontext::setCurrentClass(classInfo);
    ClassEntry *entry = currentClass();
    if (!entry) {
        qCDebug(lcClientAdapter) << "-- current classEntry is null ";
        appcontext::setJoiningClassRoom(0);
        popTipDialogWithKey(QStringLiteral("joinfailedclassreason"), true, nullptr);
        return;
    }
    if (!roomaccess::mainWindow())
        return;

    checkStreamService();
    qCDebug(lcClientAdapter).noquote()
            << "FUN:"
            << "operator()"
            << " LINE:" << __LINE__
            << " isSameCity:" << boolWord(supervisorReason == ClassEntry::kSameCityReason);
    // The tip above waits for the user: the class may have gone meanwhile.
    if (entry != currentClass())
        return;
    entry->markSameCity(supervisorReason);
    m_bLightWeightClass = entry->isLiteWeightClassEntry();
    if (m_bLightWeightClass) {
        appcontext::setAppId(QString::number(entry->institutionId));
        qCDebug(lcClientAdapter).noquote()
                << "- change lightweight appid to:" << appcontext::appId();
    }
    RunTimeState *runTime = appcontext::runTimeState();
    runTime->addJoinedRoomId(entry->getClassId());
    ReportStateManager::instance()->setCurSdkType(
            appcontext::parameter(QStringLiteral("streamService")));
    runTime->setJoinLeaveMatchTag();
    ReportClassRoomInfo::reportEnterRoomStart(runTime->getJoinLeaveMatchTag(), QStringLiteral("n"));
    registerEvents();
    emit signal_joinClassRoom(entry);
}

// An engine this version cannot speak is told to the user; the join goes on.
void CefClientWebAdapter::checkStreamService()
{
    const QString service = appcontext::parameter(QStringLiteral("streamService"));
    if (service.isEmpty() || QLatin1String(kSupportedStreamServices).contains(service)
        || appcontext::isLargeClass())
        return;
    ReportClientLog(QStringLiteral("error"), QStringLiteral("support-sdk-not-match-cloudapi"));
    qCDebug(lcClientAdapter) << "support-sdk-not-match-cloudapi";
    popTipDialogWithKey(QStringLiteral("streamServiceNotSupported"), true, nullptr);
}

bool CefClientWebAdapter::checkDeviceAuth()
{
    const auto askToOpen = [](const QString &textKey, int pane) {
        if (!popInquiryDlgWithKey(textKey,
                                  QString(),
                                  QStringLiteral("toOpen"),
                                  QStringLiteral("enterTheClassroom"),
                                  roomaccess::mainWindow()))
            return false;
        machelper::openPrivacySettingPane(pane);
        return true;
    };
    bool toSettings = false;
    if (getClientType() == QLatin1String("teacher") && appcontext::exists()
        && !appcontext::isLargeClass() && !machelper::isScreenRecordingAuthorized())
        toSettings = askToOpen(QStringLiteral("screenRecordAuthHint"), machelper::ScreenRecording);

    if (const std::optional<machelper::DeviceAuthHint> hint = machelper::deviceAuthHint())
        toSettings = askToOpen(hint->textKey, hint->pane) || toSettings;
    return toSettings;
}

// ---- Windows, tools and values the page reads ----

void CefClientWebAdapter::copyToClipboard(QString text)
{
    qCDebug(lcClientAdapter).noquote() << "copyToClipboard" << maskCredentialsInText(text);
    QGuiApplication::clipboard()->setText(text);
}

void CefClientWebAdapter::exitApp(int exitCode)
{
    qCDebug(lcClientAdapter) << "CefClientWebAdapter::exitApp: code=" << exitCode;
    emit signal_exitApp();
}

void CefClientWebAdapter::showNewView(QString url)
{
    emit signal_showCefView(url);
}

void CefClientWebAdapter::showFirstDeviceTest()
{
    qCDebug(lcClientAdapter) << "showFirstDeviceTest";
    emit DeviceTestManager::instance()->signal_showDeviceTestViewLogin();
}

void CefClientWebAdapter::getClassInfo(QString callback)
{
    qCDebug(lcClientAdapter) << "getClassInfo";
    RunTimeState *runTime = appcontext::runTimeState();
    if (callback.isEmpty() || !runTime) {
        qCDebug(lcClientAdapter) << "CefClientWebAdapter::getClassInfo:callback is empty:"
                                 << callback;
        return;
    }
    QJsonObject info{{QStringLiteral("lastendclassid"), runTime->lastEndClassId}};
    if (runTime->chargingRoom)
        info.insert(QStringLiteral("chargingRoom"), true);
    const QString script
            = QStringLiteral("try{%1(%2)} catch(e) {window.webAdapter.web_log('error: getClassInfo "
                             "call back ' + e.toString());}")
                      .arg(callback,
                           QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
    eval(script);
    // Handed to the page once.
    runTime->lastEndClassId.clear();
    runTime->chargingRoom = false;
    qCDebug(lcClientAdapter).noquote()
            << "setLastEndClassId to empty:getClassInfo:callback:" << script;
}

QString CefClientWebAdapter::getChargingClassroomInfo()
{
    const QString info = appcontext::takeChargingClassroomInfo();
    // The value admits to a class: the log only says whether there was one.
    qCDebug(lcClientAdapter).noquote()
            << "getChargingClassroomInfo" << (info.isEmpty() ? QString() : QStringLiteral("***"));
    return info;
}
