#include "../devicetest/devicetestengine.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/remotedevicechecksession.h"
#include "controller/remotedevicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "utils/utility.h"
#include "view/common/uisettings.h"
#include "view/device/devicechangepopupview.h"
#include "view/device/devicestateview.h"
#include "view/device/devicetestnormalstateview.h"
#include "view/device/devicetestresultstateview.h"
#include "view/device/stepdevicetestdialog.h"
#include "view/device/volumeindication.h"
#include "view/mainwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

namespace {

// The device-test engine that can also play the speaker's test sound when
// the test wants the play button.
class SoundTestEngine : public DeviceTestEngine
{
public:
    bool playsTestSound = false;

protected:
    bool _supportSpeakerPlayTest() override { return playsTestSound; }
};

const char *const kBeacon = "ReportAVKeyEvent::reportDeviceTestResult";

} // namespace

/*
 * The step device test on the test engine: the run through the devices and
 * its verdicts, the summary and the retest offer, the device views' reaction
 * to devices coming and going, the remote check, and the small widgets.
 */
class tst_StepDeviceTestDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void speakerOnlyRun();
    void dialogSize_data();
    void dialogSize();
    void escapeAndSystemMutes();
    void execEndsTheDeviceTest_data();
    void execEndsTheDeviceTest();
    void retestStartsAtTheFailedDevice();
    void summaryBeaconCarriesItsOwnKind();
    void changedDeviceAsksForRetest();
    void anotherDeviceOfferedOnce_data();
    void anotherDeviceOfferedOnce();
    void unpluggedMicrophone();
    void speakerPlayButton();
    void mutedMicrophoneTexts_data();
    void mutedMicrophoneTexts();
    void missingCameraWatchesForOne();
    void remoteMode();

    void volumeBars_data();
    void volumeBars();
    void solutionFile_data();
    void solutionFile();
    void solutionFileByLanguage();

private:
    StepDeviceTestDialog *open(bool inClassroom = false);
    QPushButton *button(const char *textKey) const;
    QStringList buttons() const;
    void click(const char *textKey);
    DeviceController *devices() const { return m_context->classController->getDeviceController(); }
    template<typename View>
    View *view() const
    {
        return qobject_cast<View *>(m_dialog->stateView());
    }
    void unplug(StreamDeviceType type, const QString &id);

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<SoundTestEngine> m_engine;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<RemoteDeviceCheckSession> m_session;
    std::unique_ptr<ReportRecorder> m_reports;
    QPointer<StepDeviceTestDialog> m_dialog;
    int m_systemVolume = 30;
    QStringList m_outputMutes;
};

void tst_StepDeviceTestDialog::initTestCase()
{
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
    loadShippedUiTables(QStringLiteral("en"));
    MicrophoneTestNormalStateView::setPollIntervalMs(10);
    SpeakerTestNormalStateView::setPollIntervalMs(10);
    StreamContext::setSystemOutput({[this] { return m_systemVolume; },
                                    [this](int volume) { m_systemVolume = volume; },
                                    [] { return false; },
                                    [this](bool muted) {
                                        m_outputMutes << (muted ? "muted" : "unmuted");
                                    }});
}

void tst_StepDeviceTestDialog::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_user = std::make_unique<User>(
            QStringLiteral(R"({"id":"u1","type":"student","name":"Sam","token":"tk"})"));
    m_context->currentUser = m_user.get();
    m_context->setParameter(QStringLiteral("language"), QStringLiteral("en"));
    m_engine = std::make_unique<SoundTestEngine>();
    m_engine->cameras = {{"cam1", "Front"}};
    m_engine->microphones = {{"mic1", "Headset"}};
    m_engine->speakers = {{"spk1", "Speakers"}};
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    StreamContext::streamContext = m_engine.get();
    StreamContext::initialized = true;
    m_context->classController = new TeacherClassController(m_context.get());
    m_mainWindow = std::make_unique<MainWindow>();
    m_session = std::make_unique<RemoteDeviceCheckSession>();
    RemoteDeviceCheckSession::soleInstance = m_session.get();
    m_reports = std::make_unique<ReportRecorder>();
    m_outputMutes.clear();
}

