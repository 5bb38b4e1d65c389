#include "cipherfixture.h"
#include "clientcontext.h"
#include "commandlineparser.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "localsocketpeers.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "maintest.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "singleapplication.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "utils/clientlog/encryptor.h"
#include "utils/democontroller/democontroller.h"
#include "utils/mac/machelper.h"
#include "view/common/uisettings.h"
#include "view/devicetest/devicetestmanager.h"
#include "view/mainwindow.h"
#include "view/smallblackboard/smallblackboardmanager.h"
#include "webpagesupport.h"

#include <cefmanager.h>
#include <cefwebviewosr.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

const char kToken[] = "tok-77c1d0";
const char kPassword[] = "pw-3a9e";
const char kStartPage[] = "https://start.test/index";

// Opens the protected state the adapter shares with its bridge.
class TestAdapter : public CefClientWebAdapter
{
public:
    using CefClientWebAdapter::CefClientWebAdapter;
    using CefClientWebAdapter::m_cachedCmds;
    using CefClientWebAdapter::m_strCallbackReplacer;
};

QString userRecord(const QString &id, const QString &type = QStringLiteral("teacher"))
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"id", id},
                                                       {"type", type},
                                                       {"name", "Ann"},
                                                       {"avatar", "a.png"},
                                                       {"mobile", "555"},
                                                       {"token", kToken},
                                                       {"password", kPassword}})
                                     .toJson(QJsonDocument::Compact));
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A light-weight class (institution 7) waiting to start.
QJsonObject lightClass()
{
    return {{"id", "42"},
            {"roomid", "42"},
            {"institutionId", 7},
            {"status", 1},
            {"category", "3"},
            {"endTime", "2030-01-01 10:00:00"}};
}

QString text(const char *key)
{
    return UISettings::soleInstance()->getString(QLatin1String(key));
}

// Whether the kept log-in file holds a user. It may hold other records
// whatever a log-in did: a second after the main window is made, its delayed
// start-up work writes the installation's first start into it.
bool keepsALogIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = Encryptor::instance()->aesDecryptByteArray(file.readAll());
    return QJsonDocument::fromJson(text.toUtf8()).object().contains(QLatin1String("user"));
}

// The page playing its part: calls a page function by name, as the browser
// does.
template<typename... Args>
void callPage(QObject *adapter, const char *function, const Args &...args)
{
    const bool called = QMetaObject::invokeMethod(
            adapter,
            function,
            Qt::DirectConnection,
            QGenericArgument(QMetaType::typeName(qMetaTypeId<Args>()), &args)...);
    QVERIFY2(called, function);
}

struct Notification
{
    QString function;
    QJsonObject argument;
};

// The function a notification script calls and the argument it passes.
Notification notificationOf(const QString &script)
{
    static const QRegularExpression call(QStringLiteral(R"(^try\{(.+?)\((\{.*\})\)\}\s*catch)"));
    const QRegularExpressionMatch match = call.match(script);
    if (!match.hasMatch())
        return {};
    return {match.captured(1), QJsonDocument::fromJson(match.captured(2).toUtf8()).object()};
}

} // namespace

class tst_CefClientWebAdapter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loginChecksTheId_data();
    void loginChecksTheId();
    void loginWithoutUserConfigIsRefused();
    void loginOfAnotherRoleIsRefused_data();
    void loginOfAnotherRoleIsRefused();
    void simulatedStudentLeavesThePageAlone();
    void secondLoginFollowsTheLightWeightClass();
    void logoutKeepsTheUserDuringAClass();
    void quickJoinRequestsJoinOnce();
    void joinRequestChecks_data();
    void joinRequestChecks();
    void demonstrationKeepsTheTeachersClass_data();
    void demonstrationKeepsTheTeachersClass();
    void sameCityNeedsAnOpenClass_data();
    void sameCityNeedsAnOpenClass();
    void unsupportedEngineIsToldAndJoined_data();
    void unsupportedEngineIsToldAndJoined();
    void missingPermissionsAreAskedFor_data();
    void missingPermissionsAreAskedFor();
    void classStartWaitsForThePageCallback();
    void classRequestsNeedATeacherAndAServiceHost_data();
    void classRequestsNeedATeacherAndAServiceHost();
    void notificationArgumentsAreJson_data();
    void notificationArgumentsAreJson();
    void everyAdapterNotifiesItsOwnPageOnce();
    void startAnswers_data();
    void startAnswers();
    void endAnswers_data();
    void endAnswers();
    void valuesAreHandedOverOnce();
    void windowAndToolRequests();
    void coursewareCacheStatus_data();
    void coursewareCacheStatus();
    void destroyedAdapterLeavesTheCoursewareManager();

    void startPageInTheBrowser();

private:
    User *signIn(const QString &type = QStringLiteral("teacher"));
    // Joins the class through the page and waits for the join signal.
    ClassEntry *join(const QJsonObject &record, const QString &callback = QString());

    LoopbackContext m_loopback;
    // Plays the log reporter, which a login sends refreshed upload details.
    FrameServer m_reporter;
    std::unique_ptr<MainWindow> m_mainWindow;
    ClientContext *m_context = nullptr;
    std::unique_ptr<RecordingView> m_view;
    TestAdapter *m_adapter = nullptr;
};

void tst_CefClientWebAdapter::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    // The data folder is made one level deep only, as in a user's home where
    // its parent exists: a fresh test home has none, and no login would be
    // remembered.
    QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME"));
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    CipherFixture::install();
    QVERIFY(m_reporter.listen(LocalSocketPeers::uniqueName(QStringLiteral("reporter"))));
    qputenv("CLASSDESK_REPORTER_SERVER", m_reporter.name().toUtf8());
    // The deferred join step runs only while the main window exists.
    m_mainWindow = std::make_unique<MainWindow>();
}

void tst_CefClientWebAdapter::init()
{
    m_context = m_loopback.reset();
    m_context->setParameter(QStringLiteral("startPageUrl"), QString::fromLatin1(kStartPage));
    m_view = std::make_unique<RecordingView>();
    m_view->shownUrl = QString::fromLatin1(kStartPage);
    m_adapter = new TestAdapter(m_view.get(), QStringLiteral("webAdapter"));
}

void tst_CefClientWebAdapter::cleanup()
{
    m_view.reset();
    m_adapter = nullptr;
    for (int kind : {machelper::Camera, machelper::Microphone, machelper::ScreenRecording})
        machelper::overrideAuthorizationStatus(kind, -1);
    g_ChargingClassroomInfo.clear();
}

