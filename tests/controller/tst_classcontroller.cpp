#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/assistantclasscontroller.h"
#include "controller/commandcontroller.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "testenvironment.h"
#include "userstatestore.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<ClassController> controllerOf(const QString &role)
{
    if (role == QLatin1String("assistant"))
        return std::make_unique<AssistantClassController>();
    return std::make_unique<StudentClassController>();
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

class tst_ClassController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void settings_data();
    void settings();
    void identifierAndStreamIds_data();
    void identifierAndStreamIds();
    void h5MixStreamId_data();
    void h5MixStreamId();
    void publishUrls();
    void publishRules_data();
    void publishRules();
    void scribbleRules_data();
    void scribbleRules();
    void recordRules_data();
    void recordRules();
    void userStoreSettings_data();
    void userStoreSettings();
    void resetKeepsAutoReward();
    void ownsItsDeviceAndCommandControllers();
    void boundClassGoesWithTheContextsRecord();
    void commandSwitchSignalsChangesOnly();

private:
    void setUser(const QString &type);
    void setClass(int institutionId, int lessonType, bool needLianMai);
    void setParameters(const QStringList &settings);

    std::unique_ptr<ClientContext> m_context;
};

void tst_ClassController::initTestCase()
{
    // Drawing is on in every class kind; the role rules decide the rest.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"default":{"control":{"scribble":"enabled"}}})");
    // The user's own settings live in the class-state store.
    QVERIFY(UserStateStore::start());
}

void tst_ClassController::cleanupTestCase()
{
    UserStateStore::stop();
}

void tst_ClassController::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appId = QStringLiteral("A");
    setUser(QStringLiteral("student"));
    setClass(0, 0, false);
}

void tst_ClassController::cleanup()
{
    StreamContext::streamContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_ClassController::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"U","type":"%1"})").arg(type));
    QVERIFY(m_context->currentUser);
}

void tst_ClassController::setClass(int institutionId, int lessonType, bool needLianMai)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->institutionId = institutionId;
    m_context->currentClass->lessonType = lessonType;
    m_context->currentClass->needLianMai = needLianMai;
}

// Each entry is "key=value".
void tst_ClassController::setParameters(const QStringList &settings)
{
    for (const QString &setting : settings) {
        const int split = setting.indexOf(QLatin1Char('='));
        m_context->setParameter(setting.left(split), setting.mid(split + 1));
    }
}

