#include "adapter/imsession/defaultstreamsession.h"
#include "cipherfixture.h"
#include "classroomfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "httpserver.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "view/common/toasttipmanager.h"

#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

using Params = QMap<QString, QString>;

const QString kMuteAllKey = QStringLiteral("key_mute_all_state");

// The "mute_all_audio" property of every mute-all analytics event the
// collector received, in order.
QStringList muteAllEvents(const HttpServer &collector)
{
    QStringList values;
    for (const HttpServer::Request &request : collector.requests("/sa")) {
        const QJsonObject document = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue &event : document.value("events").toArray()) {
            if (event.toObject().value("event") == QJsonValue("PC_Mute_All_Audio_Click"))
                values.append(event.toObject()
                                      .value("properties")
                                      .toObject()
                                      .value("mute_all_audio")
                                      .toString());
        }
    }
    return values;
}

// A report's arguments as texts; a parameter map as "key=value" pairs.
QStringList texts(const QVariantList &arguments)
{
    QStringList result;
    for (const QVariant &argument : arguments) {
        if (argument.userType() != qMetaTypeId<Params>()) {
            result.append(argument.toString());
            continue;
        }
        const Params params = argument.value<Params>();
        QStringList pairs;
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            pairs.append(it.key() + '=' + it.value());
        result.append(pairs.join(';'));
    }
    return result;
}

QList<QStringList> reportsOf(const ReportRecorder &reports, const QString &name)
{
    QList<QStringList> result;
    for (const QVariantList &arguments : reports.arguments(name))
        result.append(texts(arguments));
    return result;
}

QStringList userStateTargets(const LoopbackImSession &session)
{
    QStringList targets;
    for (const LoopbackImSession::Sent &sent : session.sent)
        targets.append(sent.actorId);
    return targets;
}

} // namespace

class tst_TeacherClassController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void recordMode_data();
    void recordMode();
    void toggleMuteAllTwice_data();
    void toggleMuteAllTwice();
    void enterRoomRestoresSwitches_data();
    void enterRoomRestoresSwitches();
    void authorizeAllLeavesTeacherAndMatchingUsers();
    void authorizeAllEndsAtItsArgumentAndRevokeIsQuiet();
    void resetAndNewClassClearSwitches();
    void joiningStudentsLearnTheirMute_data();
    void joiningStudentsLearnTheirMute();
    void smallClassGroupsAskTheDeviceController();

private:
    ClassRoomFixture m_room;
    std::unique_ptr<TeacherClassController> m_controller;
    QWidget m_mainWindow;
    HttpServer m_collector;
};

void tst_TeacherClassController::initTestCase()
{
    ReportManager::instance()->setBeaconSink([](const QString &) {}); // no beacon leaves
    QVERIFY(UserStateStore::start());
    CipherFixture::install();
    loadShippedUiTables(QStringLiteral("en"));
    ToastTipManager::instance()->init(&m_mainWindow);
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
}

void tst_TeacherClassController::cleanupTestCase()
{
    MetricpostManager::instance()->unInit();
    ReportManager::instance()->setBeaconSink({});
    ToastTipManager::instance()->uninit();
    UserStateStore::stop();
}

void tst_TeacherClassController::init()
{
    m_room.setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_room.loadClassStore());
    m_room.context()->setParameter("metricpostServerUrl",
                                   m_collector.url("/sa?project=classdesk").toString());
    MetricpostManager::instance()->init(); // the first call starts it, later ones change nothing
    m_controller = std::make_unique<TeacherClassController>();
    m_controller->bindClassEntry(m_room.context()->currentClass);
}

void tst_TeacherClassController::cleanup()
{
    StateLocalSaver::saveDataBindCourse(kMuteAllKey, QString(), false);
    m_controller.reset();
    ToastTipManager::instance()->closeAllToasts();
    m_room.tearDown();
}

