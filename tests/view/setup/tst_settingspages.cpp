#include "settingsfixture.h"

#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "model/statelocalsaver.h"
#include "setup/setupmanager.h"
#include "view/device/volumeindication.h"
#include "view/setup/audiotestview.h"
#include "view/setup/microphonetestview.h"
#include "view/setup/qsetupcombobox.h"
#include "view/setup/speakertestview.h"
#include "view/setup/videohelp.h"
#include "view/setup/videotestview.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWidgetAction>
#include <QtTest>

namespace {

const QString kSetPath = QStringLiteral("/client/set/teacher/config");
const int kReplyMs = 10000;

QRadioButton *switchNamed(QWidget *page, const QString &text)
{
    for (QRadioButton *toggle : page->findChildren<QRadioButton *>())
        if (toggle->text() == text)
            return toggle;
    return nullptr;
}

// Picks the entry of that text in a page's device list, as a click would.
void pick(QDeviceTestBase *page, const QString &name)
{
    for (QAction *action : page->deviceList()->menu()->actions()) {
        auto *entry = qobject_cast<QPushButton *>(
                qobject_cast<QWidgetAction *>(action)->defaultWidget());
        if (entry->text() == name) {
            entry->click();
            return;
        }
    }
    QFAIL(qPrintable("no entry " + name));
}

} // namespace

// The camera, speaker and microphone pages of the settings dialog against
// the test engine, the real settings store and a business server on the
// loopback.
class tst_SettingsPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void cameraPageControls_data();
    void cameraPageControls();
    void beautyOnlyWithTheTrtcEngine_data();
    void beautyOnlyWithTheTrtcEngine();
    void beautyTipNamesTheLine_data();
    void beautyTipNamesTheLine();
    void mirrorWaitsForTheServer_data();
    void mirrorWaitsForTheServer();
    void previewShowsPictureOrReason_data();
    void previewShowsPictureOrReason();
    void deviceEventsKeepThePickedDevices();

    void sliderFollowsTheSystemVolume();
    void reportedMutesAreUndone();
    void playButtonOnlyWhenTheEngineCanPlay_data();
    void playButtonOnlyWhenTheEngineCanPlay();
    void testSoundFollowsThePickedSpeaker();
    void microphoneLevelAndReason_data();
    void microphoneLevelAndReason();

private:
    SettingsFixture m_fixture;
};

void tst_SettingsPages::initTestCase()
{
    QVERIFY(m_fixture.start());
    SpeakerTestView::setVolumeSyncIntervalMs(20);
    MicrophoneTestView::setVolumeIntervalMs(20);
}

void tst_SettingsPages::cleanup()
{
    m_fixture.clear();
}

void tst_SettingsPages::cleanupTestCase()
{
    m_fixture.stop();
}

void tst_SettingsPages::cameraPageControls_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("rotation");

    const QStringList teacher{"Beauty", "Mirror Screen", "Student Mirror Screen"};
    QTest::newRow("student") << "student" << 2 << "trtc" << QStringList() << true;
    QTest::newRow("teacher 1-to-N") << "teacher" << 2 << "trtc" << teacher << true;
    QTest::newRow("teacher large class")
            << "teacher" << 3 << "zego"
            << QStringList{"Mirror Screen", "Student Mirror Screen", "Adaptive window size"}
            << true;
    QTest::newRow("engine qx") << "teacher" << 1 << "qx" << teacher << false;
}

void tst_SettingsPages::cameraPageControls()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, engine);
    QFETCH(QStringList, switches);
    QFETCH(bool, rotation);
    m_fixture.reset(role, appMode, engine);
    VideoTestView page;

    QStringList texts;
    for (QRadioButton *toggle : page.findChildren<QRadioButton *>())
        texts << toggle->text();
    QCOMPARE(texts, switches);
    QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("VideoRotationBtn")) != nullptr,
             rotation);
    // A page without switches ignores the store's answers.
    emit SetupManager::instance()->signals_updateMirrorUI(true);
    emit SetupManager::instance()->signals_updateMirrorStudentUI(true);
}

