#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/imsession/streamsessionmemoment.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "reportrecorder.h"
#include "soundserver.h"
#include "testengine.h"
#include "testenvironment.h"
#include "testmedia.h"
#include "utils/mac/pulseaudioclient.h"

#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QtTest>

#include <memory>

namespace {

using Devices = QHash<QString, QString>;

const QString kUserId = QStringLiteral("U");

// The device signals a spy caught, as "type,id,state" (or "user,stream,status").
QStringList caught(const QSignalSpy &spy)
{
    QStringList events;
    for (const QList<QVariant> &arguments : spy) {
        QStringList fields;
        for (const QVariant &argument : arguments) {
            // The stream vocabulary's enums travel as plain ints.
            fields.append(argument.userType() >= QMetaType::User
                                  ? QString::number(*static_cast<const int *>(argument.constData()))
                                  : argument.toString());
        }
        events.append(fields.join(QLatin1Char(',')));
    }
    return events;
}

// The playback streams of this process (their index) and the sinks they
// play to (by name), as the sound server lists them.
QHash<QString, QString> ownStreams(const SoundServer &server)
{
    QHash<QString, QString> sinkNames;
    for (const QByteArray &line :
         server.pactl({"list", "short", "sinks"}).value_or(QByteArray()).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1)
            sinkNames.insert(QString::fromUtf8(fields.at(0)), QString::fromUtf8(fields.at(1)));
    }
    const QString ownProcess = QStringLiteral("application.process.id = \"%1\"")
                                       .arg(QCoreApplication::applicationPid());
    QHash<QString, QString> streams;
    QString stream;
    QString sink;
    const QString listed
            = QString::fromUtf8(server.pactl({"list", "sink-inputs"}).value_or(QByteArray()));
    for (const QString &line : listed.split(QLatin1Char('\n'))) {
        const QString field = line.trimmed();
        if (field.startsWith(QLatin1String("Sink Input #")))
            stream = field.mid(12);
        else if (field.startsWith(QLatin1String("Sink: ")))
            sink = sinkNames.value(field.mid(6));
        else if (field == ownProcess)
            streams.insert(stream, sink);
    }
    return streams;
}

QStringList ownStreamSinks(const SoundServer &server)
{
    QStringList sinks = ownStreams(server).values();
    sinks.sort();
    return sinks;
}

// A document's sound, played the way the document players play it.
std::unique_ptr<QMediaPlayer> playingTone(const QString &file)
{
    auto player = std::make_unique<QMediaPlayer>();
    player->setMedia(QUrl::fromLocalFile(file));
    player->play();
    return player;
}

void emitDeviceEvent(StreamDeviceType type, const QString &id, StreamDeviceWorkingState state)
{
    Q_EMIT StreamContext::signalObject()->signal_deviceChanged(type, id, state);
}

void emitDeviceError(int code, bool authorized = true)
{
    Q_EMIT StreamContext::signalObject()->signal_deviceError(
            code, QStringLiteral("device error"), authorized);
}

} // namespace

class tst_DeviceController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void choiceOrder_data();
    void choiceOrder();
    void virtualDeviceChosenOnlyWhenAlone();
    void microphoneAtEntry_data();
    void microphoneAtEntry();
    void refreshRepairsTheChoice();
    void refreshWithoutEngineEmptiesEverything();
    void unpluggedCurrentCameraSkipsCamerasWithErrors();
    void eventsForDevicesNotListedChangeNothing_data();
    void eventsForDevicesNotListedChangeNothing();
    void pluggedInCameras();
    void audioDeviceEvents();
    void listChangedRepairsAndLeavesEmptySpeaker();
    void eventsWithoutUserAreIgnored();
    void cameraErrorBeforeMediaRoomShownOnEntering();
    void cameraErrorShownAtOnceWhenEngineReportsReady();
    void unauthorizedDevices();
    void userChoice();
    void statusAnnouncedToTheClass();
    void testItems_data();
    void testItems();
    void deviceDialogDecision_data();
    void deviceDialogDecision();
    void retestClearsFailures();
    void leavingClassKeepsErrorHistory();
    void testResultsFollowTheChosenDevices();
    void promptSound();
    void chosenSpeakerPlaysEverySound();

private:
    void setUser(const QString &type);
    void setClass(bool needLianMai);
    DeviceController &devices();

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ReportRecorder> m_reports;
    std::unique_ptr<StudentClassController> m_classController;
    // The machine's sound server, whose default source the entry takes.
    SoundServer m_soundServer;
};

void tst_DeviceController::initTestCase()
{
    // Each sink brings its monitor source, "<name>.monitor".
    QVERIFY2(m_soundServer.start({{"usbmic", "USB Mic"},
                                  {"builtin", "Built-in Audio"},
                                  {"classdesk_sound", "Classdesk Sound"}}),
             qPrintable(m_soundServer.errorString()));
    m_soundServer.useInThisProcess();
    qRegisterMetaType<StreamDeviceType>();
    qRegisterMetaType<StreamDeviceWorkingState>();
    qRegisterMetaType<StreamDeviceStatus>();
    qRegisterMetaType<StreamType>();
}