User *tst_CefClientWebAdapter::signIn(const QString &type)
{
    DialogAnswerer answerer;
    callPage(m_adapter, "loginResponse", userRecord(QStringLiteral("1001"), type));
    return m_context->currentUser;
}

ClassEntry *tst_CefClientWebAdapter::join(const QJsonObject &record, const QString &callback)
{
    QSignalSpy joined(m_adapter, &CefClientWebAdapter::signal_joinClassRoom);
    callPage(m_adapter, "joinClassRoomWithCallback", json(record), callback);
    if (!QTest::qWaitFor([&] { return !joined.isEmpty(); }, 30000))
        return nullptr;
    return m_context->currentClass;
}

void tst_CefClientWebAdapter::loginChecksTheId_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("accepted");
    const QString leadingZero = userRecord(QStringLiteral("0123"));
    QTest::newRow("leading zero, mode 2") << leadingZero << int(AppMode1vsN) << false;
    QTest::newRow("leading zero, large class") << leadingZero << int(AppModeLargeClass) << true;
    QTest::newRow("decimal") << userRecord(QStringLiteral("1001")) << int(AppMode1vsN) << true;
    QTest::newRow("number") << QStringLiteral("{\"id\":1001,\"type\":\"student\"}")
                            << int(AppMode1vsN) << true;
    QTest::newRow("letters") << userRecord(QStringLiteral("10a1")) << int(AppMode1vsN) << false;
    QTest::newRow("beyond 32 bits")
            << userRecord(QStringLiteral("2147483648")) << int(AppMode1vsN) << false;
    QTest::newRow("no id") << QStringLiteral("{\"name\":\"Ann\"}") << int(AppModeLargeClass)
                           << false;
    QTest::newRow("not json") << QStringLiteral("user=1001") << int(AppModeLargeClass) << false;
}

void tst_CefClientWebAdapter::loginChecksTheId()
{
    QFETCH(QString, record);
    QFETCH(int, appMode);
    QFETCH(bool, accepted);
    m_context->appMode = appMode;
    DialogAnswerer answerer;
    ReportRecorder reports;
    LogCapture log;
    const auto logDetailsSent = [this] {
        return m_reporter.frames().filter(QStringLiteral("updateinfo")).size();
    };
    const int sentBefore = logDetailsSent();
    QFile::remove(m_context->getLoadDataFileName());

    callPage(m_adapter, "loginResponse", record);
    QCOMPARE(!m_context->currentUser.isNull(), accepted);
    QCOMPARE(keepsALogIn(m_context->getLoadDataFileName()), accepted);
    if (accepted)
        QTRY_COMPARE(logDetailsSent(), sentBefore + 1);
    else
        QCOMPARE(logDetailsSent(), sentBefore);
    QCOMPARE(answerer.texts(),
             accepted ? QStringList() : QStringList{text("loginedUserIdIsInvalid")});
    QCOMPARE(reports.arguments(QStringLiteral("ReportDeviceInfo::reportCommonDeviceInfo")).size(),
             accepted ? 1 : 0);
    QCOMPARE(m_context->localData.contains(QStringLiteral("user")), accepted);
    QVERIFY(!log.contains(QString::fromLatin1(kToken)));
    QVERIFY(!log.contains(QString::fromLatin1(kPassword)));

    // A refused login blocks joins until a login succeeds.
    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QCOMPARE(log.count(QStringLiteral("--login failed")), accepted ? 0 : 1);
    QCOMPARE(m_context->joiningClassRoom, accepted ? 1 : 0);
}

void tst_CefClientWebAdapter::loginWithoutUserConfigIsRefused()
{
    m_loopback.setUserConfigRefused(true);
    DialogAnswerer answerer;
    LogCapture log;
    callPage(m_adapter, "loginResponse", userRecord(QStringLiteral("1001")));
    QVERIFY(!m_context->currentUser);
    QCOMPARE(answerer.texts(), QStringList{text("failedToFetchUserConfig")});
    QVERIFY(log.contains(QStringLiteral("user is null, and the app will quit")));

    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QVERIFY(log.contains(QStringLiteral("--login failed")));

    m_loopback.setUserConfigRefused(false);
    QVERIFY(signIn());
    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QCOMPARE(m_context->joiningClassRoom, 1);
}

void tst_CefClientWebAdapter::loginOfAnotherRoleIsRefused_data()
{
    LoopbackContext::addRoleOfTheInstallationRows();
}

void tst_CefClientWebAdapter::loginOfAnotherRoleIsRefused()
{
    QFETCH(QString, installed);
    QFETCH(QString, role);
    QFETCH(bool, accepted);
    m_context->setParameter(QStringLiteral("clienttype"), installed);
    QFile::remove(m_context->getLoadDataFileName());
    DialogAnswerer answerer;
    LogCapture log;

    callPage(m_adapter, "loginResponse", userRecord(QStringLiteral("1001"), role));
    QCOMPARE(!m_context->currentUser.isNull(), accepted);
    QCOMPARE(keepsALogIn(m_context->getLoadDataFileName()), accepted);
    const QString refusal = text("loginedUserRoleNotInstalled");
    QVERIFY(refusal != QLatin1String("loginedUserRoleNotInstalled"));
    QCOMPARE(answerer.texts(), accepted ? QStringList() : QStringList{refusal});
    QCOMPARE(log.contains(QStringLiteral("log-in refused on a")), !accepted);

    // Nor does the refused user enter a class.
    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QCOMPARE(m_context->joiningClassRoom, accepted ? 1 : 0);
}

void tst_CefClientWebAdapter::simulatedStudentLeavesThePageAlone()
{
    QVERIFY(signIn());
    g_simulate_student = true;
    QSignalSpy loggedOut(m_adapter, &CefClientWebAdapter::signal_logout);
    callPage(m_adapter, "logOutResponse");
    callPage(m_adapter, "loginResponse", userRecord(QStringLiteral("2002")));
    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    g_simulate_student = false;
    QCOMPARE(m_context->currentUser->id, QStringLiteral("1001"));
    QCOMPARE(loggedOut.count(), 0);
    QCOMPARE(m_context->joiningClassRoom, 0);
}