void tst_SettingsPages::beautyOnlyWithTheTrtcEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("on");
    QTest::newRow("trtc on") << "trtc"
                             << "true" << true << true;
    QTest::newRow("trtc, not exactly true") << "trtc"
                                            << "True" << true << false;
    QTest::newRow("zego") << "zego"
                          << "true" << false << false;
}

void tst_SettingsPages::beautyOnlyWithTheTrtcEngine()
{
    QFETCH(QString, engine);
    QFETCH(QString, stored);
    QFETCH(bool, enabled);
    QFETCH(bool, on);
    m_fixture.reset(QStringLiteral("teacher"), 2, engine);
    StateLocalSaver::saveDataBindUser(QStringLiteral("setup_beauty_on"), stored, true);
    VideoTestView page;
    page.initData();
    QRadioButton *beauty = switchNamed(&page, QStringLiteral("Beauty"));
    QCOMPARE(beauty->isEnabled(), enabled);
    QCOMPARE(beauty->isChecked(), on);
}

void tst_SettingsPages::beautyTipNamesTheLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("tip");
    const QString prefix = QStringLiteral("Support beauty function only when using the ");
    QTest::newRow("trtc second") << QStringList{"zego", "trtc"} << prefix + "Backup-1";
    QTest::newRow("trtc first") << QStringList{"trtc", "zego"} << prefix + "Main line";
    QTest::newRow("no trtc") << QStringList{"zego", "qx"} << prefix + "Main line";
}

void tst_SettingsPages::beautyTipNamesTheLine()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, tip);
    m_fixture.reset(QStringLiteral("teacher"));
    m_fixture.context()->streamSdkOptionList = lines;
    QCOMPARE(VideoTestView::beautyTip(), tip);
}

void tst_SettingsPages::mirrorWaitsForTheServer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");
    for (const char *text : {"Mirror Screen", "Student Mirror Screen"}) {
        QTest::addRow("%s accepted", text) << text << QByteArray(R"({"code":1})") << true;
        QTest::addRow("%s refused", text) << text << QByteArray(R"({"code":2})") << false;
    }
}

void tst_SettingsPages::mirrorWaitsForTheServer()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    m_fixture.reset(QStringLiteral("teacher"));
    BusinessTestBed::answer(m_fixture.bed().server(), kSetPath, reply);
    VideoTestView page;
    page.initData();
    QRadioButton *toggle = switchNamed(&page, text);
    QVERIFY(!toggle->isChecked());

    toggle->click();
    QVERIFY(!toggle->isChecked());
    QVERIFY(!toggle->isEnabled());
    // Filled again while the change is pending: still disabled.
    page.initData();
    QVERIFY(!toggle->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(toggle->isEnabled(), kReplyMs);
    QCOMPARE(toggle->isChecked(), accepted);
}

void tst_SettingsPages::previewShowsPictureOrReason_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("normal") << "teacher" << 1 << "videoShowFrame"
                            << "";
    QTest::newRow("closed, teacher") << "teacher" << 2 << "videoShowFrame_muted"
                                     << "The camera is muted, please unmute it to test!";
    QTest::newRow("closed, student")
            << "student" << 2 << "videoShowFrame_muted"
            << "The camera is muted by your teacher, it must be unmuted to test";
    QTest::newRow("not found") << "teacher" << 3 << "videoShowFrame_noinput"
                               << "Unauthorized by system";
    QTest::newRow("failed") << "teacher" << 4 << "videoShowFrame_noinput"
                            << "Open failed";
    QTest::newRow("not authorised") << "teacher" << 5 << "videoShowFrame_noinput"
                                    << "Unauthorized by system";
}

void tst_SettingsPages::previewShowsPictureOrReason()
{
    QFETCH(QString, role);
    QFETCH(int, status);
    QFETCH(QString, name);
    QFETCH(QString, text);
    m_fixture.reset(role);
    VideoTestView page;
    page.show();
    auto *preview = page.findChild<VideoShow *>();
    auto *rotation = page.findChild<QPushButton *>(QStringLiteral("VideoRotationBtn"));
    m_fixture.engine()->journal.clear();

    page.changeUI(StreamDeviceStatus(status), QStringLiteral("cam2"));
    QCOMPARE(preview->objectName(), name);
    QCOMPARE(preview->text(), text);
    QCOMPARE(rotation->isVisible(), status == 1);
    QCOMPARE(preview->testAttribute(Qt::WA_PaintOnScreen), status == 1);
    QCOMPARE(m_fixture.engine()->journal.contains("input:,cam2,preview"), status == 1);

    // Hidden: the engine test stops and the preview leaves the screen.
    page.hide();
    QCOMPARE(m_fixture.engine()->journal.last(), QStringLiteral("input:,,-"));
    QVERIFY(!preview->testAttribute(Qt::WA_PaintOnScreen));
}