void tst_ClassController::settings_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("expected");

    auto row =
            [](const char *name, QStringList settings, const char *reading, const char *expected) {
                QTest::newRow(name) << settings << QString(reading) << QString(expected);
            };
    row("seat-640*360", {"seatResolution=640*360"}, "seatResolution", "640x360");
    row("seat-x-separator", {"seatResolution=640x360"}, "seatResolution", "320x240");
    row("seat-three-parts", {"seatResolution=640*360*1"}, "seatResolution", "320x240");
    row("seat-zero-width", {"seatResolution=0*360"}, "seatResolution", "320x240");
    row("seat-empty-part", {"seatResolution=640*"}, "seatResolution", "320x240");
    row("seat-unset", {}, "seatResolution", "320x240");
    row("on-stage-0*360", {"previewResolution=0*360"}, "onStageResolution", "0x360");
    row("on-stage-one-part", {"previewResolution=640"}, "onStageResolution", "320x240");
    row("capture-bitrate-10", {"captureBitrate=10"}, "captureBitrate", "16000");
    row("capture-bitrate-negative", {"captureBitrate=-5"}, "captureBitrate", "320000");
    row("capture-bitrate-text", {"captureBitrate=abc"}, "captureBitrate", "320000");
    row("capture-bitrate-high", {"captureBitrate=9000000"}, "captureBitrate", "2000000");
    row("capture-fps-zero", {"captureFps=0"}, "captureFps", "25");
    row("capture-fps-high", {"captureFps=90"}, "captureFps", "60");
    row("record-bitrate-text", {"RecordVideoBitrate=abc"}, "recordBitrate", "160");
    row("record-bitrate-unset", {}, "recordBitrate", "400");
    row("record-bitrate-high", {"RecordVideoBitrate=5000"}, "recordBitrate", "2000");
    row("record-fps-unset", {}, "recordFps", "15");
    row("record-fps-high", {"RecordFPS=60"}, "recordFps", "30");
    row("seat-bitrate-unset", {}, "seatBitrate", "100000");
    row("seat-bitrate-low", {"seatCaptureBitrate=100"}, "seatBitrate", "16000");
    row("seat-fps-high", {"seatFps=61"}, "seatFps", "60");
    row("screen-height-negative", {"screenMaxEncodedResolution=-1"}, "screenResolution", "640x360");
    row("screen-height-high", {"screenMaxEncodedResolution=2000"}, "screenResolution", "1920x1080");
    row("screen-height-1000", {"screenMaxEncodedResolution=1000"}, "screenResolution", "1777x1000");
    row("screen-height-zero", {"screenMaxEncodedResolution=0"}, "screenResolution", "1280x720");
    row("screen-height-unset", {}, "screenResolution", "1280x720");
    row("screen-bitrate-low", {"screenShareBitrate=100"}, "screenBitrate", "200000");
    row("screen-bitrate-from-capture", {"captureBitrate=300000"}, "screenBitrate", "300000");
    row("screen-bitrate-own-first",
        {"screenShareBitrate=900000", "captureBitrate=300000"},
        "screenBitrate",
        "900000");
    row("screen-bitrate-unset", {}, "screenBitrate", "800000");
    row("screen-fps-from-capture", {"captureFps=50"}, "screenFps", "30");
    row("screen-fps-unset", {}, "screenFps", "15");
    row("on-stage-bitrate-from-seat", {"seatCaptureBitrate=50000"}, "onStageBitrate", "50000");
    row("on-stage-bitrate-unbounded", {"previewCaptureBitrate=5"}, "onStageBitrate", "5");
    row("on-stage-fps-from-seat", {"seatFps=12"}, "onStageFps", "12");
    row("max-auth-text", {"maxAuthNumber=six"}, "maxAuthorizeNum", "8");
    row("max-auth-zero", {"maxAuthNumber=0"}, "maxAuthorizeNum", "0");
    row("max-auth-unset", {}, "maxAuthorizeNum", "8");
    row("max-auth-set", {"maxAuthNumber=12"}, "maxAuthorizeNum", "12");
}

void tst_ClassController::settings()
{
    using Reading = std::function<QString(ClassController &)>;
    auto number = [](int value) {
        return QString::number(value);
    };
    const QHash<QString, Reading> readings = {
            {"seatResolution",
             [](ClassController &c) {
                 return sizeText(c.getPreviewResolution());
             }},
            {"onStageResolution",
             [](ClassController &c) {
                 return sizeText(c.getOnStageResolution());
             }},
            {"screenResolution",
             [](ClassController &c) {
                 return sizeText(c.getScreenShareCaptureMaxResolution());
             }},
            {"captureBitrate",
             [=](ClassController &c) {
                 return number(c.getPrimaryCaptureBitrate());
             }},
            {"captureFps",
             [=](ClassController &c) {
                 return number(c.getPrimaryCaptureFps());
             }},
            {"recordBitrate",
             [=](ClassController &c) {
                 return number(c.getRecordBitrate());
             }},
            {"recordFps",
             [=](ClassController &c) {
                 return number(c.getRecordFps());
             }},
            {"seatBitrate",
             [=](ClassController &c) {
                 return number(c.getPreviewCaptureBitrate());
             }},
            {"seatFps",
             [=](ClassController &c) {
                 return number(c.getPreviewCaptureFps());
             }},
            {"screenBitrate",
             [=](ClassController &c) {
                 return number(c.getScreenShareCaptureBitrate());
             }},
            {"screenFps",
             [=](ClassController &c) {
                 return number(c.getScreenShareCaptureFps());
             }},
            {"onStageBitrate",
             [=](ClassController &c) {
                 return number(c.getOnStageCaptureBitrate());
             }},
            {"onStageFps",
             [=](ClassController &c) {
                 return number(c.getOnStageCaptureFps());
             }},
            {"maxAuthorizeNum",
             [=](ClassController &c) {
                 return number(c.getMaxAuthorizeNum());
             }},
    };
    QFETCH(QStringList, settings);
    QFETCH(QString, reading);
    setParameters(settings);
    StudentClassController controller;

    QVERIFY(readings.contains(reading));
    QTEST(readings.value(reading)(controller), "expected");
}