void tst_CefClientWebAdapter::secondLoginFollowsTheLightWeightClass()
{
    User *first = signIn();
    QVERIFY(first);
    const QString renamed = userRecord(QStringLiteral("1001")).replace("Ann", "Bea");
    callPage(m_adapter, "loginResponse", renamed);
    QCOMPARE(m_context->currentUser.data(), first);
    QCOMPARE(first->name, QStringLiteral("Ann"));

    // After a light-weight class the page may update or hand over the user.
    QVERIFY(join(lightClass()));
    m_context->clearCurentClass();
    m_context->joiningClassRoom = 0;
    callPage(m_adapter, "loginResponse", renamed);
    QCOMPARE(m_context->currentUser.data(), first);
    QCOMPARE(first->name, QStringLiteral("Bea"));

    QSignalSpy loggedOut(m_adapter, &CefClientWebAdapter::signal_logout);
    callPage(m_adapter, "loginResponse", userRecord(QStringLiteral("2002")));
    QCOMPARE(loggedOut.count(), 1);
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("2002"));
}

void tst_CefClientWebAdapter::logoutKeepsTheUserDuringAClass()
{
    QVERIFY(signIn());
    m_context->appId = QStringLiteral("7");
    m_context->setUsign(QStringLiteral("sig-1"), true);
    QVERIFY(join(lightClass()));
    QSignalSpy loggedOut(m_adapter, &CefClientWebAdapter::signal_logout);
    QSignalSpy hubLoggedOut(NotificationCenter::instance(), &NotificationCenter::signal_userLogOut);
    LogCapture log;

    callPage(m_adapter, "logOutResponse");
    QVERIFY(log.contains(QStringLiteral("current classroom not exit,just ignore")));
    QVERIFY(m_context->currentUser);
    QCOMPARE(m_context->localData.value(QStringLiteral("usign")), QStringLiteral("sig-1"));
    QCOMPARE(loggedOut.count(), 0);

    m_context->clearCurentClass();
    callPage(m_adapter, "logOutResponse");
    QVERIFY(!m_context->currentUser);
    QVERIFY(m_context->appId.isEmpty());
    QVERIFY(m_context->usign.isEmpty());
    QVERIFY(!m_context->localData.contains(QStringLiteral("usign")));
    QVERIFY(!m_context->localData.contains(QStringLiteral("user")));
    QCOMPARE(loggedOut.count(), 1);
    QCOMPARE(hubLoggedOut.count(), 1);
}

void tst_CefClientWebAdapter::quickJoinRequestsJoinOnce()
{
    QVERIFY(signIn());
    ReportRecorder reports;
    LogCapture log;
    QSignalSpy joined(m_adapter, &CefClientWebAdapter::signal_joinClassRoom);

    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QCOMPARE(m_context->joiningClassRoom, 1);
    QVERIFY(!m_context->currentClass);
    QVERIFY(joined.isEmpty());
    callPage(m_adapter, "joinClassRoomWithCallback", json(lightClass()), QStringLiteral("second"));
    QCOMPARE(log.count(QStringLiteral("-- canot enter room and will discard this request!")), 1);
    // The refused request's callback is kept all the same.
    QCOMPARE(m_adapter->getCallbackFuncName(), QStringLiteral("second"));

    QTRY_COMPARE(joined.count(), 1);
    ClassEntry *entry = m_context->currentClass;
    QVERIFY(entry);
    QCOMPARE(joined.first().first().value<const ClassEntry *>(), entry);
    QCOMPARE(entry->id, QStringLiteral("42"));
    QCOMPARE(m_context->appId, QStringLiteral("7"));
    QVERIFY(m_context->runTimeState->getJoinedRoomId().contains(entry->getClassId()));
    const QList<QVariantList> started
            = reports.arguments(QStringLiteral("ReportClassRoomInfo::reportEnterRoomStart"));
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(),
             QVariantList({m_context->runTimeState->getJoinLeaveMatchTag(), QStringLiteral("n")}));
    QVERIFY(!log.contains(QString::fromLatin1(kToken)));
}

void tst_CefClientWebAdapter::joinRequestChecks_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("classRefused");
    QTest::addColumn<bool>("joins");
    QTest::addColumn<QString>("tipKey");
    QTest::addColumn<QString>("logLine");

    const QJsonObject commandEntry{{"id", "88"},
                                   {"category", 1},
                                   {"command", "c0de-1"},
                                   {"userID", "5005"},
                                   {"userName", "Sam"}};
    QJsonObject teacherCommand = commandEntry;
    teacherCommand.insert("role", "teacher");
    QTest::newRow("command entry without a user")
            << false << json(commandEntry) << false << true << QString() << QString();
    QTest::newRow("teacher's command needs a user")
            << false << json(teacherCommand) << false << false
            << QStringLiteral("joinfailedclassreason") << QStringLiteral("-- current user is null");
    QTest::newRow("no user") << false << json(lightClass()) << false << false
                             << QStringLiteral("joinfailedclassreason")
                             << QStringLiteral("-- current user is null");
    QTest::newRow("empty record") << true << QString() << false << false << QString()
                                  << QStringLiteral("class-info-is-null");
    QTest::newRow("class refused") << true << json(lightClass()) << true << false
                                   << QStringLiteral("joinfailedclassreason")
                                   << QStringLiteral("-- current classEntry is null");
}

void tst_CefClientWebAdapter::joinRequestChecks()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, record);
    QFETCH(bool, classRefused);
    QFETCH(bool, joins);
    QFETCH(QString, tipKey);
    QFETCH(QString, logLine);
    if (loggedIn)
        QVERIFY(signIn(QStringLiteral("student")));
    m_loopback.setClassConfigRefused(classRefused);
    DialogAnswerer answerer;
    LogCapture log;
    QSignalSpy joined(m_adapter, &CefClientWebAdapter::signal_joinClassRoom);

    callPage(m_adapter, "joinClassRoom", record);
    if (joins) {
        QTRY_COMPARE(joined.count(), 1);
        QCOMPARE(m_context->joiningClassRoom, 1);
        QVERIFY(!log.contains(QStringLiteral("c0de-1")));
    } else {
        QTRY_COMPARE(m_context->joiningClassRoom, 0);
        QTRY_VERIFY(log.contains(logLine));
        QVERIFY(joined.isEmpty());
        QVERIFY(!m_context->currentClass);
    }
    QCOMPARE(answerer.texts(),
             tipKey.isEmpty() ? QStringList() : QStringList{text(qPrintable(tipKey))});
}

void tst_CefClientWebAdapter::demonstrationKeepsTheTeachersClass_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("kept");
    QTest::newRow("teacher") << true << QStringLiteral("teacher") << true;
    QTest::newRow("student") << true << QStringLiteral("student") << false;
    QTest::newRow("switch off") << false << QStringLiteral("teacher") << false;
}

