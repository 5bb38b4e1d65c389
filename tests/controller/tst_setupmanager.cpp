#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/defaultstreamsession.h"
#include "businessreplies.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/user.h"
#include "setup/setupmanager.h"
#include "testengine.h"
#include "userstatestore.h"

#include <QtTest>

#include <memory>

namespace {

const QString kGetPath = QStringLiteral("/client/get/teacher/config");
const QString kSetPath = QStringLiteral("/client/set/teacher/config");
const int kReplyMs = 10000;

// Records the mirror commands a teacher sends to the students.
class MirrorRecordingSession : public DefaultStreamSession
{
public:
    void bVideoMirror(bool bmirror) override { sent.append(bmirror); }
    QList<bool> sent;
};

QString stored(const QString &key)
{
    return StateLocalSaver::getDataBindUser(key);
}

void store(const QString &key, const QString &value)
{
    StateLocalSaver::saveDataBindUser(key, value, true);
}

} // namespace

// The settings store against a business server on the loopback, the user's
// real state store and an engine of the tests.
class tst_SetupManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rotationTogglesPerCamera_data();
    void rotationTogglesPerCamera();
    void storedTextsReadStrictly_data();
    void storedTextsReadStrictly();
    void teacherChangeWaitsForTheServer_data();
    void teacherChangeWaitsForTheServer();
    void fetchAppliesWhatDiffers();
    void fetchWithoutConfigurationKeepsSettings_data();
    void fetchWithoutConfigurationKeepsSettings();
    void replyBeforeUserDataIsHandledLater();
    void fetchWithoutClassSendsNothing();
    void loginDuringFetchFetchesAgainForAStudent_data();
    void loginDuringFetchFetchesAgainForAStudent();
    void studentFollowsMirrorCommandsAfterTheFirstFetch();

private:
    void signInAs(const QString &role);
    // Answers fetches with the body and waits until the store has handled
    // the reply.
    void fetchWith(const QByteArray &body, int status = 200);

    BusinessTestBed m_bed;
    ClientContext *m_context = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<MirrorRecordingSession> m_session;
    SetupManager *m_setup = nullptr;
};

void tst_SetupManager::initTestCase()
{
    QVERIFY(m_bed.start());
    QVERIFY(UserStateStore::start());
    m_setup = SetupManager::instance();
}

void tst_SetupManager::init()
{
    m_bed.reset();
    m_context = m_bed.context();
    m_context->setParameter(QStringLiteral("mirroring_status"), QStringLiteral("3"));
    // The context owns its current class.
    m_context->currentClass = new ClassEntry(R"({"id":"c1","institutionId":12})");
    m_context->currentClass->teacherId = QStringLiteral("t7");
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_session = std::make_unique<MirrorRecordingSession>();
    StreamContext::streamSession = m_session.get();
    signInAs(QStringLiteral("teacher"));
    m_setup->initdata();
}

void tst_SetupManager::cleanup()
{
    m_setup->unInitdata();
    StreamContext::streamSession = nullptr;
    StreamContext::streamContext = nullptr;
    m_session.reset();
    m_engine.reset();
    QVERIFY(UserStateStore::signOut());
    m_context->currentUser = nullptr;
}

void tst_SetupManager::cleanupTestCase()
{
    UserStateStore::stop();
    m_bed.finish({});
}

void tst_SetupManager::signInAs(const QString &role)
{
    // A fresh user each time: values stored by one test stay with its user.
    static int users = 0;
    if (StateLocalSaver::isUserDataInit())
        QVERIFY(UserStateStore::signOut());
    const QString id = QStringLiteral("u%1").arg(++users);
    m_user = std::make_unique<User>(id, "Tess", "", role, "token", "", "");
    m_context->currentUser = m_user.get();
    QVERIFY(UserStateStore::signIn(id));
}

void tst_SetupManager::fetchWith(const QByteArray &body, int status)
{
    BusinessTestBed::answer(m_bed.server(), kGetPath, body, status);
    QSignalSpy replied(m_context->businessService, &BusinessService::signal_getTeacherSetting);
    m_setup->GetTeacherSetting();
    QTRY_COMPARE_WITH_TIMEOUT(replied.count(), 1, kReplyMs);
}

void tst_SetupManager::rotationTogglesPerCamera_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("absent") << QString() << QStringList{"2", "0", "2"};
    QTest::newRow("half-turn") << "2" << QStringList{"0", "2"};
    QTest::newRow("quarter") << "1" << QStringList{"0"};
    QTest::newRow("three-quarters") << "3" << QStringList{"0"};
    QTest::newRow("no-number") << "up" << QStringList{"2"};
}