void tst_StepDeviceTestDialog::cleanup()
{
    delete m_dialog;
    m_reports.reset();
    RemoteDeviceCheckSession::soleInstance = nullptr;
    m_session.reset();
    m_mainWindow.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    delete m_context->classController;
    m_context->classController = nullptr;
    m_engine.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
    UserManager::soleInstance->reset();
}

StepDeviceTestDialog *tst_StepDeviceTestDialog::open(bool inClassroom)
{
    devices()->refreshDevices();
    m_dialog = new StepDeviceTestDialog(devices(), inClassroom, m_mainWindow.get());
    m_dialog->setup();
    m_dialog->show();
    const bool anyItem = !devices()->getTestItems().isEmpty();
    if (anyItem)
        [&] {
            QTRY_VERIFY(m_dialog->currentDevice() != StreamDeviceType_None);
        }();
    return m_dialog;
}

QStringList tst_StepDeviceTestDialog::buttons() const
{
    QStringList names;
    auto *frame = m_dialog->findChild<QFrame *>(QStringLiteral("actionButtonGroupFrame"));
    if (!frame)
        return names;
    for (const QPushButton *button : frame->findChildren<QPushButton *>())
        names << button->text();
    return names;
}

QPushButton *tst_StepDeviceTestDialog::button(const char *textKey) const
{
    auto *frame = m_dialog->findChild<QFrame *>(QStringLiteral("actionButtonGroupFrame"));
    if (!frame)
        return nullptr;
    for (QPushButton *button : frame->findChildren<QPushButton *>()) {
        if (button->text() == uiText(textKey))
            return button;
    }
    return nullptr;
}

void tst_StepDeviceTestDialog::click(const char *textKey)
{
    QPushButton *found = button(textKey);
    QVERIFY2(found, textKey);
    found->click();
}

void tst_StepDeviceTestDialog::unplug(StreamDeviceType type, const QString &id)
{
    (type == StreamDeviceType_Camera       ? m_engine->cameras
     : type == StreamDeviceType_Microphone ? m_engine->microphones
                                           : m_engine->speakers)
            .remove(id);
    Q_EMIT StreamContext::signalObject()->signal_deviceChanged(
            type, id, StreamDeviceWorkingState_Removed);
}

// ---- The run ----

void tst_StepDeviceTestDialog::speakerOnlyRun()
{
    m_engine->setTestItems({"speaker"});
    open();
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Speaker);
    QVERIFY(m_dialog->tab(StreamDeviceType_Speaker));
    QVERIFY(!m_dialog->tab(StreamDeviceType_Microphone));
    // No link lines beside the lone tab.
    for (const QLabel *label : m_dialog->findChildren<QLabel *>())
        QVERIFY(label->minimumSize() != QSize(54, 4));
    QCOMPARE(buttons(), (QStringList{uiText("deviceIsOk"), uiText("deviceIsException")}));

    click("deviceIsOk");
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Finished);
    QCOMPARE(m_dialog->speakerResult(), 1);
    QCOMPARE(devices()->getDeviceTestResult("spk1"), 1);
    QStringList rows;
    for (const QLabel *name :
         m_dialog->findChildren<QLabel *>(QStringLiteral("deviceTestFinished_nameLabel")))
        rows << name->text();
    QCOMPARE(rows, QStringList{"Speaker"});
    QVERIFY(m_dialog->tab(StreamDeviceType_Speaker)->isTestFinished());
    QCOMPARE(buttons(), QStringList{uiText("deviceChecked")});
    QCOMPARE(m_reports->arguments(kBeacon),
             (QList<QVariantList>{{3, "spk1", "Speakers", false, 1, 1}}));

    click("deviceChecked");
    QVERIFY(!m_dialog->isVisible());
}

void tst_StepDeviceTestDialog::dialogSize_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::newRow("en") << "en" << 620;
    QTest::newRow("ch") << "ch" << 580;
}

void tst_StepDeviceTestDialog::dialogSize()
{
    QFETCH(QString, language);
    QFETCH(int, width);
    m_context->setParameter(QStringLiteral("language"), language);
    StepDeviceTestDialog dialog(devices(), false, nullptr);
    QCOMPARE(dialog.size(), QSize(width, 530));
}