void tst_DeviceController::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appId = QStringLiteral("A");
    setUser(QStringLiteral("student"));
    setClass(false);
    m_engine = std::make_unique<TestEngine>();
    m_engine->setTestItems({"camera", "microphone", "speaker"});
    m_engine->cameras = {{"c1", "USB Cam"}, {"c2", "FaceTime HD"}};
    m_engine->microphones = {{"m1", "USB Mic"}, {"m2", "内建麦克风"}};
    m_engine->speakers = {{"s1", "Headphones"}, {"s2", "Speakers"}};
    StreamContext::streamContext = m_engine.get();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_DeviceController::cleanup()
{
    m_classController.reset();
    StreamContext::streamSession = nullptr;
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    m_reports.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_DeviceController::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","type":"%2"})").arg(kUserId, type));
    QVERIFY(m_context->currentUser);
}

void tst_DeviceController::setClass(bool needLianMai)
{
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"C"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->needLianMai = needLianMai;
}

// The controller of a student's class controller, made on first use so that
// a test can set the local data it starts from.
DeviceController &tst_DeviceController::devices()
{
    if (!m_classController)
        m_classController = std::make_unique<StudentClassController>();
    return *m_classController->getDeviceController();
}

void tst_DeviceController::choiceOrder_data()
{
    QTest::addColumn<Devices>("table");
    QTest::addColumn<QStringList>("virtualNames");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("facetime-before-usb") << Devices{{"a", "USB Cam"}, {"b", "FaceTime HD"}}
                                         << QStringList() << QStringList{"b", "a"};
    QTest::newRow("built-in-microphone-first")
            << Devices{{"a", "USB Mic"}, {"b", "Line In"}, {"c", "内建麦克风"}} << QStringList()
            << QStringList{"c", "a", "b"};
    QTest::newRow("default-in-any-case") << Devices{{"a", "USB"}, {"b", "DEFAULT output"}}
                                         << QStringList() << QStringList{"b", "a"};
    QTest::newRow("virtual-last-even-when-preferred")
            << Devices{{"a", "Default Virtual Mic"}, {"b", "USB Mic"}, {"c", "Webcam"}}
            << QStringList{"virtual"} << QStringList{"b", "c", "a"};
    QTest::newRow("virtual-keep-their-order")
            << Devices{{"a", "Loop Cam"}, {"b", "USB Cam"}, {"c", "Snap Cam"}}
            << QStringList{"snap", "loop"} << QStringList{"b", "a", "c"};
    // The device name is lower-cased, the list entries are taken as given.
    QTest::newRow("virtual-names-compared-as-given")
            << Devices{{"a", "Snap Cam"}, {"b", "USB Cam"}} << QStringList{"Snap"}
            << QStringList{"a", "b"};
    QTest::newRow("single") << Devices{{"a", "Snap Cam"}} << QStringList{"snap"}
                            << QStringList{"a"};
    QTest::newRow("empty") << Devices() << QStringList{"snap"} << QStringList();
}

void tst_DeviceController::choiceOrder()
{
    QFETCH(Devices, table);
    QFETCH(QStringList, virtualNames);
    QFETCH(QStringList, expected);

    m_context->virtualDeviceNames = virtualNames;
    QCOMPARE(devices().sortDeviceIds(table), expected);
}

void tst_DeviceController::virtualDeviceChosenOnlyWhenAlone()
{
    m_context->virtualDeviceNames = QStringList{"snap"};
    m_engine->cameras = {{"v", "Snap Camera"}, {"u", "USB Cam"}};
    devices().refreshDevices();
    QCOMPARE(devices().currentCameraId(), QStringLiteral("u"));

    m_engine->cameras = {{"v", "Snap Camera"}};
    devices().refreshDevices();
    QCOMPARE(devices().currentCameraId(), QStringLiteral("v"));
}

using MicrophoneTable = QVector<QPair<QString, QString>>;

void tst_DeviceController::microphoneAtEntry_data()
{
    QTest::addColumn<MicrophoneTable>("microphones");
    QTest::addColumn<QStringList>("virtualNames");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("offered");
    using Table = MicrophoneTable;
    const Table machine{{"usbmic.monitor", "USB Mic"}, {"builtin.monitor", "Built-in Audio"}};
    QTest::newRow("the system's default")
            << machine << QStringList() << "builtin.monitor"
            << "builtin.monitor" << QStringList{"builtin.monitor", "usbmic.monitor"};
    QTest::newRow("another system default")
            << machine << QStringList() << "usbmic.monitor"
            << "usbmic.monitor" << QStringList{"builtin.monitor", "usbmic.monitor"};
    QTest::newRow("our virtual device, even as the default")
            << Table{{"classdesk_sound.monitor", "Monitor of Classdesk Sound"},
                     {"usbmic.monitor", "USB Mic"}}
            << QStringList() << "classdesk_sound.monitor"
            << "usbmic.monitor" << QStringList{"usbmic.monitor"};
    QTest::newRow("a name from the list")
            << Table{{"builtin.monitor", "Soundflower (2ch)"}, {"usbmic.monitor", "USB Mic"}}
            << QStringList{"soundflower"} << "builtin.monitor"
            << "usbmic.monitor" << QStringList{"usbmic.monitor"};
    QTest::newRow("only virtual devices")
            << Table{{"classdesk_sound.monitor", "Monitor of Classdesk Sound"},
                     {"builtin.monitor", "Soundflower (2ch)"}}
            << QStringList{"soundflower"} << "builtin.monitor" << QString() << QStringList();
}