void tst_SetupManager::rotationTogglesPerCamera()
{
    QFETCH(QString, before);
    QFETCH(QStringList, after);
    if (!before.isNull())
        store("setup_camera_rotation_cam1", before);

    for (const QString &expected : after) {
        m_setup->SetVideoRotation("cam1");
        QCOMPARE(stored("setup_camera_rotation_cam1"), expected);
        QCOMPARE(m_engine->journal.last(), "_setVideoRotation:" + expected);
        QCOMPARE(m_setup->getVideoRotation("cam1"), expected.toInt());
    }
    QCOMPARE(stored("setup_camera_rotation_cam2"), QString());
}

void tst_SetupManager::storedTextsReadStrictly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("autoReward");

    QTest::newRow("true") << "true" << true << true;
    QTest::newRow("upper-case") << "TRUE" << false << true;
    QTest::newRow("one") << "1" << false << true;
    QTest::newRow("empty") << "" << false << true;
    QTest::newRow("false") << "false" << false << false;
}

void tst_SetupManager::storedTextsReadStrictly()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    QFETCH(bool, autoReward);
    for (const char *key :
         {"setup_mirror_on", "setup_mirror_student_on", "setup_beauty_on", "setup_autoreward_on"})
        store(key, text);

    QCOMPARE(m_setup->getMirror(), on);
    QCOMPARE(m_setup->getMirrorStudent(), on);
    QCOMPARE(m_setup->getBeauty(), on);
    QCOMPARE(m_setup->getAutoReward(), autoReward);
}

void tst_SetupManager::teacherChangeWaitsForTheServer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("accepted") << QByteArray(R"({"code":1})") << 200 << true;
    QTest::newRow("refused") << QByteArray(R"({"code":2})") << 200 << false;
    QTest::newRow("server-error") << QByteArray(R"({"code":1})") << 500 << false;
}

void tst_SetupManager::teacherChangeWaitsForTheServer()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, accepted);
    BusinessTestBed::answer(m_bed.server(), kSetPath, body, status);
    QSignalSpy mirrorShown(m_setup, &SetupManager::signals_updateMirrorUI);
    QSignalSpy studentMirrorShown(m_setup, &SetupManager::signals_updateMirrorStudentUI);
    QSignalSpy autoRewardShown(m_setup, &SetupManager::signals_updateAutoRewardUI);

    m_setup->SyncMirror(true);
    m_setup->SyncMirrorStudent(true);
    m_setup->SyncAutoReward(false);
    QVERIFY(m_setup->mirrorRequestPending);
    QVERIFY(m_setup->studentMirrorRequestPending);
    QVERIFY(m_setup->autoRewardRequestPending);
    QCOMPARE(stored("setup_mirror_on"), QString());

    QTRY_COMPARE_WITH_TIMEOUT(mirrorShown.count() + studentMirrorShown.count()
                                      + autoRewardShown.count(),
                              3,
                              kReplyMs);
    QVERIFY(!m_setup->mirrorRequestPending);
    QVERIFY(!m_setup->studentMirrorRequestPending);
    QVERIFY(!m_setup->autoRewardRequestPending);
    // A refused change shows the state from before the click again.
    QCOMPARE(mirrorShown.first().first().toBool(), accepted);
    QCOMPARE(studentMirrorShown.first().first().toBool(), accepted);
    QCOMPARE(autoRewardShown.first().first().toBool(), !accepted);
    QCOMPARE(stored("setup_mirror_on"), QString(accepted ? "true" : ""));
    QCOMPARE(stored("setup_mirror_student_on"), QString(accepted ? "true" : ""));
    QCOMPARE(stored("setup_autoreward_on"), QString(accepted ? "false" : ""));
    QCOMPARE(m_engine->journal.contains("_enableMirror:true,3"), accepted);
    QCOMPARE(m_session->sent, accepted ? QList<bool>{true} : QList<bool>());
}

void tst_SetupManager::fetchAppliesWhatDiffers()
{
    store("setup_mirror_on", "true");
    store("setup_mirror_student_on", "false");
    store("setup_autoreward_on", "true");
    StateLocalSaver::saveDataBindUser("setup_beauty_on", "false", false);
    QSignalSpy mirrorShown(m_setup, &SetupManager::signals_updateMirrorUI);
    QSignalSpy studentMirrorShown(m_setup, &SetupManager::signals_updateMirrorStudentUI);
    QSignalSpy autoRewardShown(m_setup, &SetupManager::signals_updateAutoRewardUI);

    fetchWith(R"({"data":{"mirror":"true","studentmirror":"true","beauty":"true",)"
              R"("autoreward":"false"}})");

    const HttpServer::Request request = m_bed.server().requests(kGetPath).first();
    QCOMPARE(BusinessReplies::formFields(request).mid(0, 2),
             BusinessReplies::Fields({{"teacher_id", "t7"}, {"institution_id", "12"}}));
    QCOMPARE(mirrorShown.count(), 0);
    QCOMPARE(studentMirrorShown.count(), 1);
    QCOMPARE(m_session->sent, QList<bool>{true});
    QCOMPARE(stored("setup_mirror_student_on"), QString("true"));
    QCOMPARE(autoRewardShown.count(), 1);
    QCOMPARE(stored("setup_autoreward_on"), QString("false"));
    // The machine keeps its own beauty choice.
    QCOMPARE(stored("setup_beauty_on"), QString("false"));
    QVERIFY(!m_engine->journal.join(' ').contains("_setBeauty"));
}