void tst_StepDeviceTestDialog::escapeAndSystemMutes()
{
    open();
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(m_dialog->isVisible());

    m_engine->journal.clear();
    m_outputMutes.clear();
    StreamContextSignal *engine = StreamContext::signalObject();
    Q_EMIT engine->signal_microphoneMuteChanged(true);
    Q_EMIT engine->signal_speakerMuteChanged(true);
    Q_EMIT engine->signal_microphoneMuteChanged(false);
    Q_EMIT engine->signal_speakerMuteChanged(false);
    QCOMPARE(m_engine->journal.filter("_setMicrophoneMute"),
             QStringList{"_setMicrophoneMute:false"});
    QCOMPARE(m_outputMutes, QStringList{"unmuted"});
}

void tst_StepDeviceTestDialog::execEndsTheDeviceTest_data()
{
    QTest::addColumn<bool>("inClassroom");
    QTest::newRow("before class, closed without finishing") << false;
    QTest::newRow("in class") << true;
}

void tst_StepDeviceTestDialog::execEndsTheDeviceTest()
{
    QFETCH(bool, inClassroom);
    devices()->setDeviceTest(!inClassroom);
    DialogAnswerer answerer(DialogAnswerer::closeDialog());
    StepDeviceTestDialog dialog(devices(), inClassroom, m_mainWindow.get());
    dialog.setup();
    m_engine->journal.clear();
    dialog.exec();
    QCOMPARE(answerer.count(), 1);
    QVERIFY(m_engine->journal.contains("stopDeviceTest"));
    QCOMPARE(devices()->isDeviceTested(), inClassroom);

    // Another dialog on show: nothing runs and the test stays as it was.
    QWidget other;
    m_mainWindow->onDialogShown(&other);
    m_engine->journal.clear();
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(answerer.count(), 1);
    QVERIFY(!m_engine->journal.contains("stopDeviceTest"));
    m_mainWindow->onDialogShown(nullptr);
}

void tst_StepDeviceTestDialog::retestStartsAtTheFailedDevice()
{
    open();
    click("deviceIsOk"); // speaker
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Microphone);
    click("deviceIsException"); // one microphone: nothing else to try
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Exception);
    QCOMPARE(devices()->getDeviceTestResult("mic1"), 2);
    QCOMPARE(m_dialog->tab(StreamDeviceType_Microphone)->state(),
             DeviceStateView::DeviceState_Abnormal);
    QCOMPARE(buttons(), (QStringList{uiText("recheckDevices"), uiText("checkNextDevice")}));
    auto *exception = view<MicrophoneTestExceptionStateView>();
    QVERIFY(exception);
    QCOMPARE(exception->negativeEffectText(),
             QStringLiteral("The mic has problems, the others won't hear you"));
    click("checkNextDevice");
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Camera);
    click("deviceIsOk");

    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Finished);
    QCOMPARE(m_dialog->microphoneResult(), 2);
    QVERIFY(m_dialog->findChild<QLabel *>(QStringLiteral("deviceRetestPromptLabel")));
    QCOMPARE(buttons(), (QStringList{uiText("deviceNeedRetest"), uiText("deviceNotNeedRetest")}));
    // Both offers read "Yes"/"No"; the first is the retest.
    button("deviceNeedRetest")->click();
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Microphone);
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Normal);
    QVERIFY(m_dialog->findChild<QPushButton *>(QStringLiteral("closeButton"))->isVisible());
    QVERIFY(m_dialog->tab(StreamDeviceType_Camera)->isEnabled());
    // Free choice now: "Yes" stays on the device with the simple OK view.
    click("deviceIsOk");
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_SimpleOk);
    QCOMPARE(view<DeviceTestSimpleOkStateView>()->text(), QStringLiteral("The microphone is OK"));
    QVERIFY(buttons().isEmpty());
    m_dialog->tab(StreamDeviceType_Speaker)->click();
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Speaker);
}