// At entry, with no microphone remembered, the client takes the one the
// user's desktop records from; the virtual devices that carry the computer's
// sound are never a microphone.
void tst_DeviceController::microphoneAtEntry()
{
    QFETCH(MicrophoneTable, microphones);
    QFETCH(QStringList, virtualNames);
    QFETCH(QString, systemDefault);
    QFETCH(QString, chosen);
    QFETCH(QStringList, offered);
    QVERIFY(m_soundServer.pactl({"set-default-source", systemDefault}));
    m_context->virtualDeviceNames = virtualNames;
    m_engine->microphones.clear();
    for (const auto &microphone : microphones)
        m_engine->microphones.insert(microphone.first, microphone.second);
    DeviceController &controller = devices();
    controller.refreshDevices();
    QCOMPARE(controller.currentMicrophoneId(), chosen);
    QStringList ids = controller.getMicrophoneIds();
    ids.sort();
    QCOMPARE(ids, offered);
}

void tst_DeviceController::refreshRepairsTheChoice()
{
    m_context->localData.insert("lastCameraId", "gone");
    m_context->localData.insert("lastMicId", "m1");
    m_context->localData.insert("lastSpeakerId", "gone");
    m_engine->currentSpeaker = QStringLiteral("s2");
    DeviceController &controller = devices();
    controller.setDeviceTest(true);
    QSignalSpy cameraChanged(&controller, &DeviceController::signal_cameraChanged);
    QSignalSpy microphoneChanged(&controller, &DeviceController::signal_microphoneChanged);
    QSignalSpy speakerChanged(&controller, &DeviceController::signal_speakerChanged);
    QSignalSpy status(&controller, &DeviceController::signal_streamDeviceStatusUpdated);

    controller.refreshDevices();
    QCOMPARE(m_engine->deviceRefreshes, 1);
    QCOMPARE(controller.getCameraName("c2"), QStringLiteral("FaceTime HD"));
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c2"));
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m1")); // still listed
    QCOMPARE(controller.currentSpeakerId(), QStringLiteral("s2"));    // the engine's
    QCOMPARE(m_context->getLocalData("lastCameraId"), QStringLiteral("c2"));
    QCOMPARE(m_context->getLocalData("lastSpeakerId"), QStringLiteral("s2"));
    QVERIFY(!controller.isDeviceTested()); // a tested device was replaced
    QVERIFY(controller.isDevicesRefreshed());
    QCOMPARE(caught(cameraChanged), QStringList{"c2"});
    QCOMPARE(microphoneChanged.count(), 0);
    QCOMPARE(caught(speakerChanged), QStringList{"s2"});
    QCOMPARE(caught(status), (QStringList{"U,1,1", "U,2,1"}));
    QCOMPARE(controller.getDeviceNameByType(StreamDeviceType_Microphone),
             QStringLiteral("USB Mic"));
    QCOMPARE(controller.getCameraNames({"c1", "x", "c2"}),
             (QStringList{"USB Cam", "", "FaceTime HD"}));

    // Nothing changed: only the speaker is announced again.
    controller.setDeviceTest(true);
    controller.refreshDevices();
    QVERIFY(controller.isDeviceTested());
    QCOMPARE(cameraChanged.count(), 1);
    QCOMPARE(caught(speakerChanged), (QStringList{"s2", "s2"}));

    // The engine's speaker unknown: the first in choice order.
    m_engine->speakers = {{"s3", "USB Speaker"}, {"s4", "Default output"}};
    controller.refreshDevices();
    QCOMPARE(controller.currentSpeakerId(), QStringLiteral("s4"));
}

void tst_DeviceController::refreshWithoutEngineEmptiesEverything()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    QVERIFY(!controller.currentCameraId().isEmpty());
    StreamContext::streamContext = nullptr;
    QSignalSpy speakerChanged(&controller, &DeviceController::signal_speakerChanged);
    QSignalSpy cameraChanged(&controller, &DeviceController::signal_cameraChanged);

    controller.refreshDevices();
    QVERIFY(controller.getCameraIds().isEmpty());
    QVERIFY(controller.currentCameraId().isEmpty());
    QVERIFY(controller.currentMicrophoneId().isEmpty());
    QVERIFY(controller.currentSpeakerId().isEmpty());
    QCOMPARE(controller.getSpeakerStatus(), StreamDeviceStatus_NoDevice);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_NoDevice);
    QCOMPARE(speakerChanged.count() + cameraChanged.count(), 0);
}

void tst_DeviceController::unpluggedCurrentCameraSkipsCamerasWithErrors()
{
    m_engine->cameras = {{"a", "Cam A"}, {"b", "Cam B"}, {"c", "Cam C"}};
    DeviceController &controller = devices();
    controller.refreshDevices();
    QCOMPARE(controller.currentCameraId(), QStringLiteral("a"));
    // Camera b fails, then the user goes back to a: b keeps its error history.
    controller.updateCurrentCamera("b");
    emitDeviceError(2);
    controller.updateCurrentCamera("a");
    controller.enterClassRoom(true);
    controller.enterStreamRoom(true);
    QSignalSpy state(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy status(&controller, &DeviceController::signal_streamDeviceStatusUpdated);

    m_engine->cameras.remove("a");
    emitDeviceEvent(StreamDeviceType_Camera, "a", StreamDeviceWorkingState_Removed);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c"));
    QCOMPARE(m_context->getLocalData("lastCameraId"), QStringLiteral("c"));
    QCOMPARE(caught(state), QStringList{"1,a,2"});
    QCOMPARE(caught(status), QStringList{"U,1,1"});
    QCOMPARE(m_reports->arguments("ReportAVKeyEvent::reportChangeDevice").last(),
             (QVariantList{1, "Cam C", 2, 2}));

    // The same through a refresh.
    m_engine->cameras.remove("c");
    controller.refreshDevices();
    QCOMPARE(controller.currentCameraId(), QStringLiteral("b"));
}

void tst_DeviceController::eventsForDevicesNotListedChangeNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");

    // c1 is still listed by the engine after the removal event.
    QTest::newRow("camera-removed-but-listed") << 1 << "c1" << 2 << "FaceTime HD";
    QTest::newRow("camera-unknown-fails") << 1 << "x" << 3 << "FaceTime HD";
    QTest::newRow("camera-listed-added-again") << 1 << "c1" << 1 << "FaceTime HD";
    QTest::newRow("camera-other-state") << 1 << "c1" << 9 << "FaceTime HD";
    QTest::newRow("microphone-unknown-removed") << 2 << "x" << 2 << "内建麦克风";
    QTest::newRow("speaker-added-not-listed") << 3 << "x" << 1 << "Headphones";
    QTest::newRow("all-devices-not-list-change") << 0 << "" << 1 << "";
}

