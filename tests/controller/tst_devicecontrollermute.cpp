#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/streamcontext.h"
#include "classroomfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/userdevice.h"
#include "model/small_class_group_manager.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "userstatestore.h"
#include "view/common/toasttipmanager.h"

#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

QString muteText(const QString &api, const QString &actorId, int muted, const QString &sender)
{
    return QStringLiteral(R"({"api":"%1","actorId":"%2","muted":%3,"forAll":0,"version":"1.0",)"
                          R"("msg_sender":"%4"})")
            .arg(api, actorId, QString::number(muted), sender);
}

} // namespace

class tst_DeviceControllerMute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void muteOfAnotherUserSendsOnlyChanges();
    void muteOfSelfAnnouncesEveryTime();
    void muteAllReachesJoinedUsersAndMarksEveryone();
    void undecidedUserInSmallClass_data();
    void undecidedUserInSmallClass();
    void mutedForAllOfUnknownUserFollowsOwnFlag();
    void refusedCameraSwitch_data();
    void refusedCameraSwitch();
    void cameraMuteOfAnotherUser();
    void deviceStatusReport_data();
    void deviceStatusReport();
    void decisionsAddressedToMe_data();
    void decisionsAddressedToMe();
    void syncToStudentFollowsTheCallersMessages();
    void learnedStateIsAnnouncedNotSent();
    void engineMutesAreRelayedAndResumed();

private:
    void setUp(const QString &ownId, const QString &ownType);

    ClassRoomFixture m_room;
    std::unique_ptr<DeviceController> m_devices;
    QWidget m_mainWindow;
};

void tst_DeviceControllerMute::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    ReportManager::instance()->setBeaconSink([](const QString &) {}); // no beacon leaves
    QVERIFY(UserStateStore::start());
    ToastTipManager::instance()->init(&m_mainWindow);
}

void tst_DeviceControllerMute::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    ReportManager::instance()->setBeaconSink({});
    UserStateStore::stop();
}

void tst_DeviceControllerMute::cleanup()
{
    m_devices.reset();
    ToastTipManager::instance()->closeAllToasts();
    m_room.tearDown();
}

void tst_DeviceControllerMute::setUp(const QString &ownId, const QString &ownType)
{
    m_room.setUp(ownId, ownType);
    m_devices = std::make_unique<DeviceController>();
    m_devices->listenToStreamSession(m_room.streamSession());
}

void tst_DeviceControllerMute::muteOfAnotherUserSendsOnlyChanges()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_devices->muteAudio(true, "s1", false, false, false));
    QVERIFY(m_devices->muteAudio(true, "s1", false, false, false));

    QList<QJsonObject> sent = m_room.sent("muteAudio");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("actorId"), QJsonValue("s1"));
    QCOMPARE(sent[0].value("version"), QJsonValue("1.0"));
    QCOMPARE(sent[0].value("muted"), QJsonValue(1));
    QCOMPARE(sent[0].value("forAll"), QJsonValue(0));
    QCOMPARE(sent[0].value("msg_sender"), QJsonValue(ClassRoomFixture::kTeacherId));
    QVERIFY(sent[0].contains("msg_index"));
    QVERIFY(m_devices->isAudioMuted("s1"));
    QCOMPARE(m_devices->userDevices().value("s1")->audioStatus, int(StreamDeviceStatus_Muted));

    // The first decision about a user always goes out, an unmute too.
    m_devices->muteAudio(false, "s2", false, false, false);
    m_devices->muteAudio(false, "s1", false, false, false);
    sent = m_room.sent("muteAudio");
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[1].value("actorId"), QJsonValue("s2"));
    QCOMPARE(sent[1].value("muted"), QJsonValue(0));
    QCOMPARE(sent[2].value("muted"), QJsonValue(0));
    QCOMPARE(m_devices->userDevices().value("s1")->audioStatus, int(StreamDeviceStatus_Normal));
}

void tst_DeviceControllerMute::muteOfSelfAnnouncesEveryTime()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QSignalSpy muted(m_devices.get(), &DeviceController::signal_audioMuted);
    m_devices->muteAudio(true, "", false, false, false);
    m_devices->muteAudio(true, ClassRoomFixture::kTeacherId, false, false, false);
    QCOMPARE(muted.count(), 2);
    QCOMPARE(muted.at(1).at(0).toBool(), true);
    QVERIFY(m_devices->isAudioMuted(""));
    QVERIFY(m_room.sent("muteAudio").isEmpty());
    QVERIFY(m_devices->userDevices().isEmpty());
}