void tst_ClassController::identifierAndStreamIds_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QString>("identifier");

    QTest::newRow("no-institution") << 0 << 0 << "A_C_U";
    QTest::newRow("institution") << 5 << 0 << "A_C_5_U";
    QTest::newRow("institution-experience-lesson") << 5 << 2 << "A_C_U";
}

void tst_ClassController::identifierAndStreamIds()
{
    QFETCH(int, institutionId);
    QFETCH(int, lessonType);
    QFETCH(QString, identifier);
    setClass(institutionId, lessonType, false);
    StudentClassController controller;

    QCOMPARE(controller.getIdentifier(), identifier);
    QCOMPARE(controller.getLargeClassMixStreamId(), identifier + "_7");
    QCOMPARE(controller.getLargeClassScreenStreamId(), identifier + "_4");
    QCOMPARE(controller.getLargeClassCameraStreamId(), identifier + "_1");
}

void tst_ClassController::h5MixStreamId_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("expected");

    const QString h5 = QStringLiteral("A_C_U_5");
    QTest::newRow("enabled") << 2 << QStringList{"largeClassH5MixStream=enabled"} << h5;
    QTest::newRow("unset") << 2 << QStringList{} << "";
    QTest::newRow("case-sensitive") << 2 << QStringList{"largeClassH5MixStream=Enabled"} << "";
    QTest::newRow("large-class-backup-mix")
            << 3 << QStringList{"largeClassH5MixStream=enabled", "backupMixStream=true"} << "";
    QTest::newRow("large-class-backup-mix-other-text")
            << 3
            << QStringList{"largeClassH5MixStream=enabled",
                           "backupMixStream=true",
                           "largeClassMixStream=enabled"}
            << "";
    QTest::newRow("large-class-backup-mix-disabled") << 3
                                                     << QStringList{"largeClassH5MixStream=enabled",
                                                                    "backupMixStream=true",
                                                                    "largeClassMixStream=disabled"}
                                                     << h5;
    QTest::newRow("large-class-no-backup-mix")
            << 3 << QStringList{"largeClassH5MixStream=enabled"} << h5;
    QTest::newRow("backup-mix-outside-large-class")
            << 2 << QStringList{"largeClassH5MixStream=enabled", "backupMixStream=true"} << h5;
}

void tst_ClassController::h5MixStreamId()
{
    QFETCH(int, appMode);
    QFETCH(QStringList, settings);
    m_context->appMode = appMode;
    setParameters(settings);

    QTEST(StudentClassController().getLargeClassH5MixStreamId(), "expected");
}

void tst_ClassController::publishUrls()
{
    StudentClassController controller;
    QCOMPARE(controller.getCameraPublishUrl(), QString());
    QCOMPARE(controller.getScreenPublishUrl(), QString());

    TestEngine engine;
    StreamContext::streamContext = &engine;
    // Camera and screen carry the sound, unless a large class publishes to its
    // backup mix.
    QCOMPARE(controller.getCameraPublishUrl(), QString("A_C_U/3"));
    QCOMPARE(controller.getScreenPublishUrl(), QString("A_C_U/6"));
    m_context->setParameter("backupMixStream", "true");
    QCOMPARE(controller.getCameraPublishUrl(), QString("A_C_U/3"));
    m_context->appMode = AppModeLargeClass;
    QCOMPARE(controller.getCameraPublishUrl(), QString("A_C_U/1"));
    QCOMPARE(controller.getScreenPublishUrl(), QString("A_C_U/4"));
}