void tst_DeviceController::eventsForDevicesNotListedChangeNothing()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(int, state);
    QFETCH(QString, name);

    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.enterClassRoom(true);
    controller.enterStreamRoom(true);
    const QString camera = controller.currentCameraId();
    QSignalSpy inRoom(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy outOfRoom(&controller, &DeviceController::signal_outClassDeviceStateChanged);

    emitDeviceEvent(StreamDeviceType(type), id, StreamDeviceWorkingState(state));
    QCOMPARE(m_reports->arguments("ReportAVKeyEvent::reportChangeDevice"),
             QList<QVariantList>{(QVariantList{type, name, state, 0})});
    QCOMPARE(inRoom.count() + outOfRoom.count(), 0);
    QCOMPARE(controller.currentCameraId(), camera);
}

void tst_DeviceController::pluggedInCameras()
{
    m_engine->cameras.clear();
    DeviceController &controller = devices();
    controller.refreshDevices();
    QVERIFY(controller.currentCameraId().isEmpty());
    QSignalSpy outOfRoom(&controller, &DeviceController::signal_outClassDeviceStateChanged);
    QSignalSpy status(&controller, &DeviceController::signal_outClassStreamDeviceStatusUpdated);

    // The only camera becomes current.
    m_engine->cameras = {{"a", "Cam A"}};
    emitDeviceEvent(StreamDeviceType_Camera, "a", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("a"));
    QCOMPARE(caught(outOfRoom), QStringList{"1,a,1"});
    QCOMPARE(caught(status), QStringList{"U,1,1"});

    // A second one while the current camera works: the choice stays.
    m_engine->cameras.insert("b", "Cam B");
    emitDeviceEvent(StreamDeviceType_Camera, "b", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("a"));

    // A third one while the current camera fails takes over.
    emitDeviceEvent(StreamDeviceType_Camera, "a", StreamDeviceWorkingState_Failed);
    emitDeviceEvent(StreamDeviceType_Camera, "b", StreamDeviceWorkingState_Failed);
    QCOMPARE(controller.getCameraStatus(kUserId), StreamDeviceStatus_Failed);
    m_engine->cameras.insert("c", "Cam C");
    emitDeviceEvent(StreamDeviceType_Camera, "c", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c"));
    QCOMPARE(m_context->getLocalData("lastCameraId"), QStringLiteral("c"));
    // The failure list was emptied: going back to b, it counts as working.
    controller.updateCameraId("b");
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Normal);

    // A failing camera that works again is reported as added.
    emitDeviceEvent(StreamDeviceType_Camera, "b", StreamDeviceWorkingState_OpenFailed);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Failed);
    emitDeviceEvent(StreamDeviceType_Camera, "b", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Normal);
    QCOMPARE(caught(outOfRoom).last(), QStringLiteral("1,b,1"));

    // A failure event for a camera the engine no longer lists is a removal.
    m_engine->cameras.remove("b");
    emitDeviceEvent(StreamDeviceType_Camera, "b", StreamDeviceWorkingState_Failed);
    QCOMPARE(caught(outOfRoom).last(), QStringLiteral("1,b,2"));
    QCOMPARE(controller.currentCameraId(), QStringLiteral("a"));
}

void tst_DeviceController::audioDeviceEvents()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m2")); // built in
    QSignalSpy outOfRoom(&controller, &DeviceController::signal_outClassDeviceStateChanged);

    emitDeviceEvent(StreamDeviceType_Microphone, "m2", StreamDeviceWorkingState_Failed);
    QCOMPARE(controller.getMicrophoneStatus(QString()), StreamDeviceStatus_Failed);
    m_engine->microphones.remove("m2");
    emitDeviceEvent(StreamDeviceType_Microphone, "m2", StreamDeviceWorkingState_Removed);
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m1"));
    QCOMPARE(m_context->getLocalData("lastMicId"), QStringLiteral("m1"));
    QCOMPARE(controller.getMicrophoneStatus(QString()), StreamDeviceStatus_Normal);

    m_engine->microphones.clear();
    emitDeviceEvent(StreamDeviceType_Microphone, "m1", StreamDeviceWorkingState_Removed);
    QVERIFY(controller.currentMicrophoneId().isEmpty());
    QCOMPARE(controller.getMicrophoneStatus(QString()), StreamDeviceStatus_NoDevice);

    // The only microphone plugged in becomes current.
    m_engine->microphones = {{"m3", "Headset"}};
    emitDeviceEvent(StreamDeviceType_Microphone, "m3", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m3"));

    // Speakers: a failure is kept, a second speaker does not take over.
    const QString speaker = controller.currentSpeakerId();
    emitDeviceEvent(StreamDeviceType_Speaker, speaker, StreamDeviceWorkingState_Failed);
    QCOMPARE(controller.getSpeakerStatus(), StreamDeviceStatus_Failed);
    m_engine->speakers.insert("s9", "Monitor");
    emitDeviceEvent(StreamDeviceType_Speaker, "s9", StreamDeviceWorkingState_Added);
    QCOMPARE(controller.currentSpeakerId(), speaker);
    QCOMPARE(
            caught(outOfRoom),
            (QStringList{"2,m2,3", "2,m2,2", "2,m1,2", "2,m3,1", "3," + speaker + ",3", "3,s9,1"}));
}