void tst_DeviceControllerMute::muteAllReachesJoinedUsersAndMarksEveryone()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    m_room.addStudent("s1", true);
    m_room.addStudent("s2", true);
    m_room.addStudent("away", false);
    m_devices->updateAudioMuteState("away", false); // a record of a user not in the room

    m_devices->muteAllUsers(true);
    QList<QJsonObject> sent = m_room.sent("muteAudio");
    QCOMPARE(sent.size(), 2);
    QStringList targets;
    for (const QJsonObject &message : sent) {
        targets.append(message.value("actorId").toString());
        QCOMPARE(message.value("muted"), QJsonValue(1));
        QCOMPARE(message.value("forAll"), QJsonValue(1));
    }
    targets.sort();
    QCOMPARE(targets, QStringList({"s1", "s2"}));
    QVERIFY(m_devices->isAudioMuted("away"));
    QVERIFY(m_devices->isAudioMutedForAll("away"));
    QVERIFY(m_devices->isAudioMuted("later")); // first seen after the mute-all
    QVERIFY(!m_devices->isAudioMuted(""));

    m_room.clearSent();
    m_devices->muteAllUsers(false);
    sent = m_room.sent("muteAudio");
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].value("muted"), QJsonValue(0));
    QVERIFY(!m_devices->isAudioMuted("away"));
    QVERIFY(!m_devices->isAudioMuted("later"));
}

void tst_DeviceControllerMute::undecidedUserInSmallClass_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("muted");
    QTest::newRow("super-small-class") << int(AppModeSmallClass) << "super" << true;
    QTest::newRow("other-small-class") << int(AppModeSmallClass) << "normal" << false;
    QTest::newRow("super-in-1-to-n") << int(AppMode1vsN) << "super" << false;
}

void tst_DeviceControllerMute::undecidedUserInSmallClass()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, muted);
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    m_room.context()->appMode = appMode;
    m_room.context()->setParameter("smallClassMode", smallClassMode);
    QCOMPARE(m_devices->isAudioMuted("s1"), muted);
    // A decision outweighs the class kind.
    m_devices->muteAudio(false, "s1", false, false, false);
    QVERIFY(!m_devices->isAudioMuted("s1"));
}

void tst_DeviceControllerMute::mutedForAllOfUnknownUserFollowsOwnFlag()
{
    setUp("S", "student");
    m_devices->muteAudio(true, "", false, true, false);
    QVERIFY(m_devices->isAudioMutedForAll("nobody"));
    m_devices->muteAudio(true, "", false, false, false);
    QVERIFY(!m_devices->isAudioMutedForAll("nobody"));
}

void tst_DeviceControllerMute::refusedCameraSwitch_data()
{
    QTest::addColumn<int>("videoStatus");
    QTest::addColumn<bool>("muting");
    QTest::addColumn<bool>("showTip");
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::newRow("no-permission-open") << 5 << false << true << "studentvideodeny";
    QTest::newRow("no-permission-close") << 5 << true << true << "studentvideodenyclose";
    QTest::newRow("no-permission-silent") << 5 << false << false << "";
    QTest::newRow("background-open") << 6 << false << true << "studentvideobackground";
    QTest::newRow("background-close") << 6 << true << true << "studentvideobackgroundclose";
}

void tst_DeviceControllerMute::refusedCameraSwitch()
{
    QFETCH(int, videoStatus);
    QFETCH(bool, muting);
    QFETCH(bool, showTip);
    QFETCH(QString, toast);
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    m_room.receive(QStringLiteral(R"({"api":"updateStreamDeviceStatus","actorId":"s1",)"
                                  R"("streamType":1,"status":%1})")
                           .arg(videoStatus));

    QVERIFY(!m_devices->muteVideo(muting, "s1", showTip));
    QVERIFY(m_room.sent("muteVideo").isEmpty());
    QCOMPARE(m_devices->userDevices().value("s1")->videoStatus, videoStatus);
    const QList<int> shown = ToastTipManager::instance()->shownToastIds();
    QCOMPARE(shown.size(), toast.isEmpty() ? 0 : 1);
    if (!toast.isEmpty())
        QVERIFY(ToastTipManager::instance()->isToastHasDisplay(toast));
}