void tst_ClassController::publishRules_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("needLianMai");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("publishVideo");
    QTest::addColumn<bool>("onAuthorized");

    QTest::newRow("student-1v1") << "student"
                                 << "student" << 1 << false << "" << true << false;
    QTest::newRow("student-1vN") << "student"
                                 << "student" << 2 << false << "" << true << false;
    QTest::newRow("student-small") << "student"
                                   << "student" << 4 << false << "" << true << false;
    QTest::newRow("student-IBL") << "student"
                                 << "student" << 1000 << false << "" << false << false;
    QTest::newRow("student-large-no-co-host") << "student"
                                              << "student" << 3 << false << "" << false << false;
    QTest::newRow("student-large-co-host") << "student"
                                           << "student" << 3 << true << "" << true << true;
    QTest::newRow("student-large-co-host-backup-mix")
            << "student"
            << "student" << 3 << true << "true" << true << true;
    QTest::newRow("non-student-large-co-host-backup-mix")
            << "student"
            << "assistant" << 3 << true << "true" << false << false;
    QTest::newRow("student-large-backup-mix-other-text")
            << "student"
            << "assistant" << 3 << true << "TRUE" << true << true;
    QTest::newRow("assistant-1v1") << "assistant"
                                   << "assistant" << 1 << false << "" << true << false;
    QTest::newRow("assistant-1vN") << "assistant"
                                   << "assistant" << 2 << false << "" << false << false;
    QTest::newRow("assistant-small") << "assistant"
                                     << "assistant" << 4 << false << "" << false << false;
}

void tst_ClassController::publishRules()
{
    QFETCH(QString, role);
    QFETCH(QString, userType);
    QFETCH(int, appMode);
    QFETCH(bool, needLianMai);
    QFETCH(QString, backupMixStream);
    setUser(userType);
    setClass(0, 0, needLianMai);
    m_context->appMode = appMode;
    m_context->setParameter("backupMixStream", backupMixStream);
    const std::unique_ptr<ClassController> controller = controllerOf(role);

    QVERIFY(!controller->needPublishScreen());
    QTEST(controller->needPublishVideo(), "publishVideo");
    QTEST(controller->publishVideoOnAuthorized(), "onAuthorized");
}

void tst_ClassController::scribbleRules_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("documentByVideo");
    QTest::addColumn<bool>("needScribble");
    QTest::addColumn<bool>("canScribble");

    QTest::newRow("student-1vN") << "student" << 2 << ""
                                 << "" << true << true;
    QTest::newRow("student-large") << "student" << 3 << ""
                                   << "" << false << false;
    QTest::newRow("student-document-by-video") << "student" << 2 << ""
                                               << "true" << false << false;
    QTest::newRow("student-small") << "student" << 4 << "smallClass"
                                   << "" << true << true;
    QTest::newRow("student-large-group") << "student" << 4 << "largeGroupClass"
                                         << "" << true << false;
    QTest::newRow("assistant-1vN") << "assistant" << 2 << ""
                                   << "" << true << false;
}

void tst_ClassController::scribbleRules()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, documentByVideo);
    m_context->appMode = appMode;
    m_context->smallClassMode = smallClassMode;
    m_context->setParameter("publishDocumentByVideo", documentByVideo);
    const std::unique_ptr<ClassController> controller = controllerOf(role);

    QTEST(controller->needScribble(), "needScribble");
    QTEST(controller->canScribble(), "canScribble");
}

void tst_ClassController::recordRules_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("recordState");
    QTest::addColumn<int>("recordMode");

    QTest::newRow("none") << "student"
                          << "student" << QStringList{} << 0 << 0;
    QTest::newRow("server") << "student"
                            << "student" << QStringList{"enableServerRecord=true"} << 1 << 0;
    QTest::newRow("server-before-client")
            << "student"
            << "student" << QStringList{"enableServerRecord=true", "enableClientRecord=true"} << 1
            << 0;
    QTest::newRow("client") << "student"
                            << "student" << QStringList{"enableClientRecord=true"} << 2 << 0;
    QTest::newRow("student-record")
            << "student"
            << "student" << QStringList{"enableStudentRecord=true"} << 2 << 1;
    QTest::newRow("student-record-other-text")
            << "student"
            << "student" << QStringList{"enableStudentRecord=True"} << 0 << 0;
    QTest::newRow("teacher-user-no-student-record")
            << "student"
            << "teacher" << QStringList{"enableStudentRecord=true"} << 0 << 1;
    QTest::newRow("assistant-never-records")
            << "assistant"
            << "assistant" << QStringList{"enableStudentRecord=true"} << 2 << 0;
}

void tst_ClassController::recordRules()
{
    QFETCH(QString, role);
    QFETCH(QString, userType);
    QFETCH(QStringList, settings);
    setUser(userType);
    setParameters(settings);
    const std::unique_ptr<ClassController> controller = controllerOf(role);

    QTEST(controller->getRecordState(), "recordState");
    QTEST(int(controller->getRecordMode()), "recordMode");
}