void tst_SettingsPages::deviceEventsKeepThePickedDevices()
{
    m_fixture.reset(QStringLiteral("teacher"));
    DeviceController *devices = m_fixture.devices();
    const QString firstCamera = devices->currentCameraId();
    const QString otherCamera = firstCamera == "cam1" ? "cam2" : "cam1";
    const QString firstMicrophone = devices->currentMicrophoneId();
    VideoTestView camera;
    AudioTestView audio;
    camera.show();
    audio.show();

    // Before any pick a device event leaves the current devices as they are.
    emit devices->signal_deviceStateChanged(
            StreamDeviceType_None, QString(), StreamDeviceWorkingState_ListChanged);
    QTest::qWait(50);
    QCOMPARE(devices->currentCameraId(), firstCamera);
    QCOMPARE(devices->currentMicrophoneId(), firstMicrophone);

    pick(&camera, devices->getCameraName(otherCamera));
    QTRY_COMPARE(devices->currentCameraId(), otherCamera);
    QVERIFY(m_fixture.engine()->journal.contains("input:," + otherCamera + ",preview"));
    const QString otherMicrophone = firstMicrophone == "mic1" ? "mic2" : "mic1";
    pick(audio.microphonePage(), devices->getMicrophoneName(otherMicrophone));
    QTRY_COMPARE(devices->currentMicrophoneId(), otherMicrophone);

    // A refill forgets the pick; that makes no device "none".
    for (StreamDeviceType type : {StreamDeviceType_Camera, StreamDeviceType_Microphone})
        emit devices->signal_deviceStateChanged(type, "new", StreamDeviceWorkingState_Added);
    QTest::qWait(50);
    QCOMPARE(devices->currentCameraId(), otherCamera);
    QCOMPARE(devices->currentMicrophoneId(), otherMicrophone);
}

void tst_SettingsPages::sliderFollowsTheSystemVolume()
{
    m_fixture.reset(QStringLiteral("student"));
    AudioTestView audio;
    audio.show();
    auto *slider = audio.findChild<QSlider *>(QStringLiteral("SetupPlayerSlider"));
    QCOMPARE(slider->value(), 40);

    m_fixture.systemVolume = 70;
    QTRY_COMPARE(slider->value(), 70);
    QCOMPARE(m_fixture.systemVolumeWrites, 0);
    QVERIFY(!m_fixture.context()->localData.contains("systemVolume"));

    for (int value : {60, 55})
        slider->setValue(value);
    QCOMPARE(m_fixture.systemVolume, 55);
    QCOMPARE(m_fixture.systemVolumeWrites, 2);
    QCOMPARE(m_fixture.context()->localData.value("systemVolume"), QStringLiteral("55"));
}

void tst_SettingsPages::reportedMutesAreUndone()
{
    m_fixture.reset(QStringLiteral("student"));
    AudioTestView audio;
    m_fixture.systemMuted = true;
    m_fixture.systemVolume = 10;
    emit StreamContext::signalObject()->signal_speakerMuteChanged(true);
    QVERIFY(!m_fixture.systemMuted);
    QCOMPARE(m_fixture.systemVolume, 30);
    emit StreamContext::signalObject()->signal_applicationMuteChanged(true);
    QCOMPARE(m_fixture.engine()->journal.last(), QStringLiteral("setApplicationMute:false"));
    // An unmute report is left alone.
    m_fixture.systemVolume = 5;
    emit StreamContext::signalObject()->signal_speakerMuteChanged(false);
    QCOMPARE(m_fixture.systemVolume, 5);
}