void tst_DeviceController::listChangedRepairsAndLeavesEmptySpeaker()
{
    m_engine->speakers.clear();
    m_engine->microphones.clear();
    DeviceController &controller = devices();
    controller.refreshDevices();
    QVERIFY(controller.currentSpeakerId().isEmpty());
    QVERIFY(controller.currentMicrophoneId().isEmpty());
    emitDeviceError(2);
    QSignalSpy outOfRoom(&controller, &DeviceController::signal_outClassDeviceStateChanged);
    QSignalSpy status(&controller, &DeviceController::signal_outClassStreamDeviceStatusUpdated);

    m_engine->speakers = {{"s1", "Speakers"}};
    m_engine->microphones = {{"m7", "USB Mic"}, {"m8", "内建麦克风"}};
    emitDeviceEvent(StreamDeviceType_None, QString(), StreamDeviceWorkingState_ListChanged);
    QVERIFY(controller.currentSpeakerId().isEmpty());
    // The first the table yields, not the choice order.
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m7"));
    // The failing camera is replaced.
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c1"));
    QCOMPARE(caught(outOfRoom), QStringList{"0,,5"});
    QCOMPARE(caught(status), (QStringList{"U,1,1", "U,2,1"}));
    QCOMPARE(m_reports->arguments("ReportAVKeyEvent::reportChangeDevice").last(),
             (QVariantList{0, QString(), 5, 5}));

    // A chosen speaker that went away is replaced by the first listed.
    controller.updateSpeakerId("s1");
    m_engine->speakers = {{"s5", "B"}, {"s4", "A"}};
    emitDeviceEvent(StreamDeviceType_None, QString(), StreamDeviceWorkingState_ListChanged);
    QCOMPARE(controller.currentSpeakerId(), QStringLiteral("s4"));
}

void tst_DeviceController::eventsWithoutUserAreIgnored()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    m_context->currentUser = nullptr;
    QSignalSpy outOfRoom(&controller, &DeviceController::signal_outClassDeviceStateChanged);
    m_engine->cameras.remove("c2");
    emitDeviceEvent(StreamDeviceType_Camera, "c2", StreamDeviceWorkingState_Removed);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c2"));
    QVERIFY(m_reports->arguments("ReportAVKeyEvent::reportChangeDevice").isEmpty());
    QCOMPARE(outOfRoom.count(), 0);
    QVERIFY(!controller.needTestCamera());
}

void tst_DeviceController::cameraErrorBeforeMediaRoomShownOnEntering()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.enterClassRoom(true);
    QSignalSpy state(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy errors(&controller, &DeviceController::signal_deviceError);
    LogCapture log;

    emitDeviceError(2);
    QCOMPARE(state.count(), 0);
    QCOMPARE(caught(errors), QStringList{"2,device error"});
    QVERIFY(log.contains("DeviceController::onDeviceError: errorCode=2, errorString=device error"));
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Failed);

    // A second report changes nothing but is passed on.
    emitDeviceError(2);
    QCOMPARE(errors.count(), 2);

    controller.enterStreamRoom(true);
    QCOMPARE(caught(state), QStringList{"1,c2,4"});

    // In the media room a further camera's error shows at once.
    controller.updateCurrentCamera("c1");
    state.clear();
    emitDeviceError(2);
    QCOMPARE(caught(state), QStringList{"1,c1,4"});

    // Codes other than the three devices are only passed on.
    emitDeviceError(10000);
    QCOMPARE(caught(errors).last(), QStringLiteral("10000,device error"));
    QCOMPARE(state.count(), 1);
}

void tst_DeviceController::cameraErrorShownAtOnceWhenEngineReportsReady()
{
    m_engine->cameraReadyReports = true;
    DeviceController &controller = devices();
    controller.refreshDevices();
    QSignalSpy state(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy status(&controller, &DeviceController::signal_streamDeviceStatusUpdated);

    // Before the class room nothing is shown.
    emitDeviceError(2);
    QCOMPARE(state.count(), 0);
    controller.resetCurrentCameraError();
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Normal);

    controller.enterClassRoom(true);
    emitDeviceError(2);
    QCOMPARE(caught(state), QStringList{"1,c2,4"});
    QCOMPARE(caught(status), QStringList{"U,1,4"});
    // Nothing more is shown on entering the media room: the engine reports.
    controller.enterStreamRoom(true);
    QCOMPARE(state.count(), 1);
    // The camera turned out to work.
    controller.resetCurrentCameraError();
    QCOMPARE(caught(status).last(), QStringLiteral("U,1,1"));
}

void tst_DeviceController::unauthorizedDevices()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    emitDeviceError(2, false);
    emitDeviceError(3, false);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_NotAuthorized);
    QCOMPARE(controller.getMicrophoneStatus(kUserId), StreamDeviceStatus_NotAuthorized);
    // Other users' statuses are theirs, not ours.
    QCOMPARE(controller.getCameraStatus("someone"), StreamDeviceStatus_Normal);

    emitDeviceError(2, true);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Failed);
    controller.retest();
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Normal);
    QCOMPARE(controller.getMicrophoneStatus(QString()), StreamDeviceStatus_NotAuthorized);
}