void tst_ClassController::userStoreSettings_data()
{
    // The store outlives the rows: each row has cameras of its own.
    QTest::addColumn<QString>("currentCamera");
    QTest::addColumn<QString>("rotatedCamera");
    QTest::addColumn<QString>("rotation");
    QTest::addColumn<QString>("beauty");
    QTest::addColumn<int>("expectedRotation");
    QTest::addColumn<bool>("expectedBeauty");

    QTest::newRow("current-camera") << "cam-1"
                                    << "cam-1"
                                    << "90"
                                    << "true" << 90 << true;
    QTest::newRow("other-camera") << "cam-2"
                                  << "cam-3"
                                  << "90"
                                  << "false" << 0 << false;
    QTest::newRow("not-a-number") << "cam-4"
                                  << "cam-4"
                                  << "right"
                                  << "yes" << 0 << false;
}

void tst_ClassController::userStoreSettings()
{
    QFETCH(QString, currentCamera);
    QFETCH(QString, rotatedCamera);
    QFETCH(QString, rotation);
    QFETCH(QString, beauty);
    m_context->localData.insert("lastCameraId", currentCamera);
    QVERIFY(UserStateStore::signIn("U"));
    StateLocalSaver::saveDataBindUser("setup_camera_rotation_" + rotatedCamera, rotation, true);
    StateLocalSaver::saveDataBindUser("setup_beauty_on", beauty, true);
    StudentClassController controller;

    QTEST(controller.getVideorRotation(), "expectedRotation");
    QTEST(controller.getBeauty(), "expectedBeauty");

    QVERIFY(UserStateStore::signOut());
}

void tst_ClassController::resetKeepsAutoReward()
{
    StudentClassController controller;
    QVERIFY(controller.isShareComputerSound());
    controller.setRoomState(ClassController::RoomJoined);
    controller.setScreenSharing(true);
    controller.setTeacherJoined(true);
    controller.setLianMai(true);
    controller.setStreamTalkEnabled(true);
    controller.setChangingStreamSdk(true);
    controller.setGatherMode(true);
    controller.setAutoReward(true);
    controller.setLargeClassPlayUrl("rtmp://play");
    QCOMPARE(controller.getLargeClassPlayUrl(), QString("rtmp://play"));

    controller.reset();

    QCOMPARE(controller.getRoomState(), int(ClassController::RoomNone));
    QVERIFY(!controller.isScreenSharing());
    QVERIFY(!controller.isShareComputerSound());
    QVERIFY(!controller.getTeacherJoined());
    QVERIFY(!controller.isLianMai());
    QVERIFY(!controller.isStreamTalkEnabled());
    QVERIFY(!controller.isChangingStreamSdk());
    QVERIFY(!controller.isGatherMode());
    QVERIFY(controller.isAutoReward());
    QCOMPARE(controller.getLargeClassPlayUrl(), QString());
}

void tst_ClassController::ownsItsDeviceAndCommandControllers()
{
    m_context->localData.insert("lastCameraId", "cam-2");
    auto controller = std::make_unique<AssistantClassController>();
    const QPointer<DeviceController> devices = controller->getDeviceController();
    const QPointer<CommandController> commands = controller->getCommandController();
    QVERIFY(devices && commands);
    QCOMPARE(devices->currentCameraId(), QString("cam-2"));

    controller.reset();
    QVERIFY(!devices);
    QVERIFY(!commands);
}

void tst_ClassController::boundClassGoesWithTheContextsRecord()
{
    StudentClassController controller;
    controller.bindClassEntry(m_context->currentClass);
    QCOMPARE(controller.getClassEntry(), m_context->currentClass);

    setClass(0, 0, false); // the context deletes the record it replaces
    QCOMPARE(controller.getClassEntry(), nullptr);
}

void tst_ClassController::commandSwitchSignalsChangesOnly()
{
    CommandController commands;
    QSignalSpy changes(&commands, &CommandController::signal_enabledChanged);

    commands.enable(false);
    commands.enable(true);
    commands.enable(true);
    commands.enable(false);

    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes[0][0].toBool(), true);
    QCOMPARE(changes[1][0].toBool(), false);
    QVERIFY(!commands.isEnabled());
}

QTEST_GUILESS_MAIN(tst_ClassController)
#include "tst_classcontroller.moc"