void tst_SetupManager::fetchWithoutConfigurationKeepsSettings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("server-error") << QByteArray(R"({"data":{}})") << 500;
    QTest::newRow("not-json") << QByteArray("<html>") << 200;
    QTest::newRow("no-data") << QByteArray(R"({"code":1})") << 200;
    QTest::newRow("data-not-object") << QByteArray(R"({"data":"mirror"})") << 200;
    // What a server answers for a teacher who never changed a setting.
    QTest::newRow("empty-data") << QByteArray(R"({"code":1,"data":{}})") << 200;
    QTest::newRow("members-not-text")
            << QByteArray(R"({"code":1,"data":{"mirror":false,"studentmirror":null,)"
                          R"("autoreward":1}})")
            << 200;
}

void tst_SetupManager::fetchWithoutConfigurationKeepsSettings()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    store("setup_mirror_on", "true");
    store("setup_mirror_student_on", "true");
    store("setup_autoreward_on", "false");
    QSignalSpy mirrorShown(m_setup, &SetupManager::signals_updateMirrorUI);

    fetchWith(body, status);

    QCOMPARE(stored("setup_mirror_on"), QString("true"));
    QCOMPARE(stored("setup_mirror_student_on"), QString("true"));
    QCOMPARE(stored("setup_autoreward_on"), QString("false"));
    QCOMPARE(mirrorShown.count(), 0);
    QCOMPARE(m_session->sent, QList<bool>());
}

void tst_SetupManager::replyBeforeUserDataIsHandledLater()
{
    const QString userId = m_user->id;
    store("setup_autoreward_on", "true");
    QVERIFY(UserStateStore::signOut());
    QSignalSpy autoRewardShown(m_setup, &SetupManager::signals_updateAutoRewardUI);
    QSignalSpy redelivered(m_context->businessService, &BusinessService::signal_getTeacherSetting);

    // An empty reply in that state is not tried again.
    m_setup->slot_getTeacherSetting(QString());
    QVERIFY(m_bed.log().contains("wait userDatainit 1s"));
    QTest::qWait(1300);
    QCOMPARE(redelivered.count(), 0);

    m_setup->slot_getTeacherSetting(R"({"data":{"autoreward":"false"}})");
    QTRY_COMPARE_WITH_TIMEOUT(redelivered.count(), 1, kReplyMs);
    QCOMPARE(autoRewardShown.count(), 0);
    QVERIFY(UserStateStore::signIn(userId));
    QTRY_COMPARE_WITH_TIMEOUT(autoRewardShown.count(), 1, kReplyMs);
    QCOMPARE(stored("setup_autoreward_on"), QString("false"));
}

void tst_SetupManager::fetchWithoutClassSendsNothing()
{
    delete m_context->currentClass;
    m_context->currentClass = nullptr;

    m_setup->GetTeacherSetting();

    QVERIFY(m_bed.log().contains("currentClass is Null, drop"));
    QTest::qWait(200);
    QCOMPARE(m_bed.server().requests(kGetPath).count(), 0);
}

void tst_SetupManager::loginDuringFetchFetchesAgainForAStudent_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("fetches");

    QTest::newRow("student") << "student" << 2;
    QTest::newRow("teacher") << "teacher" << 1;
}

void tst_SetupManager::loginDuringFetchFetchesAgainForAStudent()
{
    QFETCH(QString, role);
    QFETCH(int, fetches);
    signInAs(role);
    BusinessTestBed::answer(m_bed.server(), kGetPath, R"({"data":{}})", 200, 200);
    QSignalSpy replied(m_context->businessService, &BusinessService::signal_getTeacherSetting);

    m_setup->slot_streamConnected();
    m_setup->slot_streamConnected();

    QTRY_COMPARE_WITH_TIMEOUT(replied.count(), fetches, kReplyMs);
    QTest::qWait(500);
    QCOMPARE(m_bed.server().requests(kGetPath).count(), fetches);
}

void tst_SetupManager::studentFollowsMirrorCommandsAfterTheFirstFetch()
{
    signInAs(QStringLiteral("student"));
    Q_EMIT m_session->signal_mirrorCommand(true);
    QCOMPARE(stored("setup_mirror_student_on"), QString());

    fetchWith(R"({"data":{"studentmirror":"false"}})");
    Q_EMIT m_session->signal_mirrorCommand(true);

    QCOMPARE(stored("setup_mirror_student_on"), QString("true"));
    QCOMPARE(m_context->getParameter("videomirrormode"), QString("1"));
    QCOMPARE(m_engine->journal.last(), QString("_enableMirror:true,3"));
}

QTEST_MAIN(tst_SetupManager)
#include "tst_setupmanager.moc"