void tst_DeviceControllerMute::cameraMuteOfAnotherUser()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_devices->muteVideo(true, "s1", true));
    QVERIFY(m_devices->muteVideo(true, "s1", true));
    const QList<QJsonObject> sent = m_room.sent("muteVideo");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].value("actorId"), QJsonValue("s1"));
    QCOMPARE(sent[0].value("muted"), QJsonValue(1));
    const UserDevice *device = m_devices->userDevices().value("s1");
    QVERIFY(device->videoMuted);
    QVERIFY(!device->videoMuteUnsettled);
    QCOMPARE(device->videoStatus, int(StreamDeviceStatus_Muted));
    QVERIFY(m_devices->isVideoMuted("s1"));
}

void tst_DeviceControllerMute::deviceStatusReport_data()
{
    QTest::addColumn<QString>("type"); // as sent: a number or decimal text
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("audioMuted");
    QTest::addColumn<int>("audioStatus");
    QTest::addColumn<int>("videoStatus");
    QTest::newRow("both-bits-microphone-only") << "3"
                                               << "2" << true << 2 << 1;
    QTest::newRow("microphone-as-text") << "\"2\""
                                        << "\"2\"" << true << 2 << 1;
    QTest::newRow("camera-muted") << "1"
                                  << "2" << false << 1 << 2;
    QTest::newRow("microphone-no-device") << "2"
                                          << "3" << false << 3 << 1;
}

void tst_DeviceControllerMute::deviceStatusReport()
{
    QFETCH(QString, type);
    QFETCH(QString, status);
    QFETCH(bool, audioMuted);
    QFETCH(int, audioStatus);
    QFETCH(int, videoStatus);
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QSignalSpy statuses(m_devices.get(), &DeviceController::signal_streamDeviceStatusUpdated);
    QSignalSpy groups(SmallClassGroupManager::instance(),
                      &SmallClassGroupManager::signal_studentDeviceStatusChanged);

    m_room.receive(QStringLiteral(R"({"api":"updateStreamDeviceStatus","actorId":"s1",)"
                                  R"("streamType":%1,"status":%2})")
                           .arg(type, status));

    const UserDevice *device = m_devices->userDevices().value("s1");
    QVERIFY(device);
    QCOMPARE(device->audioStatus, audioStatus);
    QCOMPARE(device->videoStatus, videoStatus);
    QCOMPARE(device->audioMuted, audioMuted);
    QCOMPARE(m_devices->isAudioMuted("s1"), audioMuted);
    QCOMPARE(statuses.count(), 1);
    QCOMPARE(statuses.at(0).at(0).toString(), QString("s1"));
    QCOMPARE(statuses.at(0).at(2).value<StreamDeviceStatus>(),
             StreamDeviceStatus(status.remove('"').toInt()));
    QCOMPARE(groups.count(), 1);
    QCOMPARE(groups.at(0).at(0).toString(), QString("s1"));
}

void tst_DeviceControllerMute::decisionsAddressedToMe_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("obeyed");
    QTest::newRow("teacher") << ClassRoomFixture::kTeacherId << true;
    QTest::newRow("assistant") << "A" << true;
    QTest::newRow("another-student") << "S2" << false;
    QTest::newRow("unknown-sender") << "X" << false;
    QTest::newRow("no-sender") << "" << true; // the short state answer names nobody
}

void tst_DeviceControllerMute::decisionsAddressedToMe()
{
    QFETCH(QString, sender);
    QFETCH(bool, obeyed);
    setUp("S", "student");
    m_room.addUser("A", "assistant");
    m_room.addStudent("S2", true);
    QSignalSpy audio(m_devices.get(), &DeviceController::signal_audioMuted);
    QSignalSpy video(m_devices.get(), &DeviceController::signal_videoMuted);
    ReportRecorder reports;

    m_room.receive(muteText("muteAudio", "S", 1, sender));
    m_room.receive(muteText("muteVideo", "S", 1, sender));
    m_room.receive(muteText("muteAudio", "S2", 1, ClassRoomFixture::kTeacherId)); // not mine

    QCOMPARE(m_devices->isAudioMuted(""), obeyed);
    QCOMPARE(m_devices->isVideoMuted(""), obeyed);
    QCOMPARE(audio.count(), obeyed ? 1 : 0);
    QCOMPARE(video.count(), obeyed ? 1 : 0);
    // Obeying changes the own state only: nothing goes back. A student's
    // client reports the switch of its microphone.
    QVERIFY(m_room.sent("muteAudio").isEmpty());
    const QList<QVariantList> reported = reports.arguments("ReportKeyInfoWithParas");
    QCOMPARE(reported.size(), obeyed ? 1 : 0);
    if (obeyed) {
        const QVariantList &report = reported.first();
        QCOMPARE(report.mid(0, 3), QVariantList({"common", "4", "toggle_mic_student"}));
        const auto params = report.at(3).value<QMap<QString, QString>>();
        QCOMPARE(params.value("studentid"), QString("S"));
        QCOMPARE(params.value("btnname"), QString("off"));
        QCOMPARE(report.mid(4), QVariantList({0, "toggleMic-close-student:S", ""}));
    }
}