void tst_TeacherClassController::recordMode_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("clientRecord");
    QTest::addColumn<QString>("serverRecord");
    QTest::addColumn<QString>("recordMode");
    QTest::addColumn<int>("expected");
    QTest::newRow("large-class-whatever-else") << 3 << "true"
                                               << "true"
                                               << "document" << 4;
    QTest::newRow("no-recording") << 1 << ""
                                  << ""
                                  << "composite" << 0;
    QTest::newRow("client-recording-wins") << 1 << "true"
                                           << "true"
                                           << "document" << 1;
    QTest::newRow("composite-1-to-1") << 1 << ""
                                      << "true"
                                      << "composite" << 3;
    QTest::newRow("composite-1-to-n") << 2 << ""
                                      << "true"
                                      << "composite" << 1;
    QTest::newRow("document") << 2 << ""
                              << "true"
                              << "document" << 2;
    QTest::newRow("obs") << 1 << ""
                         << "true"
                         << "obs" << 1;
    QTest::newRow("unset") << 1 << ""
                           << "true"
                           << "" << 1;
    QTest::newRow("server-flag-not-exact") << 1 << ""
                                           << "True"
                                           << "document" << 0;
}

void tst_TeacherClassController::recordMode()
{
    QFETCH(int, appMode);
    QFETCH(QString, clientRecord);
    QFETCH(QString, serverRecord);
    QFETCH(QString, recordMode);
    QFETCH(int, expected);
    ClientContext *context = m_room.context();
    context->appMode = appMode;
    context->setParameter("enableClientRecord", clientRecord);
    context->setParameter("enableServerRecord", serverRecord);
    context->setParameter("recordMode", recordMode);
    QCOMPARE(int(m_controller->getRecordMode()), expected);
}

void tst_TeacherClassController::toggleMuteAllTwice_data()
{
    QTest::addColumn<bool>("gatherMode");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("operation");
    QTest::newRow("class") << false << "70"
                           << "mute_all_audio";
    QTest::newRow("gather-mode") << true << "68"
                                 << "AggregationMode_Click_NoWheatForAll";
}

void tst_TeacherClassController::toggleMuteAllTwice()
{
    QFETCH(bool, gatherMode);
    QFETCH(QString, code);
    QFETCH(QString, operation);
    m_room.addStudent("s1", true);
    m_controller->setGatherMode(gatherMode);
    ReportRecorder reports;
    const int eventsBefore = muteAllEvents(m_collector).size();

    m_controller->toggleMuteAllAudio();
    QVERIFY(m_controller->isAllAudioMuted());
    QVERIFY(toastShowsTextOf("muteallaudiotip"));
    QCOMPARE(StateLocalSaver::getDataBindCourse(kMuteAllKey), QString("true"));
    QVERIFY(m_controller->getDeviceController()->isAudioMuted("s1"));

    m_controller->toggleMuteAllAudio();
    QVERIFY(!m_controller->isAllAudioMuted());
    QVERIFY(toastShowsTextOf("cancelmuteallaudiotip"));
    QCOMPARE(StateLocalSaver::getDataBindCourse(kMuteAllKey), QString("false"));
    QVERIFY(!m_controller->getDeviceController()->isAudioMuted("s1"));

    const QList<QJsonObject> sent = m_room.sent("muteAudio");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].value("muted"), QJsonValue(1));
    QCOMPARE(sent[0].value("forAll"), QJsonValue(1));
    QCOMPARE(sent[1].value("muted"), QJsonValue(0));

    const QStringList expected{"common", code, operation, "", operation, "0"};
    QCOMPARE(reportsOf(reports, "ReportUserOptWithParas"),
             QList<QStringList>({expected, expected}));
    QTRY_COMPARE_WITH_TIMEOUT(
            muteAllEvents(m_collector).mid(eventsBefore), QStringList({"mute", "unmute"}), 30000);
}