void tst_CefClientWebAdapter::demonstrationKeepsTheTeachersClass()
{
    QFETCH(bool, switchOn);
    QFETCH(QString, role);
    QFETCH(bool, kept);
    const QString saved
            = QCoreApplication::applicationDirPath() + QStringLiteral("/classentry.txt");
    QFile::remove(saved);
    QVERIFY(signIn(role));
    g_test_generatedemoinfo = switchOn;
    const QString record = json(lightClass());

    QVERIFY(join(lightClass()));
    g_test_generatedemoinfo = false;
    QCOMPARE(QFileInfo::exists(saved), kept);
    if (kept)
        QCOMPARE(TestEnvironment::readFile(saved), record.toUtf8());
}

void tst_CefClientWebAdapter::sameCityNeedsAnOpenClass_data()
{
    QTest::addColumn<int>("serverStatus");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("sameCity");
    QTest::newRow("waiting") << 0 << 99 << true;
    QTest::newRow("ongoing") << 1 << 99 << true;
    QTest::newRow("finished") << 2 << 99 << false;
    QTest::newRow("other reason") << 1 << 98 << false;
}

void tst_CefClientWebAdapter::sameCityNeedsAnOpenClass()
{
    QFETCH(int, serverStatus);
    QFETCH(int, reason);
    QFETCH(bool, sameCity);
    QVERIFY(signIn());
    ClassEntry *entry = join(QJsonObject{{"id", "77"},
                                         {"category", "3"},
                                         {"status", serverStatus},
                                         {"supervisor_reason", reason}});
    QVERIFY(entry);
    QCOMPARE(entry->sameCity, sameCity);
    QVERIFY(!entry->isLiteWeightClassEntry());
    QVERIFY(m_context->appId.isEmpty());
}

void tst_CefClientWebAdapter::unsupportedEngineIsToldAndJoined_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("told");
    QTest::newRow("zego") << QStringLiteral("zego") << QStringLiteral("3") << false;
    QTest::newRow("none named") << QString() << QStringLiteral("3") << false;
    QTest::newRow("unknown") << QStringLiteral("agora") << QStringLiteral("3") << true;
    QTest::newRow("unknown, large class")
            << QStringLiteral("agora") << QStringLiteral("2") << false;
}

void tst_CefClientWebAdapter::unsupportedEngineIsToldAndJoined()
{
    QFETCH(QString, engine);
    QFETCH(QString, category);
    QFETCH(bool, told);
    QVERIFY(signIn(QStringLiteral("student")));
    m_context->setParameter(QStringLiteral("streamService"), engine);
    DialogAnswerer answerer;
    ReportRecorder reports;

    QVERIFY(join(QJsonObject{{"id", "77"}, {"category", category}, {"status", 0}}));
    QCOMPARE(answerer.texts(),
             told ? QStringList{text("streamServiceNotSupported")} : QStringList());
    const QList<QVariantList> logged = reports.arguments(QStringLiteral("ReportClientLog"));
    QCOMPARE(logged.size(), told ? 1 : 0);
    if (told)
        QCOMPARE(logged.first(),
                 QVariantList({QStringLiteral("error"),
                               QStringLiteral("support-sdk-not-match-cloudapi")}));
}

void tst_CefClientWebAdapter::missingPermissionsAreAskedFor_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QList<int>>("refused"); // device kinds
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("joins");

    const QString enter = QStringLiteral("cancelButton");
    const QString settings = QStringLiteral("okButton");
    const QList<int> screen{machelper::ScreenRecording};
    QTest::newRow("all allowed") << "teacher" << 2 << QList<int>() << enter << QStringList()
                                 << true;
    QTest::newRow("teacher, screen, enter")
            << "teacher" << 2 << screen << enter << QStringList{"screenRecordAuthHint"} << true;
    QTest::newRow("teacher, screen, settings")
            << "teacher" << 2 << screen << settings << QStringList{"screenRecordAuthHint"} << false;
    QTest::newRow("teacher of a large class")
            << "teacher" << 3 << screen << settings << QStringList() << true;
    QTest::newRow("student, screen")
            << "student" << 2 << screen << settings << QStringList() << true;
    QTest::newRow("both devices") << "student" << 2
                                  << QList<int>{machelper::Camera, machelper::Microphone} << enter
                                  << QStringList{"cameraMicAuthHint"} << true;
    QTest::newRow("microphone") << "student" << 2 << QList<int>{machelper::Microphone} << settings
                                << QStringList{"micAuthHint"} << false;
    QTest::newRow("camera") << "student" << 2 << QList<int>{machelper::Camera} << enter
                            << QStringList{"cameraAuthHint"} << true;
    QTest::newRow("screen and camera, one after the other")
            << "teacher" << 2 << QList<int>{machelper::ScreenRecording, machelper::Camera} << enter
            << QStringList{"screenRecordAuthHint", "cameraAuthHint"} << true;
}

void tst_CefClientWebAdapter::missingPermissionsAreAskedFor()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QList<int>, refused);
    QFETCH(QString, button);
    QFETCH(QStringList, questions);
    QFETCH(bool, joins);
    QVERIFY(signIn(role));
    m_context->setClientTypeValue(role);
    m_context->appMode = appMode;
    for (int kind : refused)
        machelper::overrideAuthorizationStatus(kind, machelper::Denied);
    DialogAnswerer answerer(DialogAnswerer::pressButton(button));

    callPage(m_adapter, "joinClassRoom", json(lightClass()));
    QStringList expected;
    for (const QString &key : questions)
        expected.append(text(key.toLatin1().constData()));
    QCOMPARE(answerer.texts(), expected);
    QCOMPARE(m_context->joiningClassRoom, joins ? 1 : 0);
}