void tst_SettingsPages::playButtonOnlyWhenTheEngineCanPlay_data()
{
    QTest::addColumn<bool>("canPlay");
    QTest::addColumn<bool>("speakers");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("volumeRow");
    QTest::newRow("can play") << true << true << true << true;
    QTest::newRow("cannot play") << false << true << false << true;
    QTest::newRow("no speaker") << true << false << false << false;
}

void tst_SettingsPages::playButtonOnlyWhenTheEngineCanPlay()
{
    QFETCH(bool, canPlay);
    QFETCH(bool, speakers);
    QFETCH(bool, button);
    QFETCH(bool, volumeRow);
    m_fixture.reset(QStringLiteral("student"));
    m_fixture.engine()->playsSpeakerTest = canPlay;
    if (!speakers) {
        m_fixture.engine()->speakers.clear();
        m_fixture.devices()->refreshDevices();
    }
    AudioTestView audio;
    audio.show();
    QCOMPARE(audio.findChild<QPushButton *>(QStringLiteral("speakerPlaybtn"))->isVisible(), button);
    QCOMPARE(audio.findChild<QSlider *>()->isVisible(), volumeRow);
    const QString shown = audio.speakerPage()->deviceList()->text();
    QCOMPARE(shown == QLatin1String("No available speaker device detected"), !speakers);
}

void tst_SettingsPages::testSoundFollowsThePickedSpeaker()
{
    m_fixture.reset(QStringLiteral("student"));
    DeviceController *devices = m_fixture.devices();
    AudioTestView audio;
    audio.show();
    auto *play = audio.findChild<QPushButton *>(QStringLiteral("speakerPlaybtn"));
    auto *hint = audio.findChild<QLabel *>(QStringLiteral("speakertitleerror"));
    QStringList &journal = m_fixture.engine()->journal;
    const QString first = devices->currentSpeakerId();
    const QString other = first == "spk1" ? "spk2" : "spk1";

    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(play->text(), QStringLiteral("Stop"));
    QVERIFY(hint->isVisible());
    QCOMPARE(journal.mid(journal.size() - 2),
             (QStringList{"setSpeaker:" + first, "speaker:" + first + ",sound"}));
    QTRY_VERIFY(play->property("setup").toString() != QLatin1String("0"));

    pick(audio.speakerPage(), devices->getSpeakerName(other));
    QTRY_COMPARE(journal.last(), "speaker:" + other + ",sound");
    QCOMPARE(devices->currentSpeakerId(), other);

    // Leaving the audio page ends the sound.
    audio.hide();
    QCOMPARE(journal.last(), QStringLiteral("stopDeviceTest"));
    QCOMPARE(play->text(), QStringLiteral("Test"));
    QCOMPARE(play->property("setup").toString(), QStringLiteral("0"));
}

void tst_SettingsPages::microphoneLevelAndReason_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("level");
    QTest::newRow("working") << false << "" << 60;
    QTest::newRow("closed") << true
                            << "The microphone is muted by your teacher, it must be unmuted to test"
                            << 0;
}

void tst_SettingsPages::microphoneLevelAndReason()
{
    QFETCH(bool, muted);
    QFETCH(QString, error);
    QFETCH(int, level);
    m_fixture.reset(QStringLiteral("student"));
    DeviceController *devices = m_fixture.devices();
    m_fixture.engine()->captureVolume = 60;
    AudioTestView audio;
    audio.show();
    MicrophoneTestView *page = audio.microphonePage();
    auto *label = page->findChild<QLabel *>(QStringLiteral("titleerrorlabel"));
    QCOMPARE(
            m_fixture.engine()->journal.contains("input:" + devices->currentMicrophoneId() + ",,-"),
            true);
    if (muted)
        devices->muteAudio(true, QString(), false, false, false);
    QTRY_COMPARE(label->isVisible(), !error.isEmpty());
    QCOMPARE(label->isVisible() ? label->text() : QString(), error);
    QTRY_COMPARE(page->levelBar()->volume(), level);

    page->updateErrorUI(StreamDeviceStatus_Failed);
    QCOMPARE(label->text(), QStringLiteral("Unauthorized"));
}

QTEST_MAIN(tst_SettingsPages)
#include "tst_settingspages.moc"