void tst_TeacherClassController::enterRoomRestoresSwitches_data()
{
    QTest::addColumn<QString>("storedMuteAll");
    QTest::addColumn<QString>("storedAutoReward");
    QTest::addColumn<bool>("allMuted");
    QTest::addColumn<bool>("autoReward");
    QTest::newRow("nothing-stored") << ""
                                    << "" << false << true;
    QTest::newRow("muted-reward-off") << "true"
                                      << "false" << true << false;
    QTest::newRow("not-muted-other-text") << "false"
                                          << "maybe" << false << true;
    QTest::newRow("mute-text-not-exact") << "TRUE"
                                         << "true" << false << true;
}

void tst_TeacherClassController::enterRoomRestoresSwitches()
{
    QFETCH(QString, storedMuteAll);
    QFETCH(QString, storedAutoReward);
    QFETCH(bool, allMuted);
    QFETCH(bool, autoReward);
    QVERIFY(UserStateStore::signIn(ClassRoomFixture::kTeacherId));
    StateLocalSaver::saveDataBindCourse(kMuteAllKey, storedMuteAll, false);
    StateLocalSaver::saveDataBindUser("setup_autoreward_on", storedAutoReward, true);

    m_controller->onEnterRoom();
    QCOMPARE(m_controller->isAllAudioMuted(), allMuted);
    QCOMPARE(m_controller->isAutoReward(), autoReward);
    // The device controller's tag follows: a student first seen now.
    QCOMPARE(m_controller->getDeviceController()->isAudioMuted("late"), allMuted);
    QVERIFY(UserStateStore::signOut());
}

void tst_TeacherClassController::authorizeAllLeavesTeacherAndMatchingUsers()
{
    m_room.addStudent("s1", true);
    m_room.addStudent("s2", true);
    UserManager::soleInstance->getUserState("s2")->setAuthorize(true, true, false);
    m_room.clearSent();
    ReportRecorder reports;

    m_controller->toggleAuthorizeAllUsers();

    QCOMPARE(userStateTargets(*m_room.imSession()), QStringList({"s1"}));
    QVERIFY(toastShowsTextOf("allUserAuthorizedtip"));
    const QStringList expected{
            "common", "18", "authorize_all", "authorize_all=true", "0", "authorize_all", ""};
    QCOMPARE(reportsOf(reports, "ReportKeyInfoWithParas"), QList<QStringList>({expected}));

    // Written to "local.dat" at once.
    ClientContext reader;
    QVERIFY(reader.loadLocalData());
    QCOMPARE(reader.getLocalData("allUserAuthorized"), QString("true"));
    QCOMPARE(reader.getLocalData("stateMemory_ClassId"), ClassRoomFixture::kClassId);
}

void tst_TeacherClassController::authorizeAllEndsAtItsArgumentAndRevokeIsQuiet()
{
    m_room.addStudent("s1", true);
    m_controller->authorizeAllUsers(true);
    m_controller->authorizeAllUsers(true);
    QCOMPARE(m_room.context()->getLocalData("allUserAuthorized"), QString("true"));
    QVERIFY(toastShowsTextOf("allUserAuthorizedtip"));

    ToastTipManager::instance()->closeAllToasts();
    ReportRecorder reports;
    m_controller->revokeAuthorizeAllUsers();
    QCOMPARE(m_room.context()->getLocalData("allUserAuthorized"), QString("false"));
    QVERIFY(ToastTipManager::instance()->shownToastIds().isEmpty());
    QVERIFY(reports.arguments("ReportKeyInfoWithParas").isEmpty());

    ClientContext reader;
    QVERIFY(reader.loadLocalData());
    QCOMPARE(reader.getLocalData("allUserAuthorized"), QString("false"));
}