void tst_DeviceController::userChoice()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    QSignalSpy cameraChanged(&controller, &DeviceController::signal_cameraChanged);
    QSignalSpy state(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy microphoneChanged(&controller, &DeviceController::signal_microphoneChanged);
    QSignalSpy speakerChanged(&controller, &DeviceController::signal_speakerChanged);

    controller.updateCurrentCamera("c2"); // the current one
    QCOMPARE(cameraChanged.count(), 0);
    controller.updateCurrentCamera("c1");
    QCOMPARE(caught(cameraChanged), QStringList{"c1"});
    QCOMPARE(m_context->getLocalData("lastCameraId"), QStringLiteral("c1"));

    // Leaving a failing camera reports the new one as working.
    emitDeviceError(2);
    controller.updateCurrentCamera("c2");
    QCOMPARE(caught(state), QStringList{"1,c2,1"});
    QCOMPARE(cameraChanged.count(), 1);

    emitDeviceError(3);
    controller.updateCurrentMicrophone("m1");
    QCOMPARE(caught(microphoneChanged), QStringList{"m1"});
    controller.updateCurrentMicrophone("m2");
    QCOMPARE(controller.getMicrophoneStatus(QString()), StreamDeviceStatus_Normal);
    controller.updateCurrentSpeaker("s2");
    QCOMPARE(caught(speakerChanged), QStringList{"s2"});
    QCOMPARE(m_context->getLocalData("lastSpeakerId"), QStringLiteral("s2"));

    // An engine that cannot test a device leaves its choice alone.
    m_engine->setTestItems({"speaker"});
    controller.updateCurrentCamera("c1");
    controller.updateCurrentMicrophone("m1");
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c2"));
    QCOMPARE(controller.currentMicrophoneId(), QStringLiteral("m2"));
}

void tst_DeviceController::statusAnnouncedToTheClass()
{
    LoopbackImSession imSession(kUserId);
    imSession.join(kUserId, "Student", "student", "A", "room1");
    ImSession::imSession = &imSession;
    DefaultStreamSession session;
    Q_EMIT session.signal_enteredStreamRoom("room1");
    session.onEnableSend(true);
    StreamContext::streamSession = &session;

    DeviceController &controller = devices();
    const QString cameraStream = controller.getPublishCameraStreamId();
    const QString screenStream = controller.getPublishScreenStreamId();
    QVERIFY(!cameraStream.isEmpty());
    session.addStream(cameraStream, StreamType_Video, StreamPlayMode_Seat);
    session.addStream(screenStream, StreamType_Screen, StreamPlayMode_Main);
    controller.refreshDevices();
    imSession.messages.clear();
    auto sentStatuses = [&] {
        QStringList statuses;
        for (const LoopbackImSession::Message &sent : qAsConst(imSession.messages)) {
            const QJsonObject message = QJsonDocument::fromJson(sent.message.toUtf8()).object();
            if (message.value("api") == QLatin1String("updateStreamDeviceStatus"))
                statuses.append(QStringLiteral("%1,%2").arg(message.value("streamType").toString(),
                                                            message.value("status").toString()));
        }
        imSession.messages.clear();
        return statuses;
    };

    // Outside the class room nothing goes out.
    controller.notifyCameraStatusChanged();
    QVERIFY(sentStatuses().isEmpty());

    controller.enterClassRoom(true);
    controller.enterStreamRoom(true);
    emitDeviceEvent(
            StreamDeviceType_Camera, controller.currentCameraId(), StreamDeviceWorkingState_Failed);
    QCOMPARE(sentStatuses(), QStringList{"1,4"});

    // The shared screen carries the microphone's status too.
    m_classController->setScreenSharing(true);
    emitDeviceEvent(StreamDeviceType_Microphone,
                    controller.currentMicrophoneId(),
                    StreamDeviceWorkingState_Failed);
    QCOMPARE(sentStatuses(), (QStringList{"2,4", "2,4"}));

    StreamContext::streamSession = nullptr;
    ImSession::imSession = nullptr;
    StreamSession::s_shareSessionMemoment->reset();
}

void tst_DeviceController::testItems_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("needLianMai");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("voiceWatch");
    QTest::addColumn<QStringList>("engineItems");
    QTest::addColumn<QStringList>("expected");

    const QStringList all{"camera", "microphone", "speaker"};
    const QStringList speakerOnly{"speaker"};
    QTest::newRow("student-1v1") << "student" << 1 << false << "" << false << all << all;
    QTest::newRow("student-engine-without-camera")
            << "student" << 1 << false << "" << false << QStringList{"microphone", "speaker"}
            << QStringList{"microphone", "speaker"};
    QTest::newRow("assistant-1v1-voice-watch") << "assistant" << 1 << false << "" << true << all
                                               << QStringList{"microphone", "speaker"};
    QTest::newRow("assistant-1v1-no-voice-watch")
            << "assistant" << 1 << false << "" << false << all << speakerOnly;
    QTest::newRow("assistant-1vN-voice-watch")
            << "assistant" << 2 << false << "" << true << all << speakerOnly;
    QTest::newRow("large-class-student-no-stage")
            << "student" << 3 << false << "" << false << all << speakerOnly;
    QTest::newRow("large-class-student-stage-backup-mix")
            << "student" << 3 << true << "true" << false << all << all;
    QTest::newRow("large-class-auditor-stage-backup-mix")
            << "auditor" << 3 << true << "true" << false << all << speakerOnly;
    QTest::newRow("large-class-auditor-backup-mix-not-exactly-true")
            << "auditor" << 3 << true << "TRUE" << false << all << all;
    QTest::newRow("ibl-student") << "student" << 1000 << true << "" << false << all << speakerOnly;
    QTest::newRow("ibl-teacher") << "teacher" << 1000 << false << "" << false << all << all;
    QTest::newRow("teacher-engine-without-tests")
            << "teacher" << 1 << false << "" << false << QStringList() << QStringList();
}