void tst_StepDeviceTestDialog::summaryBeaconCarriesItsOwnKind()
{
    open();
    click("deviceIsOk");
    click("deviceIsOk");
    QCOMPARE(m_dialog->currentDevice(), StreamDeviceType_Camera);
    // The microphone goes without the dialog hearing of it.
    m_engine->microphones.clear();
    devices()->refreshDevices();
    m_reports->clear();
    click("deviceIsOk");

    QCOMPARE(m_dialog->microphoneResult(), 4);
    QVERIFY(m_dialog->savedId(StreamDeviceType_Microphone).isEmpty());
    QCOMPARE(m_reports->arguments(kBeacon),
             (QList<QVariantList>{{1, "cam1", "Front", false, 1, 1}, {2, "", "", false, 4, 4}}));
    QStringList states;
    for (const QLabel *state :
         m_dialog->findChildren<QLabel *>(QStringLiteral("deviceTestFinished_stateLabel")))
        states << state->text();
    QCOMPARE(states, (QStringList{"OK", "Not found", "OK"}));
}

void tst_StepDeviceTestDialog::changedDeviceAsksForRetest()
{
    m_engine->setTestItems({"speaker"});
    m_engine->speakers.insert("spk2", "Phones");
    open();
    devices()->updateSpeakerId("spk2"); // behind the dialog's back
    click("deviceIsOk");
    QCOMPARE(m_dialog->speakerResult(), 3);
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("deviceTestFinished_stateLabel"))->text(),
             QStringLiteral("Changed, it's best to retest"));
    QVERIFY(m_dialog->findChild<QLabel *>(QStringLiteral("deviceRetestPromptLabel")));
}

// ---- The device views ----

void tst_StepDeviceTestDialog::anotherDeviceOfferedOnce_data()
{
    QTest::addColumn<int>("cameras");
    QTest::newRow("three cameras") << 3;
    QTest::newRow("one camera") << 1;
}

void tst_StepDeviceTestDialog::anotherDeviceOfferedOnce()
{
    QFETCH(int, cameras);
    m_engine->setTestItems({"camera"});
    for (int i = 2; i <= cameras; ++i)
        m_engine->cameras.insert(QStringLiteral("cam%1").arg(i), QStringLiteral("Cam %1").arg(i));
    open();
    QCOMPARE(view<CameraTestNormalStateView>()->deviceComboBox()->count(), cameras);
    click("deviceIsException");
    if (cameras > 1) {
        QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Normal);
        auto *hint = m_dialog->findChild<DeviceChangePopupView *>();
        QVERIFY(hint);
        QCOMPARE(hint->hintText(),
                 QStringLiteral("There are 3 Cameras, please click to try another one"));
        click("deviceIsException");
    }
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Exception);
}

void tst_StepDeviceTestDialog::unpluggedMicrophone()
{
    m_engine->setTestItems({"microphone"});
    m_engine->microphones.insert("mic2", "Webcam mic");
    open();
    auto *normal = view<MicrophoneTestNormalStateView>();
    QVERIFY(normal);
    const QString current = devices()->currentMicrophoneId();
    const QString other = current == "mic1" ? QStringLiteral("mic2") : QStringLiteral("mic1");
    QSignalSpy chosen(normal, &DeviceTestNormalStateView::signal_optionChanged);
    m_engine->journal.clear();

    unplug(StreamDeviceType_Microphone, current);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.last().at(0).toString(), other);
    QCOMPARE(m_engine->journal, QStringList{QStringLiteral("input:%1,,-").arg(other)});
    QCOMPARE(m_dialog->savedId(StreamDeviceType_Microphone), other);
    QCOMPARE(normal->deviceComboBox()->count(), 1);

    // The last one gone: the choice becomes empty, which the dialog takes
    // for a device not found (and replaces the view).
    unplug(StreamDeviceType_Microphone, other);
    QCOMPARE(m_dialog->savedId(StreamDeviceType_Microphone), QString());
    // The empty choice is a device not found.
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Exception);
    QCOMPARE(view<MicrophoneTestExceptionStateView>()->negativeEffectText(),
             QStringLiteral("No microphone, the others won't hear you"));
}