void tst_TeacherClassController::resetAndNewClassClearSwitches()
{
    m_controller->setAllAudioMuted(true);
    QCOMPARE(StateLocalSaver::getDataBindCourse(kMuteAllKey), QString("true"));
    m_controller->setLargeClassCameraUrl("rtmp://camera");
    m_controller->setLargeClassScreenUrl("rtmp://screen");
    QCOMPARE(m_controller->getLargeClassCameraUrl(), QString("rtmp://camera"));
    QVERIFY(m_controller->getDeviceController()->isAudioMuted("late"));

    m_controller->reset();
    QVERIFY(!m_controller->isAllAudioMuted());
    QVERIFY(!m_controller->getDeviceController()->isAudioMuted("late"));
    QVERIFY(m_controller->getLargeClassCameraUrl().isEmpty());
    QVERIFY(m_controller->getLargeClassScreenUrl().isEmpty());

    // Authorise-all starts off in every class: the next toggle switches it on.
    m_controller->toggleAuthorizeAllUsers();
    m_controller->bindClassEntry(m_room.context()->currentClass);
    m_controller->toggleAuthorizeAllUsers();
    QCOMPARE(m_room.context()->getLocalData("allUserAuthorized"), QString("true"));
}

void tst_TeacherClassController::joiningStudentsLearnTheirMute_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("synced");
    QTest::newRow("student-joins") << "join"
                                   << "student" << true;
    QTest::newRow("assistant-joins") << "join"
                                     << "assistant" << false;
    QTest::newRow("student-acknowledges") << "joinAck"
                                          << "student" << true;
    QTest::newRow("anyone-asks-for-sync") << "sync"
                                          << "assistant" << true;
}

void tst_TeacherClassController::joiningStudentsLearnTheirMute()
{
    QFETCH(QString, event);
    QFETCH(QString, type);
    QFETCH(bool, synced);
    m_controller->setAllAudioMuted(true);
    if (event == "join")
        m_controller->onUserJoin(type, "u1", "Una");
    else if (event == "joinAck")
        m_controller->onUserJoinAck(type, "u1", "Una");
    else
        m_controller->onSyncState("u1");
    // Zero-time calls run in the order they were asked for: once this one
    // has run, so has the deferred sync.
    bool flushed = false;
    QTimer::singleShot(0, this, [&flushed] { flushed = true; });
    QTRY_VERIFY(flushed);
    QCOMPARE(m_room.sent("muteAudio").size(), synced ? 1 : 0);
    if (synced) {
        const QJsonObject message = m_room.sent("muteAudio")[0];
        QCOMPARE(message.value("actorId"), QJsonValue("u1"));
        QCOMPARE(message.value("muted"), QJsonValue(1));
        QCOMPARE(message.value("forAll"), QJsonValue(0));
    }
}

void tst_TeacherClassController::smallClassGroupsAskTheDeviceController()
{
    // Roster ids are numbers.
    UserManager *users = UserManager::soleInstance;
    users->setStudents({{{"id", "11"}, {"name", "One"}}, {{"id", "12"}, {"name", "Two"}}},
                       UserManager::OrderAsGiven);
    for (const char *id : {"11", "12"}) {
        m_room.addStudent(id, true);
        users->getUserState(id)->setOnline(true);
    }
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    groups->parseGroupJsonFromApi(R"({"data":[{"group_id":"g","group_users":["11","12"]}]})");
    m_controller->getDeviceController()->listenToStreamSession(m_room.streamSession());

    m_controller->toggleMuteAllAudio();
    m_room.receive(
            R"({"api":"updateStreamDeviceStatus","actorId":"11","streamType":2,"status":2})");
    QVERIFY(groups->getGroupByGroupId("g"));
    QVERIFY(groups->getGroupByGroupId("g")->micMuted);

    m_controller->toggleMuteAllAudio();
    m_room.receive(
            R"({"api":"updateStreamDeviceStatus","actorId":"11","streamType":2,"status":1})");
    QVERIFY(!groups->getGroupByGroupId("g")->micMuted);
}

QTEST_MAIN(tst_TeacherClassController)
#include "tst_teacherclasscontroller.moc"