void tst_CefClientWebAdapter::classStartWaitsForThePageCallback()
{
    QVERIFY(signIn());
    ClassEntry *entry = join(lightClass());
    QVERIFY(entry);
    m_context->directJoinFromWeb = true;
    LogCapture log;

    emit NotificationCenter::instance()->signal_startClassReq(entry);
    QTRY_COMPARE(m_adapter->m_cachedCmds.size(), 1);
    QVERIFY(m_view->scripts.isEmpty());
    QVERIFY(m_adapter->m_cachedCmds.first().startsWith("try{" + m_adapter->m_strCallbackReplacer));
    QVERIFY(log.contains(QStringLiteral("CefClientWebAdapter::requestStartClass:cache cmd:")));

    callPage(m_adapter, "setPageGlobalCallback", QStringLiteral("onClassNotify"));
    QCOMPARE(m_view->scripts.size(), 1);
    const Notification sent = notificationOf(m_view->scripts.first());
    QCOMPARE(sent.function, QStringLiteral("onClassNotify"));
    QCOMPARE(sent.argument.value("notify").toString(), QStringLiteral("startClass"));
    const QJsonObject body = sent.argument.value("body").toObject();
    QCOMPARE(body.value("room_id"), QJsonValue(42));
    QCOMPARE(body.value("userid"), QJsonValue(1001));
    QCOMPARE(body.value("token"), QJsonValue(QString::fromLatin1(kToken)));
    QCOMPARE(body.value("institution_id"), QJsonValue(7));

    // The page's own name wins while the launch URL joins, even over the
    // callback of a (refused) join request.
    callPage(m_adapter, "joinClassRoomWithCallback", json(lightClass()), QStringLiteral("joinCb"));
    callPage(m_adapter, "setPageGlobalCallback", QStringLiteral("pageCb"));
    m_view->scripts.clear();
    emit NotificationCenter::instance()->signal_endClassReq(entry);
    QTRY_COMPARE(m_view->scripts.size(), 1);
    QCOMPARE(notificationOf(m_view->scripts.last()).function, QStringLiteral("pageCb"));
    QCOMPARE(notificationOf(m_view->scripts.last()).argument.value("notify").toString(),
             QStringLiteral("endClass"));
    QVERIFY(!log.contains(QString::fromLatin1(kToken)));
}

void tst_CefClientWebAdapter::classRequestsNeedATeacherAndAServiceHost_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("sent");
    const QString start = QString::fromLatin1(kStartPage);
    const QString stranger = QStringLiteral("https://ads.test/page");
    QTest::newRow("teacher starts") << "teacher" << start << true << true;
    QTest::newRow("teacher ends") << "teacher" << start << false << true;
    QTest::newRow("student starts") << "student" << start << true << true;
    QTest::newRow("student ends") << "student" << start << false << false;
    QTest::newRow("page of another host") << "teacher" << stranger << true << false;
    QTest::newRow("no page yet") << "teacher" << QString() << false << false;
    QTest::newRow("start page loading") << "teacher" << QStringLiteral("loading") << true << true;
}

void tst_CefClientWebAdapter::classRequestsNeedATeacherAndAServiceHost()
{
    QFETCH(QString, role);
    QFETCH(QString, page);
    QFETCH(bool, start);
    QFETCH(bool, sent);
    QVERIFY(signIn(role));
    ClassEntry *entry = join(lightClass(), QStringLiteral("onNotify"));
    QVERIFY(entry);
    if (page == QLatin1String("loading")) {
        m_adapter->load(QString::fromLatin1(kStartPage));
        m_view->shownUrl.clear();
    } else {
        m_view->shownUrl = page;
    }
    NotificationCenter *hub = NotificationCenter::instance();

    if (start)
        emit hub->signal_startClassReq(entry);
    else
        emit hub->signal_endClassReq(entry);
    // A request for a class that is not the current one is dropped.
    ClassEntry other(json(lightClass()));
    emit hub->signal_startClassReq(&other);
    QTRY_COMPARE(m_view->scripts.size(), sent ? 1 : 0);
    QCoreApplication::processEvents();
    QCOMPARE(m_view->scripts.size(), sent ? 1 : 0);
    QVERIFY(m_adapter->m_cachedCmds.isEmpty());
    if (sent)
        QCOMPARE(notificationOf(m_view->scripts.first()).function, QStringLiteral("onNotify"));
}

void tst_CefClientWebAdapter::notificationArgumentsAreJson_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("notify");
    QTest::addColumn<QJsonObject>("body");

    QTest::newRow("help without text") << "requestCallhelp"
                                       << "0"
                                       << ""
                                       << "callhelp"
                                       << QJsonObject{{"room_id", 42},
                                                      {"userid", 1001},
                                                      {"reasoncode", 0},
                                                      {"reasontext", "none"}};
    QTest::newRow("help with a JSON text")
            << "requestCallhelp"
            << "3"
            << R"({"type":"net","items":[1,2]})"
            << "callhelp"
            << QJsonObject{
                       {"room_id", 42},
                       {"userid", 1001},
                       {"reasoncode", 3},
                       {"reasontext", QJsonObject{{"type", "net"}, {"items", QJsonArray{1, 2}}}}};
    const QString breakout = QStringLiteral("1}})}catch(e){};steal();//");
    QTest::newRow("help with a script") << "requestCallhelp"
                                        << "1" << breakout << "callhelp"
                                        << QJsonObject{{"room_id", 42},
                                                       {"userid", 1001},
                                                       {"reasoncode", 1},
                                                       {"reasontext", breakout}};
    QTest::newRow("enter") << "requestEnterClassRoom"
                           << "42"
                           << "1001"
                           << "enterClassRoom" << QJsonObject{{"room_id", 42}, {"userid", 1001}};
    QTest::newRow("leave, ids of text")
            << "requestLeaveClassRoom"
            << "0042"
            << "u\"1"
            << "leaveClassRoom" << QJsonObject{{"room_id", "0042"}, {"userid", "u\"1"}};
    QTest::newRow("refresh") << "requestRefreshClassRoom"
                             << "42"
                             << "1001"
                             << "refreshClassRoom"
                             << QJsonObject{{"room_id", 42}, {"userid", 1001}, {"reason", 10}};
    QTest::newRow("callback information")
            << "callbackInfo"
            << "deviceInfo"
            << R"({"camera":"ok"})"
            << "deviceInfo" << QJsonObject{{"content", QJsonObject{{"camera", "ok"}}}};
    QTest::newRow("callback information, plain text")
            << "callbackInfo"
            << "de\"vice"
            << "a');x('"
            << "de\"vice" << QJsonObject{{"content", "a');x('"}};
}