void tst_StepDeviceTestDialog::missingCameraWatchesForOne()
{
    m_engine->setTestItems({"camera"});
    m_engine->cameras.clear();
    open();
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Exception);
    QCOMPARE(view<CameraTestExceptionStateView>()->negativeEffectText(),
             QStringLiteral("No camera, the others won't see your"));
    QCOMPARE(m_reports->arguments(kBeacon), (QList<QVariantList>{{1, "", "", false, 4, 4}}));

    m_engine->cameras.insert("cam9", "New camera");
    Q_EMIT StreamContext::signalObject()->signal_deviceChanged(
            StreamDeviceType_Camera, "cam9", StreamDeviceWorkingState_Added);
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Normal);
    QCOMPARE(m_dialog->savedId(StreamDeviceType_Camera), QStringLiteral("cam9"));
    QVERIFY(view<CameraTestNormalStateView>());
}

void tst_StepDeviceTestDialog::speakerPlayButton()
{
    m_engine->playsTestSound = true;
    m_engine->setTestItems({"speaker"});
    m_engine->speakers.insert("spk2", "Phones");
    devices()->refreshDevices();
    devices()->updateCurrentSpeaker("spk1");
    open();
    auto *speaker = view<SpeakerTestNormalStateView>();
    SpeakerPlayButton *play = speaker->playButton();
    QVERIFY(play);
    QComboBox *list = speaker->deviceComboBox();
    m_engine->journal.clear();

    list->setCurrentIndex(list->findData("spk2"));
    QTest::mouseClick(play, Qt::RightButton);
    QVERIFY(m_engine->journal.filter("speaker:").isEmpty());

    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(m_engine->journal.filter("speaker:"), QStringList{"speaker:spk2,sound"});
    QVERIFY(play->isPlay());
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(m_engine->journal.filter("speaker:").size(), 1);

    list->setCurrentIndex(list->findData("spk1"));
    QCOMPARE(m_engine->journal.filter("speaker:").last(), QStringLiteral("speaker:spk1,sound"));
    QTRY_COMPARE_WITH_TIMEOUT(play->level(), 2, 5000);
}

void tst_StepDeviceTestDialog::mutedMicrophoneTexts_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("allowedToSpeak");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("unmuteButton");
    QTest::newRow("teacher") << "teacher" << true
                             << "The microphone is muted, please unmute it to test" << true;
    QTest::newRow("student allowed to speak")
            << "student" << true
            << "The microphone is muted by your teacher, it must be unmuted to test" << false;
    QTest::newRow("student not allowed")
            << "student" << false
            << "The microphone is muted by default, you can test it after audio authorized"
            << false;
}

void tst_StepDeviceTestDialog::mutedMicrophoneTexts()
{
    QFETCH(QString, role);
    QFETCH(bool, allowedToSpeak);
    QFETCH(QString, hint);
    QFETCH(bool, unmuteButton);
    m_user = std::make_unique<User>(
            QStringLiteral(R"({"id":"u1","type":"%1","name":"Sam","token":"tk"})").arg(role));
    m_context->currentUser = m_user.get();
    m_engine->setTestItems({"microphone"});
    if (allowedToSpeak)
        devices()->muteAudio(true, QString(), true, false, true);
    else
        devices()->enableMicrophone(false);
    open();
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Muted);
    auto *muted = view<DeviceTestMutedStateView>();
    QCOMPARE(muted->hintText(), hint);
    auto *unmute = muted->findChild<QPushButton *>(QStringLiteral("unmuteDeviceButton"));
    QCOMPARE(unmute != nullptr, unmuteButton);
    QCOMPARE(buttons(), QStringList{uiText("checkNextDevice")});
    if (!unmute)
        return;
    unmute->click();
    QVERIFY(!devices()->isAudioMuted(QString()));
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Normal);
}

// ---- The remote check ----