void tst_DeviceControllerMute::syncToStudentFollowsTheCallersMessages()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    m_devices->updateAudioMuteState("s1", true); // known muted, nothing sent
    m_devices->syncMuteAudioStateToStudent("s1");
    QVERIFY(m_room.sent("muteAudio").isEmpty());
    QTRY_COMPARE(m_room.sent("muteAudio").size(), 1);
    QCOMPARE(m_room.sent("muteAudio")[0].value("muted"), QJsonValue(1));

    // Values of the moment of the request; sent even when nothing changed.
    m_devices->syncMuteAudioStateToStudent("s1");
    m_devices->muteAudio(false, "s1", false, false, false);
    QTRY_COMPARE(m_room.sent("muteAudio").size(), 3);
    QCOMPARE(m_room.sent("muteAudio")[2].value("muted"), QJsonValue(1));
}

void tst_DeviceControllerMute::learnedStateIsAnnouncedNotSent()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QSignalSpy statuses(m_devices.get(), &DeviceController::signal_streamDeviceStatusUpdated);
    QSignalSpy ownMute(m_devices.get(), &DeviceController::signal_audioMuted);

    m_devices->updateAudioMuteState("s1", true);
    m_devices->updateAudioMuteState("s1", true);
    m_devices->updateAudioMuteState(ClassRoomFixture::kTeacherId, true);

    QVERIFY(m_room.sent("muteAudio").isEmpty());
    QCOMPARE(ownMute.count(), 0);
    QCOMPARE(statuses.count(), 2);
    QCOMPARE(statuses.at(0).at(0).toString(), QString("s1"));
    QCOMPARE(statuses.at(0).at(1).value<StreamType>(), StreamType_Audio);
    QCOMPARE(statuses.at(0).at(2).value<StreamDeviceStatus>(), StreamDeviceStatus_Muted);
    QCOMPARE(statuses.at(1).at(0).toString(), ClassRoomFixture::kTeacherId);
    QVERIFY(m_devices->isAudioMuted(""));
    QVERIFY(!m_devices->isAudioMutedForAll("s1"));
}

void tst_DeviceControllerMute::engineMutesAreRelayedAndResumed()
{
    setUp(ClassRoomFixture::kTeacherId, "teacher");
    QSignalSpy microphone(m_devices.get(), &DeviceController::signal_microphoneMuteChanged);
    QSignalSpy speaker(m_devices.get(), &DeviceController::signal_speakerMuteChanged);
    QSignalSpy application(m_devices.get(), &DeviceController::signal_appAudioMuteChanged);
    StreamContextSignal *engineSignals = StreamContext::signalObject();
    emit engineSignals->signal_microphoneMuteChanged(true);
    emit engineSignals->signal_speakerMuteChanged(false);
    emit engineSignals->signal_applicationMuteChanged(true);
    QCOMPARE(microphone.count(), 1);
    QCOMPARE(microphone.at(0).at(0).toBool(), true);
    QCOMPARE(speaker.count(), 1);
    QCOMPARE(application.count(), 1);

    m_devices->resumeMutedDevices(); // without an engine: nothing to reach, no harm

    TestEngine engine;
    StreamContext::streamContext = &engine;
    m_devices->resumeMutedDevices();
    StreamContext::streamContext = nullptr;
    QVERIFY2(engine.journal.contains("_setMicrophoneMute:false"),
             qPrintable(engine.journal.join(',')));
}

QTEST_MAIN(tst_DeviceControllerMute)
#include "tst_devicecontrollermute.moc"