void tst_CefClientWebAdapter::notificationArgumentsAreJson()
{
    QFETCH(QString, request);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, notify);
    QFETCH(QJsonObject, body);
    QVERIFY(signIn());
    QVERIFY(join(lightClass(), QStringLiteral("onNotify")));
    NotificationCenter *hub = NotificationCenter::instance();

    if (request == QLatin1String("requestCallhelp"))
        emit hub->signal_CallHelpReq(first.toInt(), second);
    else if (request == QLatin1String("requestEnterClassRoom"))
        emit hub->signal_enterClassRoomReq(first, second);
    else if (request == QLatin1String("requestLeaveClassRoom"))
        emit hub->signal_leaveClassRoomReq(first, second);
    else if (request == QLatin1String("requestRefreshClassRoom"))
        emit hub->signal_refreshClassRoomReq(first, second, eLeaveFromRefresh);
    else
        emit hub->signal_callback_info(first, second);
    QCOMPARE(m_view->scripts.size(), 1);
    const Notification sent = notificationOf(m_view->scripts.first());
    QCOMPARE(sent.function, QStringLiteral("onNotify"));
    QCOMPARE(sent.argument, (QJsonObject{{"notify", notify}, {"body", body}}));

    // Without a notification function nothing is sent.
    m_view->scripts.clear();
    callPage(m_adapter, "joinClassRoomWithCallback", QString(), QString());
    LogCapture log;
    emit hub->signal_CallHelpReq(0, QString());
    emit hub->signal_enterClassRoomReq(first, second);
    emit hub->signal_callback_info(first, second);
    QVERIFY(m_view->scripts.isEmpty());
    QCOMPARE(log.count(QStringLiteral("callback is null")), 3);
}

void tst_CefClientWebAdapter::everyAdapterNotifiesItsOwnPageOnce()
{
    QVERIFY(signIn());
    ClassEntry *entry = join(lightClass(), QStringLiteral("onNotify"));
    QVERIFY(entry);
    // Registering again never doubles a connection.
    m_adapter->registerEvents();
    m_adapter->registerEvents();
    RecordingView frameView;
    frameView.shownUrl = QString::fromLatin1(kStartPage);
    auto *frame = new CefClientWebAdapter(&frameView, QStringLiteral("webAdapter"));
    callPage(frame, "setPageGlobalCallback", QStringLiteral("frameCb"));
    RecordingView silentView;
    new CefClientWebAdapter(&silentView, QStringLiteral("webAdapter"));

    emit NotificationCenter::instance()->signal_CallHelpReq(0, QString());
    QCOMPARE(m_view->scripts.size(), 1);
    QCOMPARE(frameView.scripts.size(), 1);
    QCOMPARE(notificationOf(frameView.scripts.first()).function, QStringLiteral("frameCb"));
    QVERIFY(silentView.scripts.isEmpty());

    // The class experience lesson tells the page nothing of entering.
    entry->lessonType = 2;
    emit NotificationCenter::instance()->signal_enterClassRoomReq(entry->id,
                                                                  QStringLiteral("1001"));
    QCOMPARE(m_view->scripts.size(), 1);
}

void tst_CefClientWebAdapter::startAnswers_data()
{
    QTest::addColumn<int>("classStatus");
    QTest::addColumn<QJsonValue>("status");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QVariantList>("response"); // empty: none
    QTest::addColumn<bool>("statusUpdated");

    const qint64 started = QDateTime(QDate(2024, 3, 5), QTime(19, 0)).toSecsSinceEpoch();
    const QString now
            = QDateTime(QDate(2024, 3, 5), QTime(19, 1, 30)).toString("yyyy-MM-dd hh:mm:ss");
    const QJsonObject success{
            {"lesson", "42"}, {"actual_time", QString::number(started)}, {"server_time", now}};
    const QVariantList accepted{QStringLiteral("42"), true, QString()};
    QTest::newRow("object, waiting")
            << 1 << QJsonValue("1") << QJsonValue(success) << 90 << accepted << false;
    QTest::newRow("text, waiting")
            << 1 << QJsonValue(1) << QJsonValue(json(success)) << 90 << accepted << false;
    QTest::newRow("already ongoing")
            << 2 << QJsonValue("1") << QJsonValue(success) << 90 << QVariantList() << true;
    QTest::newRow("seconds on both sides")
            << 1 << QJsonValue("1")
            << QJsonValue(QJsonObject{{"lesson", "42"},
                                      {"actual_time", QString::number(started)},
                                      {"server_time", double(started + 5)}})
            << 5 << accepted << false;
    QTest::newRow("success without times")
            << 1 << QJsonValue("1") << QJsonValue(QJsonObject{{"lesson", "42"}}) << -1 << accepted
            << false;
    QTest::newRow("unreadable time")
            << 1 << QJsonValue("1")
            << QJsonValue(
                       QJsonObject{{"lesson", "42"}, {"actual_time", "soon"}, {"server_time", now}})
            << -1 << accepted << false;
    QTest::newRow("refused") << 1 << QJsonValue("0")
                             << QJsonValue(QJsonObject{{"lesson", "42"}, {"msg", "no room"}}) << -1
                             << QVariantList{QStringLiteral("42"), false, QStringLiteral("no room")}
                             << false;
    QTest::newRow("no data") << 1 << QJsonValue("1") << QJsonValue(5) << -1
                             << QVariantList{QString(), true, QString()} << false;
}

void tst_CefClientWebAdapter::startAnswers()
{
    QFETCH(int, classStatus);
    QFETCH(QJsonValue, status);
    QFETCH(QJsonValue, data);
    QFETCH(int, elapsed);
    QFETCH(QVariantList, response);
    QFETCH(bool, statusUpdated);
    QVERIFY(signIn());
    ClassEntry *entry = join(lightClass(), QStringLiteral("onNotify"));
    QVERIFY(entry);
    entry->status = classStatus;
    entry->elapsedSeconds = -1;
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy responses(hub, &NotificationCenter::signal_lightweight_startClassResponse);
    QSignalSpy updates(hub, &NotificationCenter::signal_classStatusUpdated);
    QSignalSpy ends(hub, &NotificationCenter::sinnal_lightweight_endClassResponse);

    const QJsonObject answer{{"notify", "startClass"},
                             {"body", QJsonObject{{"status", status}, {"data", data}}}};
    callPage(m_adapter, "commonNotifyCallback", 5, json(answer));
    QVERIFY(responses.isEmpty() && updates.isEmpty());
    QTRY_COMPARE(responses.count() + updates.count(), 1);
    QCOMPARE(entry->elapsedSeconds, elapsed);
    QCOMPARE(responses.value(0), response);
    QCOMPARE(updates.count(), statusUpdated ? 1 : 0);
    if (elapsed >= 0)
        QVERIFY(entry->localEndTime.isValid());

    // Other answers, and any answer once the class is left, change nothing.
    callPage(m_adapter,
             "commonNotifyCallback",
             6,
             json(QJsonObject{{"notify", "other"}, {"body", answer.value("body")}}));
    callPage(m_adapter,
             "commonNotifyCallback",
             7,
             json(QJsonObject{{"notify", "endClass"}, {"body", QJsonObject{{"data", "{}"}}}}));
    QTRY_COMPARE(ends.count(), 1);
    QCOMPARE(responses.count() + updates.count(), 1);
    LogCapture log;
    m_context->clearCurentClass();
    callPage(m_adapter, "commonNotifyCallback", 8, json(answer));
    QTRY_VERIFY(log.contains(QStringLiteral("got a js requst after leaving room.")));
    QCOMPARE(responses.count() + updates.count(), 1);
}