void tst_DeviceController::testItems()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(bool, needLianMai);
    QFETCH(QString, backupMixStream);
    QFETCH(bool, voiceWatch);
    QFETCH(QStringList, engineItems);
    QFETCH(QStringList, expected);

    UserManager::soleInstance->reset();
    setUser(role);
    setClass(needLianMai);
    m_context->appMode = appMode;
    m_context->setParameter("backupMixStream", backupMixStream);
    m_engine->setTestItems(engineItems);
    devices().setVoiceWatchEnabled(voiceWatch);

    QCOMPARE(devices().getTestItems(), expected);

    StreamContext::streamContext = nullptr;
    QVERIFY(devices().getTestItems().isEmpty());
}

void tst_DeviceController::deviceDialogDecision_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("expected");

    QTest::newRow("before-any-test") << "untested" << true;
    QTest::newRow("before-any-test-nothing-to-test") << "untested-no-items" << true;
    QTest::newRow("tested-all-listed") << "tested" << false;
    QTest::newRow("rejoin-with-camera-gone") << "skip-camera-gone" << false;
    QTest::newRow("camera-gone") << "camera-gone" << true;
    QTest::newRow("no-cameras") << "no-cameras" << true;
    QTest::newRow("empty-camera-id") << "empty-camera-id" << true;
    QTest::newRow("empty-microphone-id") << "empty-microphone-id" << true;
    QTest::newRow("empty-speaker-id") << "empty-speaker-id" << false;
    QTest::newRow("speaker-gone") << "speaker-gone" << true;
    QTest::newRow("camera-failing") << "camera-failing" << true;
    QTest::newRow("speaker-failing") << "speaker-failing" << true;
    QTest::newRow("camera-gone-but-not-tested") << "camera-gone-no-camera-test" << false;
}

void tst_DeviceController::deviceDialogDecision()
{
    QFETCH(QString, situation);
    QFETCH(bool, expected);

    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.setDeviceTest(!situation.startsWith("untested"));
    if (situation == "untested-no-items")
        m_engine->setTestItems({});
    else if (situation == "skip-camera-gone") {
        controller.setSkipDeviceDialog(true);
        m_engine->cameras.remove(controller.currentCameraId());
    } else if (situation == "camera-gone")
        m_engine->cameras.remove(controller.currentCameraId());
    else if (situation == "camera-gone-no-camera-test") {
        m_engine->setTestItems({"microphone", "speaker"});
        m_engine->cameras.remove(controller.currentCameraId());
    } else if (situation == "no-cameras") {
        m_engine->cameras.clear();
        controller.refreshDevices();
        controller.setDeviceTest(true);
    } else if (situation == "empty-camera-id")
        controller.updateCameraId(QString());
    else if (situation == "empty-microphone-id")
        controller.updateMicrophoneId(QString());
    else if (situation == "empty-speaker-id")
        controller.updateSpeakerId(QString());
    else if (situation == "speaker-gone")
        m_engine->speakers.remove(controller.currentSpeakerId());
    else if (situation == "camera-failing")
        emitDeviceError(2);
    else if (situation == "speaker-failing")
        emitDeviceError(4);

    QCOMPARE(controller.needShowDeviceDialog(), expected);
}

void tst_DeviceController::retestClearsFailures()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.enterClassRoom(true);
    emitDeviceError(2);
    emitDeviceError(3);
    emitDeviceError(4);
    QSignalSpy state(&controller, &DeviceController::signal_deviceStateChanged);
    QSignalSpy status(&controller, &DeviceController::signal_streamDeviceStatusUpdated);

    controller.retest();
    QCOMPARE(caught(state), (QStringList{"1,c2,1", "0,,5"}));
    QCOMPARE(controller.getSpeakerStatus(), StreamDeviceStatus_Normal);
    // The refresh's own announcements, then the class's.
    QCOMPARE(caught(status), (QStringList{"U,1,4", "U,2,4", "U,1,1", "U,2,1"}));
    // Retested, the camera is chosen like any other again.
    QCOMPARE(controller.findNewCurrentCamera(), QStringLiteral("c2"));

    // Outside the class room only the list change goes out.
    controller.enterClassRoom(false);
    emitDeviceError(2);
    state.clear();
    controller.retest();
    QCOMPARE(caught(state), QStringList{"0,,5"});
}

void tst_DeviceController::leavingClassKeepsErrorHistory()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.enterClassRoom(true);
    controller.enterStreamRoom(true);
    controller.setSkipDeviceDialog(true);
    controller.setVoiceWatchEnabled(true);
    controller.enableMicrophone(false);
    emitDeviceError(2);
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Failed);

    controller.enterClassRoom(false);
    QVERIFY(!controller.isInClassRoom());
    QVERIFY(!controller.isInStreamRoom());
    QVERIFY(!controller.isSkipDeviceDialog());
    QVERIFY(!controller.isVoiceWatchEnabled());
    QVERIFY(controller.isMicrophoneEnabled());
    QVERIFY(!controller.isDevicesRefreshed());
    QCOMPARE(controller.getCameraStatus(QString()), StreamDeviceStatus_Normal);
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c2"));
    // In the next class the camera that failed is chosen last.
    QCOMPARE(controller.findNewCurrentCamera(), QStringLiteral("c1"));
    controller.updateCameraId("c1");
    m_engine->cameras.remove("c1");
    m_engine->cameras.insert("c3", "Cam 3");
    controller.refreshDevices();
    QCOMPARE(controller.currentCameraId(), QStringLiteral("c3"));
}