void tst_StepDeviceTestDialog::remoteMode()
{
    const QString longName = QStringLiteral("Alexandra Konstantina"); // 21 characters
    UserManager::soleInstance->addUser("S1", longName, "student", {}, {});
    m_session->startSession();
    m_session->requestRemoteCheckDevice("S1");
    const QString camera
            = QStringLiteral(
                      R"({"type": 1, "status": 1, "muted": 0, "ids": "%1", "names": "%2", "current": "%1", "testResult": 0})")
                      .arg(encodeQStringToBase64("rc1"), encodeQStringToBase64("Their cam"));
    m_session->onDeviceCheckCommand(
            QStringLiteral(R"({"cmd": "checkDevicesAck", "result": 1, "devices": [%1]})")
                    .arg(camera),
            "S1",
            "student");
    QCoreApplication::sendPostedEvents(m_session.get(),
                                       RemoteDeviceCheckSession::CommandArrivedEvent::kType);
    RemoteDeviceController *remote = m_session->checkingController();
    QVERIFY(remote);

    m_dialog = new StepDeviceTestDialog(remote, true, m_mainWindow.get());
    m_dialog->setup();
    QVERIFY(m_dialog->headerLabel()->isVisibleTo(m_dialog));
    QCOMPARE(m_dialog->headerLabel()->text(),
             QStringLiteral("Testing devices for %1...").arg(longName.left(20)));
    m_dialog->show();
    QTRY_COMPARE(m_dialog->currentDevice(), StreamDeviceType_Camera);
    auto *normal = view<CameraTestNormalStateView>();
    QVERIFY(normal);
    QCOMPARE(normal->deviceComboBox()->itemText(0), QStringLiteral("Their cam"));
    QVERIFY(buttons().isEmpty());

    remote->onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "testResult", "type": 1, "id": "%1", "result": 1})")
                    .arg(encodeQStringToBase64("other")),
            "S1",
            "student");
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_Normal);
    remote->onDeviceCheckCommandReceived(
            QStringLiteral(R"({"cmd": "testResult", "type": 1, "id": "%1", "result": 1})")
                    .arg(encodeQStringToBase64("rc1")),
            "S1",
            "student");
    QCOMPARE(m_dialog->stage(), StepDeviceTestDialog::Stage_SimpleOk);
    QCOMPARE(m_dialog->tab(StreamDeviceType_Camera)->state(), DeviceStateView::DeviceState_Ok);
    QVERIFY(m_reports->arguments(kBeacon).isEmpty());
}

// ---- Small widgets and files ----

void tst_StepDeviceTestDialog::volumeBars_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("lit");
    QTest::newRow("full") << 100 << 100 << 26 << 26;
    QTest::newRow("half") << 100 << 50 << 26 << 13;
    QTest::newRow("silent") << 100 << 0 << 26 << 0;
    QTest::newRow("never resized") << 0 << 100 << 0 << 0;
}

void tst_StepDeviceTestDialog::volumeBars()
{
    QFETCH(int, width);
    QFETCH(int, volume);
    QFETCH(int, bars);
    QFETCH(int, lit);
    VolumeIndication indication;
    if (width > 0) {
        indication.resize(width, 20);
        indication.show();
        QVERIFY(QTest::qWaitForWindowExposed(&indication));
    }
    indication.updateVolume(volume);
    QCOMPARE(indication.barCount(), bars);
    QCOMPARE(indication.litBarCount(), lit);
}

void tst_StepDeviceTestDialog::solutionFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("entries over lines") << QByteArray("a*\nb\nc*\n") << QStringList{"a", "b\nc"};
    QTest::newRow("no entry end") << QByteArray("a\nb\n") << QStringList{"a\nb\n"};
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("cut at NUL") << QByteArray("a*\nb\0c*\n", 8) << QStringList{"a", "b"};
    QTest::newRow("CRLF line ends") << QByteArray("a*\r\nb*\r\n") << QStringList{"a", "b"};
    QTest::newRow("UTF-8") << QByteArray("摄像头*\n") << QStringList{"摄像头"};
}

void tst_StepDeviceTestDialog::solutionFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, entries);
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(contents);
    file.close();
    QCOMPARE(DeviceTestExceptionStateView::readSolutions(file.fileName()), entries);
    QVERIFY(DeviceTestExceptionStateView::readSolutions(file.fileName() + ".missing").isEmpty());
}

void tst_StepDeviceTestDialog::solutionFileByLanguage()
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ch")}) {
        m_context->setParameter(QStringLiteral("language"), language);
        const QString path
                = DeviceTestExceptionStateView::solutionFilePath(StreamDeviceType_Camera);
        QVERIFY2(path.endsWith(QStringLiteral("/res/camera_solutions_%1.txt").arg(language)),
                 qPrintable(path));
    }
}

QTEST_MAIN(tst_StepDeviceTestDialog)
#include "tst_stepdevicetestdialog.moc"