void tst_CefClientWebAdapter::endAnswers_data()
{
    QTest::addColumn<QJsonValue>("status");
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QVariantList>("response");
    const QJsonObject ended{{"lesson", "42"}};
    const QJsonObject refused{{"lesson", "42"}, {"msg", "still running"}};
    QTest::newRow("object") << QJsonValue("1") << QJsonValue(ended)
                            << QVariantList{QStringLiteral("42"), true, QString()};
    QTest::newRow("text, refused")
            << QJsonValue(0) << QJsonValue(json(refused))
            << QVariantList{QStringLiteral("42"), false, QStringLiteral("still running")};
    QTest::newRow("no data") << QJsonValue("1") << QJsonValue() << QVariantList();
}

void tst_CefClientWebAdapter::endAnswers()
{
    QFETCH(QJsonValue, status);
    QFETCH(QJsonValue, data);
    QFETCH(QVariantList, response);
    QVERIFY(signIn());
    QVERIFY(join(lightClass()));
    QSignalSpy ends(NotificationCenter::instance(),
                    &NotificationCenter::sinnal_lightweight_endClassResponse);
    LogCapture log;

    QJsonObject body{{"status", status}};
    if (!data.isUndefined())
        body.insert("data", data);
    callPage(m_adapter,
             "commonNotifyCallback",
             1,
             json(QJsonObject{{"notify", "endClass"}, {"body", body}}));
    if (response.isEmpty()) {
        QTRY_VERIFY(log.contains(QStringLiteral("end _class - unrecongnized format: ")));
        QVERIFY(ends.isEmpty());
    } else {
        QTRY_COMPARE(ends.count(), 1);
        QCOMPARE(ends.first(), response);
    }
}

void tst_CefClientWebAdapter::valuesAreHandedOverOnce()
{
    LogCapture log;
    g_ChargingClassroomInfo = QStringLiteral("charge-5e1");
    QString value;
    QVERIFY(QMetaObject::invokeMethod(m_adapter,
                                      "getChargingClassroomInfo",
                                      Qt::DirectConnection,
                                      Q_RETURN_ARG(QString, value)));
    QCOMPARE(value, QStringLiteral("charge-5e1"));
    QVERIFY(QMetaObject::invokeMethod(m_adapter,
                                      "getChargingClassroomInfo",
                                      Qt::DirectConnection,
                                      Q_RETURN_ARG(QString, value)));
    QCOMPARE(value, QString());
    QVERIFY(!log.contains(QStringLiteral("charge-5e1")));

    RunTimeState *runTime = m_context->runTimeState.get();
    runTime->lastEndClassId = QStringLiteral("c-9");
    runTime->chargingRoom = true;
    callPage(m_adapter, "getClassInfo", QString());
    QVERIFY(m_view->scripts.isEmpty());
    QCOMPARE(runTime->lastEndClassId, QStringLiteral("c-9"));

    callPage(m_adapter, "getClassInfo", QStringLiteral("gotInfo"));
    callPage(m_adapter, "getClassInfo", QStringLiteral("gotInfo"));
    QCOMPARE(m_view->scripts,
             QStringList({QStringLiteral("try{gotInfo({\"chargingRoom\":true,\"lastendclassid\":"
                                         "\"c-9\"})} catch(e) {window.webAdapter.web_log('error: "
                                         "getClassInfo call back ' + e.toString());}"),
                          QStringLiteral("try{gotInfo({\"lastendclassid\":\"\"})} catch(e) "
                                         "{window.webAdapter.web_log('error: getClassInfo call "
                                         "back ' + e.toString());}")}));
    QVERIFY(runTime->lastEndClassId.isEmpty());
    QVERIFY(!runTime->chargingRoom);
}