void tst_DeviceController::testResultsFollowTheChosenDevices()
{
    DeviceController &controller = devices();
    controller.refreshDevices();
    QSignalSpy enabled(&controller, &DeviceController::signal_microphoneEnabled);
    controller.enableMicrophone(true); // already
    controller.enableMicrophone(false);
    QCOMPARE(caught(enabled), QStringList{"false"});

    controller.setDeviceTestResult("c2", DeviceController::DeviceTestResult_Fault);
    controller.setDeviceTestResult("m2", DeviceController::DeviceTestResult_Works);
    controller.updateCameraId("c1");
    QCOMPARE(controller.getDeviceTestResult("c2"), 0);
    QCOMPARE(controller.getDeviceTestResult("m2"), 1);
    controller.setDeviceTest(true);
    QCOMPARE(controller.getDeviceTestResult("m2"), 1);
    controller.setDeviceTest(false);
    QCOMPARE(controller.getDeviceTestResult("m2"), 0);

    auto *frame = new QFrame;
    controller.setCameraPreview(frame);
    QCOMPARE(controller.getCameraPreview(), frame);
    delete frame;
    QVERIFY(!controller.getCameraPreview());
    QVERIFY(controller.getSpeakerTestAudioFile().endsWith("/speaker_test.wav"));
}

void tst_DeviceController::promptSound()
{
    DeviceController &controller = devices();
    LogCapture log;
    const QString missing = TestEnvironment::root() + "/missing.wav";
    QVERIFY(!controller.playNormalAudio(missing));
    QVERIFY(log.contains("cannot find audio file,play failed! path:" + missing));
    QVERIFY(!controller.findChild<QMediaPlayer *>());

    // The sound the installation ships for the speaker test.
    const QString first = TestEnvironment::sourceDir() + "/resources/speaker_test.wav";
    QVERIFY(QFileInfo::exists(first));
    const QString second = TestEnvironment::writeFile(TestEnvironment::root() + "/second.wav",
                                                      QByteArray(64, '\0'));
    QVERIFY(controller.playNormalAudio(first));
    QVERIFY(controller.playNormalAudio(second));
    const QList<QMediaPlayer *> players = controller.findChildren<QMediaPlayer *>();
    QCOMPARE(players.size(), 1);
    QCOMPARE(players.first()->volume(), 80);
    // The player keeps the first sound it loaded.
    QCOMPARE(players.first()->media().request().url(), QUrl::fromLocalFile(first));
}

// The speaker chosen in the settings plays the client's sound at once: the
// engine is told, and a sound already playing and one started later both
// play to that sink. A later run starts on the speaker remembered.
// A player's first stream on the sound server is replaced by another soon
// after it starts (on a slow machine seconds later): each check is of the
// process's streams as they are, and the next run begins as a new process
// does, its streams, those remade later too, on the server's default.
void tst_DeviceController::chosenSpeakerPlaysEverySound()
{
    QVERIFY(m_soundServer.pactl({"set-default-sink", "usbmic"}));
    m_engine->speakers = {{"usbmic", "USB Mic"}, {"builtin", "Built-in Audio"}};
    const QString tone
            = TestMedia::writeTone(TestEnvironment::root() + "/speaker-choice.wav", 60000);
    QVERIFY(!tone.isEmpty());
    DeviceController &controller = devices();
    controller.refreshDevices();
    controller.updateCurrentSpeaker("usbmic");
    const auto before = playingTone(tone);
    QTRY_COMPARE_WITH_TIMEOUT(ownStreamSinks(m_soundServer), QStringList{"usbmic"}, 20000);

    controller.updateCurrentSpeaker("builtin");
    QCOMPARE(m_engine->speakersSet.value(m_engine->speakersSet.size() - 1),
             QStringLiteral("builtin"));
    QTRY_COMPARE_WITH_TIMEOUT(ownStreamSinks(m_soundServer), QStringList{"builtin"}, 20000);
    const auto after = playingTone(tone);
    QTRY_COMPARE_WITH_TIMEOUT(
            ownStreamSinks(m_soundServer), (QStringList{"builtin", "builtin"}), 20000);
    QCOMPARE(m_context->getLocalData("lastSpeakerId"), QStringLiteral("builtin"));

    // The next run, with both sounds back on the sound server's default:
    // the remembered speaker takes them as the devices are read.
    m_classController.reset();
    QVERIFY(PulseAudioClient::instance().routeOwnPlayback("usbmic"));
    QTRY_COMPARE_WITH_TIMEOUT(
            ownStreamSinks(m_soundServer), (QStringList{"usbmic", "usbmic"}), 20000);
    devices().refreshDevices();
    QCOMPARE(devices().currentSpeakerId(), QStringLiteral("builtin"));
    QTRY_COMPARE_WITH_TIMEOUT(
            ownStreamSinks(m_soundServer), (QStringList{"builtin", "builtin"}), 20000);
}

QTEST_MAIN(tst_DeviceController)
#include "tst_devicecontroller.moc"