void tst_CefClientWebAdapter::windowAndToolRequests()
{
    QSignalSpy exits(m_adapter, &CefClientWebAdapter::signal_exitApp);
    QSignalSpy views(m_adapter, &CefClientWebAdapter::signal_showCefView);
    QSignalSpy firstTest(DeviceTestManager::instance(),
                         &DeviceTestManager::signal_showDeviceTestViewLogin);

    callPage(m_adapter, "exitApp", 3);
    callPage(m_adapter, "showNewView", QStringLiteral("https://start.test/more"));
    callPage(m_adapter, "showFirstDeviceTest");
    callPage(m_adapter, "copyToClipboard", QStringLiteral("room 42"));
    m_adapter->setNimboWorkbenchIsOpen(true);
    m_adapter->setNimboWorkbenchIsOpen(false);

    QCOMPARE(exits.count(), 1);
    QCOMPARE(views.first().first().toString(), QStringLiteral("https://start.test/more"));
    QCOMPARE(firstTest.count(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("room 42"));
    QCOMPARE(m_view->scripts,
             QStringList({QStringLiteral("window.notifyNimboWorkbenchIsOpen(true);"),
                          QStringLiteral("window.notifyNimboWorkbenchIsOpen(false);")}));

    // An experience lesson's callback runs as the page gave it, when given.
    callPage(m_adapter,
             "endExperienceLesson",
             QStringLiteral("c1"),
             QStringLiteral("1001"),
             QStringLiteral("1"),
             QStringLiteral("7"));
    callPage(m_adapter,
             "endExperienceLesson",
             QStringLiteral("c1"),
             QStringLiteral("1001"),
             QStringLiteral("1"),
             QStringLiteral("7"),
             QStringLiteral("done()"));
    QCOMPARE(m_view->scripts.size(), 3);
    QCOMPARE(m_view->scripts.last(), QStringLiteral("done()"));
    QCOMPARE(m_adapter->getExperienceLesson(QStringLiteral("1001")),
             QStringLiteral("{\"ret\":\"none\"}"));
}

void tst_CefClientWebAdapter::coursewareCacheStatus_data()
{
    QTest::addColumn<QString>("pptInfo");
    QTest::addColumn<QJsonArray>("reply");
    // Each entry carries the courseware cache's own answer for its address.
    const auto entry = [](const QString &url) {
        return QJsonObject{{"offline", WebPPTCacheWrapper::isCached(url)}, {"url", url}};
    };
    QTest::newRow("two") << R"(["https://c.test/a.html","https://c.test/b'c.html"])"
                         << QJsonArray{entry("https://c.test/a.html"),
                                       entry("https://c.test/b'c.html")};
    QTest::newRow("empty") << "[]" << QJsonArray();
    QTest::newRow("no array") << "{\"a\":1}" << QJsonArray();
    QTest::newRow("no JSON") << "oops" << QJsonArray();
}

void tst_CefClientWebAdapter::coursewareCacheStatus()
{
    QFETCH(QString, pptInfo);
    QFETCH(QJsonArray, reply);
    LogCapture log;
    m_adapter->getPPTCacheStatus(pptInfo, QString());
    QVERIFY(log.contains(QStringLiteral("getPPTCacheStatus failed: callback function was empty")));
    QVERIFY(m_view->scripts.isEmpty());

    m_adapter->getPPTCacheStatus(pptInfo, QStringLiteral("cacheCb"));
    QCOMPARE(m_view->scripts.size(), 1);
    static const QRegularExpression call(
            QStringLiteral(R"(^try\{  \(cacheCb\)\((".*")\)\} catch)"));
    const QRegularExpressionMatch match = call.match(m_view->scripts.first());
    QVERIFY2(match.hasMatch(), qPrintable(m_view->scripts.first()));
    // The page gets the list as one text holding JSON.
    const QString list = QJsonDocument::fromJson("[" + match.captured(1).toUtf8() + "]")
                                 .array()
                                 .first()
                                 .toString();
    QCOMPARE(QJsonDocument::fromJson(list.toUtf8()).array(), reply);
}

void tst_CefClientWebAdapter::destroyedAdapterLeavesTheCoursewareManager()
{
    smallblackBoardManager *manager = smallblackBoardManager::instance();
    QCOMPARE(manager->jsAdapter(), m_adapter);
    RecordingView newerView;
    auto *newer = new CefClientWebAdapter(&newerView, QStringLiteral("webAdapter"));
    QCOMPARE(manager->jsAdapter(), newer);
    m_view.reset();
    m_adapter = nullptr;
    QCOMPARE(manager->jsAdapter(), nullptr);
}

void tst_CefClientWebAdapter::startPageInTheBrowser()
{
    // The start page logs in, joins with its callback and answers the start
    // request it is sent.
    const QString page = QStringLiteral(R"(<!DOCTYPE html><html><body><script>
window.notes = [];
function onNotify(note) {
  window.notes.push(note);
  if (note.notify !== 'startClass') return;
  const now = Math.floor(Date.now() / 1000);
  webAdapter.commonNotifyCallback(1, JSON.stringify({notify: 'startClass', body: {status: '1',
    data: {lesson: String(note.body.room_id), actual_time: String(now - 60), server_time: String(now)}}}));
}
webAdapter.loginResponse('%1');
webAdapter.joinClassRoomWithCallback('%2', 'onNotify');
</script></body></html>)")
                                 .arg(userRecord(QStringLiteral("1001")), json(lightClass()));
    m_loopback.server().route(QStringLiteral("/start"), 200, page.toUtf8(), "text/html");
    m_context->setParameter(QStringLiteral("startPageUrl"),
                            m_loopback.server().url(QStringLiteral("/start")).toString());
    g_ChargingClassroomInfo = QStringLiteral("charge-77");
    LogCapture log;

    CefWebViewOsr view;
    auto *adapter = new CefClientWebAdapter(&view, QStringLiteral("webAdapter"));
    QSignalSpy joined(adapter, &CefClientWebAdapter::signal_joinClassRoom);
    QSignalSpy workbench(adapter, &CefClientWebAdapter::signal_showNimboWorkbench);
    QSignalSpy deviceTest(adapter, &CefClientWebAdapter::signal_showDeviceTestView);
    QSignalSpy started(NotificationCenter::instance(),
                       &NotificationCenter::signal_lightweight_startClassResponse);
    adapter->load(m_loopback.server().url(QStringLiteral("/start")).toString());
    QTRY_COMPARE_WITH_TIMEOUT(joined.count(), 1, 60000);
    ClassEntry *entry = m_context->currentClass;
    QVERIFY(entry);
    QCOMPARE(m_context->currentUser->id, QStringLiteral("1001"));

    emit NotificationCenter::instance()->signal_startClassReq(entry);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 60000);
    QCOMPARE(started.first(), QVariantList({QStringLiteral("42"), true, QString()}));
    QVERIFY(qAbs(entry->elapsedSeconds - 60) <= 1);
    QCOMPARE(evalInPage(adapter, QStringLiteral("window.notes[0].body.token")).toString(),
             QString::fromLatin1(kToken));

    QCOMPARE(
            evalInPage(adapter, QStringLiteral("webAdapter.getChargingClassroomInfo()")).toString(),
            QStringLiteral("charge-77"));
    QCOMPARE(
            evalInPage(adapter, QStringLiteral("webAdapter.getChargingClassroomInfo()")).toString(),
            QString());
    evalInPage(
            adapter,
            QStringLiteral("webAdapter.closeNimboWorkbench(); webAdapter.showDeviceTestView('dt');"
                           "webAdapter.restartClient(); 1"));
    QTRY_COMPARE_WITH_TIMEOUT(workbench.count(), 1, 60000);
    QCOMPARE(workbench.first().first().toString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(deviceTest.count(), 1, 60000);
    QCOMPARE(deviceTest.first().first().toString(), QStringLiteral("dt"));
    // The page's restart reaches the single-instance guard, which restarts
    // the program once the run ends.
    QTRY_VERIFY_WITH_TIMEOUT(SingleApplication::instance()->isRestartRequested(), 60000);
    QVERIFY(!log.contains(QString::fromLatin1(kToken)));
    QVERIFY(!log.contains(QString::fromLatin1(kPassword)));
    QVERIFY(!log.contains(QStringLiteral("charge-77")));
}

QTEST_MAIN(tst_CefClientWebAdapter)
#include "tst_cefclientwebadapter.moc"
