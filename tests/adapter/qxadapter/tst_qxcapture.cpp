#include "adapter/imsession/imsession.h"
#include "adapter/qxadapter/qxcameracaptureadapter.h"
#include "adapter/qxadapter/qxmediacallback.h"
#include "adapter/qxadapter/qxscreencaptureadapter.h"
#include "adapter/qxadapter/qxstreamsession.h"
#include "adapter/qxmixstreamprovider.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "loopbackimsession.h"
#include "model/classentry.h"

#include <vekmediasdk.h>
#include <vekmediasdktest.h>

#include <QFrame>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>
#include <thread>
#include <vector>

/*
 * The maker engine's publishers against the framework stand-in: the calls
 * and their order as the framework gets them (its journal), the stream
 * session's aspect messages, the capture events turned into signals on the
 * GUI thread, and a snapshot provider's frames pushed into the framework
 * and handed back to the frame callback as the same picture.
 */
class tst_QxCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cameraStart_data();
    void cameraStart();
    void sendingFollowsTheSwitchAndTheAddress();
    void previewFollowsItsFrames();
    void cameraAndMicrophoneChangeWhileRunning();
    void noFrameworkNoCapture();
    void captureEventsReachTheGuiThread_data();
    void captureEventsReachTheGuiThread();
    void pushWithoutARoomIsANetworkError();
    void screenStart_data();
    void screenStart();
    void screenAreaMovesAndResizes();
    void providerFramesArePushed_data();
    void providerFramesArePushed();
    void audioSettingsOfAStoppedScreenCapture();

private:
    QStringList aspectMessages() const;

    ClientContext m_context;
    std::unique_ptr<ClassController> m_controller;
    std::unique_ptr<LoopbackImSession> m_imSession;
    std::unique_ptr<QxStreamSession> m_session;
};

namespace {

const int kWaitMs = 20000;
const QString address = QStringLiteral("rtmp://127.0.0.1/live/u1_1");

QString mediaCallbackCall(int kind)
{
    return QStringLiteral("Capture.SetMediaCallback(callback, %1, null)").arg(kind);
}

std::unique_ptr<QFrame> shownFrame(const QSize &size)
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(size);
    frame->show();
    return frame;
}

// A camera with the class's usual settings: 640 x 360 at 15 fps, 600 kbit/s.
void configure(QxCaptureAdapter &capture)
{
    capture.setEncodedResolution(QSize(640, 360));
    capture.setEncodedParameters(600000, 15);
}

void setClassCategory(ClientContext &context, const QString &category)
{
    delete context.currentClass;
    context.currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","category":"%1"})").arg(category));
}

} // namespace

void tst_QxCapture::init()
{
    ClientContext::clientContext = &m_context;
    m_controller = std::make_unique<StudentClassController>();
    m_context.classController = m_controller.get();
    StreamContext::setUserId(QStringLiteral("u1"));
    m_imSession = std::make_unique<LoopbackImSession>(QStringLiteral("u1"));
    m_imSession->join("u1", "Ann", "teacher", "app1", "r1");
    ImSession::imSession = m_imSession.get();
    m_session = std::make_unique<QxStreamSession>();
    emit m_session->signal_enteredStreamRoom("r1");
    m_session->onEnableSend(true);
    StreamContext::streamSession = m_session.get();
    m_imSession->messages.clear();

    VekMediaSdkTest::reset();
    VekMediaSdkTest::setDevices(1, {{"cam-a", "Camera A", true}, {"cam-b", "Camera B", false}});
    VekMediaSdkTest::setDevices(2, {{"mic-a", "Microphone A", true}});
    QVERIFY(VekMediaSdk::InitMediaSdk());
    VekMediaSdkTest::takeJournal();
}

void tst_QxCapture::cleanup()
{
    QVERIFY(VekMediaSdkTest::flushCallbacks(kWaitMs));
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
    VekMediaSdkTest::reset();
    StreamContext::streamSession = nullptr;
    m_session.reset();
    ImSession::imSession = nullptr;
    m_imSession.reset();
    m_context.classController = nullptr;
    m_controller.reset();
    delete std::exchange(m_context.currentClass, nullptr);
    ClientContext::clientContext = nullptr;
}

QStringList tst_QxCapture::aspectMessages() const
{
    QStringList found;
    for (const LoopbackImSession::Message &sent : m_imSession->messages) {
        if (sent.message.contains(QLatin1String("videoApsectRatio")))
            found.append(sent.message);
    }
    return found;
}

void tst_QxCapture::cameraStart_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QSize>("captureResolution");
    QTest::addColumn<QString>("captureParam");

    QTest::newRow("twice the encoded size")
            << "cam-a" << QSize() << "Capture.SetCaptureParam(1280, 720, 15)";
    QTest::newRow("a resolution of 1280x0 counts as unset")
            << "cam-a" << QSize(1280, 0) << "Capture.SetCaptureParam(1280, 720, 15)";
    QTest::newRow("the capture resolution")
            << "cam-a" << QSize(960, 540) << "Capture.SetCaptureParam(960, 540, 15)";
    QTest::newRow("sound only: the encoded size")
            << "" << QSize(960, 540) << "Capture.SetCaptureParam(640, 360, 15)";
}

void tst_QxCapture::cameraStart()
{
    QFETCH(QString, camera);
    QFETCH(QSize, captureResolution);
    QFETCH(QString, captureParam);
    QxCameraCaptureAdapter capture(nullptr);
    QxMediaCallback frames(4);
    auto seat = shownFrame(QSize(160, 90));
    configure(capture);
    capture.setDeviceId(camera, "mic-a");
    if (captureResolution.isValid())
        capture.setCaptureResolution(captureResolution);
    capture.setVideoOutputCallback(&frames);
    capture.setPreviewFrame(seat.get());
    capture.addPublishUrl(address);
    capture.enableSendStream(true);
    QVERIFY2(VekMediaSdkTest::journal().isEmpty(), "a stopped adapter only keeps its settings");

    capture.start();

    QVERIFY(!capture.isStoped());
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"CreateLiveCapture()",
                          QStringLiteral("Capture.SetCamera(\"%1\")").arg(camera),
                          "Capture.SetVideoInput(1)",
                          captureParam,
                          "Capture.SetEncodeParam(640, 360, 15)",
                          "Capture.SetCaptureCallback(callback, 0)",
                          "Capture.SetBitrate(600000)",
                          "Capture.SetMicrophone(\"mic-a\")",
                          mediaCallbackCall(4),
                          "Capture.StopPreview(false)",
                          "Capture.SetPreviewView(view)",
                          "Capture.StartPreview()",
                          "Capture.ClearPushUrls()",
                          "Capture.StopPush()",
                          QStringLiteral("Capture.AddPushUrl(\"%1\")").arg(address),
                          QStringLiteral("Capture.MutePushVideo(\"%1\", false)").arg(address),
                          "Capture.MuteAudio(false)",
                          "Capture.SetEncodeParam(640, 360, 15)",
                          "Capture.StartPush()"}));
    const QStringList aspects = aspectMessages();
    QCOMPARE(aspects.size(), 1);
    QVERIFY2(aspects.first().contains(R"("streamId": "u1_1")"), qPrintable(aspects.first()));
    QVERIFY(aspects.first().contains(QLatin1String("640")));

    // A second start changes nothing; stop gives the capture object back.
    capture.start();
    QCOMPARE(VekMediaSdkTest::journalOf({"CreateLiveCapture"}), QStringList());
    capture.stop();
    QCOMPARE(
            VekMediaSdkTest::takeJournal(),
            (QStringList{"Capture.StopPreview(false)", "Capture.StopPush()", "Capture.Release()"}));
    QVERIFY(capture.isStoped());
}

void tst_QxCapture::sendingFollowsTheSwitchAndTheAddress()
{
    QxCameraCaptureAdapter capture(nullptr);
    configure(capture);
    capture.setDeviceId("cam-a", "mic-a");
    QSignalSpy audio(&capture, &QxCaptureAdapter::signal_audioEnabled);
    capture.enableAudio(false);
    QCOMPARE(audio.count(), 1);
    capture.enableVideo(false);
    capture.addPublishUrl(address);
    capture.start();
    QVERIFY(VekMediaSdkTest::journalOf({"Capture.StartPush"}).isEmpty());
    VekMediaSdkTest::takeJournal();

    // The session's switch reaches the adapter; the sending is muted as set.
    emit m_session->signal_enableSendStream(true);
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"Capture.ClearPushUrls()",
                          "Capture.StopPush()",
                          QStringLiteral("Capture.AddPushUrl(\"%1\")").arg(address),
                          QStringLiteral("Capture.MutePushVideo(\"%1\", true)").arg(address),
                          "Capture.MuteAudio(true)",
                          "Capture.SetEncodeParam(640, 360, 15)",
                          "Capture.StartPush()"}));

    capture.addPublishUrl(address);
    capture.removePublishUrl("rtmp://127.0.0.1/live/other_1");
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList());
    QVERIFY(capture.hasPublishUrl(address));

    const QString moved = QStringLiteral("rtmp://127.0.0.1/live/u1_2");
    capture.addPublishUrl(moved);
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.AddPushUrl"}),
             QStringList{QStringLiteral("Capture.AddPushUrl(\"%1\")").arg(moved)});
    VekMediaSdkTest::takeJournal();

    capture.enableSendStream(false);
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList{"Capture.StopPush()"});
    QVERIFY(capture.hasPublishUrl(moved));

    capture.removePublishUrl(moved);
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"Capture.StopPush()", "Capture.ClearPushUrls()"}));
    // Sending switched on without an address sends nowhere.
    capture.enableSendStream(true);
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"Capture.ClearPushUrls()", "Capture.StopPush()"}));
    capture.stop();
}

void tst_QxCapture::previewFollowsItsFrames()
{
    QxCameraCaptureAdapter capture(nullptr);
    configure(capture);
    capture.setDeviceId("cam-a", QString());
    auto seat = shownFrame(QSize(160, 90));
    auto other = shownFrame(QSize(160, 90));
    auto test = shownFrame(QSize(320, 180));
    capture.setPreviewFrame(seat.get());
    capture.start();
    QCOMPARE(VekMediaSdkTest::drawnInto(seat.get()), QStringLiteral("preview"));
    VekMediaSdkTest::takeJournal();
    const QStringList previewCalls{"Capture.SetPreviewView"};

    // Resizing the preview frame attaches the view again; another widget's
    // resize does nothing.
    seat->resize(200, 120);
    other->resize(200, 120);
    QCOMPARE(VekMediaSdkTest::journalOf(previewCalls), QStringList{"Capture.SetPreviewView(view)"});
    VekMediaSdkTest::takeJournal();

    // A device test shows a copy of the seat's picture; the seat keeps the
    // preview, and a seat frame set meanwhile takes it at once.
    capture.setTestPreviewFrame(test.get());
    QCOMPARE(VekMediaSdkTest::drawnInto(seat.get()), QStringLiteral("preview"));
    QCOMPARE(VekMediaSdkTest::drawnInto(test.get()), QString());
    capture.setPreviewFrame(other.get());
    QCOMPARE(capture.previewFrame(), other.get());
    capture.setTestPreviewFrame(nullptr);
    QCOMPARE(capture.previewFrame(), other.get());
    QCOMPARE(VekMediaSdkTest::drawnInto(other.get()), QStringLiteral("preview"));
    QCOMPARE(VekMediaSdkTest::journalOf(previewCalls).size(), 1);

    capture.restartCamera();
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.StopPreview", "Capture.StartPreview"}),
             (QStringList{"Capture.StopPreview(false)", "Capture.StartPreview()"}));
    capture.stop();
}

void tst_QxCapture::cameraAndMicrophoneChangeWhileRunning()
{
    QxCameraCaptureAdapter capture(nullptr);
    configure(capture);
    capture.setDeviceId("cam-a", "mic-a");
    capture.start();
    VekMediaSdkTest::takeJournal();
    QSignalSpy microphone(&capture, &QxCaptureAdapter::signal_audioDeviceChanged);

    capture.setDeviceId("cam-b", "mic-a");
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"Capture.SetCamera(\"cam-b\")",
                          "Capture.SetCaptureParam(1280, 720, 15)"}));
    QCOMPARE(microphone.count(), 0);

    capture.setDeviceId("cam-b", "mic-b");
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList{"Capture.SetMicrophone(\"mic-b\")"});
    QCOMPARE(microphone.count(), 1);
    QCOMPARE(microphone.at(0).at(0).toString(), QStringLiteral("mic-b"));

    // A new frame rate or size reaches the capture and the class.
    m_imSession->messages.clear();
    capture.setEncodedResolution(QSize(320, 180));
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             (QStringList{"Capture.SetCaptureParam(640, 360, 15)",
                          "Capture.SetEncodeParam(320, 180, 15)"}));
    QCOMPARE(aspectMessages().size(), 1);

    capture.setMicrophoneMute(true);
    QVERIFY(capture.getMicrophoneMute());
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.SetMicrophoneVolume"}),
             QStringList{"Capture.SetMicrophoneVolume(true, 100)"});
    capture.stop();
}

void tst_QxCapture::noFrameworkNoCapture()
{
    VekMediaSdkTest::reset();
    QxCameraCaptureAdapter camera(nullptr);
    QxScreenCaptureAdapter screen(nullptr);
    camera.start();
    screen.start();
    QVERIFY(camera.isStoped());
    QVERIFY(screen.isStoped());
    QCOMPARE(VekMediaSdkTest::journal(),
             (QStringList{"CreateLiveCapture()", "CreateLiveCapture()"}));
    // Once the framework runs, the next start makes its capture.
    QVERIFY(VekMediaSdk::InitMediaSdk());
    camera.start();
    QVERIFY(!camera.isStoped());
    camera.stop();
}

void tst_QxCapture::captureEventsReachTheGuiThread_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("2001 network error")
            << 2001 << "signal_qxCaptureAdapterNetworkError()" << QVariantList();
    QTest::newRow("2002 network resumed")
            << 2002 << "signal_qxCaptureAdapterNetworkResume()" << QVariantList();
    QTest::newRow("2012 camera failed")
            << 2012 << "signal_deviceError(int,QString,bool)"
            << QVariantList{2, QStringLiteral("failed to open camera"), true};
    QTest::newRow("2013 microphone failed")
            << 2013 << "signal_deviceError(int,QString,bool)"
            << QVariantList{3, QStringLiteral("failed to open microphone"), true};
    QTest::newRow("1003 publishing started: nothing") << 1003 << QString() << QVariantList();
}

void tst_QxCapture::captureEventsReachTheGuiThread()
{
    QFETCH(int, event);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    StreamContextSignal *signals_ = StreamContext::signalObject();
    QList<QVariantList> received;
    QList<bool> onGuiThread;
    const auto record = [&](const QVariantList &values) {
        received.append(values);
        onGuiThread.append(QThread::currentThread() == qApp->thread());
    };
    QObject receiver;
    connect(signals_, &StreamContextSignal::signal_qxCaptureAdapterNetworkError, &receiver, [&] {
        record({QStringLiteral("signal_qxCaptureAdapterNetworkError()")});
    });
    connect(signals_, &StreamContextSignal::signal_qxCaptureAdapterNetworkResume, &receiver, [&] {
        record({QStringLiteral("signal_qxCaptureAdapterNetworkResume()")});
    });
    connect(signals_,
            &StreamContextSignal::signal_deviceError,
            &receiver,
            [&](int kind, const QString &text, bool authorized) {
                record({QStringLiteral("signal_deviceError(int,QString,bool)"),
                        kind,
                        text,
                        authorized});
            });

    // Told on a thread of the framework's own.
    QxCaptureCallback callback;
    std::thread framework([&] { callback.OnCaptureEvent(event, 0, nullptr, nullptr); });
    framework.join();
    QVERIFY(received.isEmpty());
    QCoreApplication::processEvents();

    if (signal.isEmpty()) {
        QVERIFY(received.isEmpty());
        return;
    }
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first(), QVariantList{signal} + arguments);
    QVERIFY(onGuiThread.first());
}

void tst_QxCapture::pushWithoutARoomIsANetworkError()
{
    // No media room server is set: the framework cannot push. The signal
    // comes from the framework's thread: it is counted as the GUI thread
    // receives it (a spy would count it on the framework's thread).
    int networkErrors = 0;
    QObject receiver;
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_qxCaptureAdapterNetworkError,
            &receiver,
            [&networkErrors] { ++networkErrors; });
    QxCameraCaptureAdapter capture(nullptr);
    configure(capture);
    capture.addPublishUrl(address);
    capture.enableSendStream(true);
    capture.start();
    QTRY_VERIFY_WITH_TIMEOUT(networkErrors > 0, kWaitMs);
    capture.stop();
}

void tst_QxCapture::screenStart_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("classModeFlag");

    QTest::newRow("large class (mode 1)") << "largeClass" << true;
    QTest::newRow("mode 2") << "2" << true;
    QTest::newRow("1vsN (mode 3)") << "1vsN" << false;
}

void tst_QxCapture::screenStart()
{
    QFETCH(QString, category);
    QFETCH(bool, classModeFlag);
    setClassCategory(m_context, category);
    QxScreenCaptureAdapter screen(nullptr);
    QxMediaCallback frames(3);
    screen.setEncodedResolution(QSize(1280, 720));
    screen.setEncodedParameters(800000, 10);
    screen.setDeviceId(QString(), "mic-a");
    screen.setVideoOutputCallback(&frames);

    screen.start();

    QStringList expected{"CreateLiveCapture()",
                         "Capture.SetVideoInput(0)",
                         "Capture.SetEncodeParam(1280, 720, 10)",
                         "Capture.SetCaptureSource(2)",
                         "Capture.SetCaptureCallback(callback, 0)",
                         "Capture.SetBitrate(800000)",
                         "Capture.SetMicrophone(\"mic-a\")",
                         "Capture.MuteAudio(false)",
                         "Capture.EnableSpeakerCapture(false, null)",
                         "Capture.SetScreenArea(0, 0, 0, -1, -1, 10)",
                         "Capture.SetCaptureSource(2)",
                         "Capture.StopPush()",
                         "Capture.StopPreview(false)",
                         mediaCallbackCall(3),
                         "Capture.StartPreview()",
                         "Capture.StartPush()",
                         "Capture.StopPreview(false)",
                         "Capture.StartPreview()"};
    if (classModeFlag)
        expected << "Capture.SetClassModeFlag(true)";
    QCOMPARE(VekMediaSdkTest::takeJournal(), expected);

    screen.stop();
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.SetClassModeFlag"}),
             QStringList{"Capture.SetClassModeFlag(false)"});
}

void tst_QxCapture::screenAreaMovesAndResizes()
{
    QxScreenCaptureAdapter screen(nullptr);
    screen.setEncodedParameters(800000, 10);
    screen.updateCaptureScreen(QPoint(10, 20), QSize(800, 600));
    screen.addPublishUrl("rtmp://127.0.0.1/live/u1_4");
    screen.enableSendStream(true);
    screen.start();
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.SetScreenArea"}),
             QStringList{"Capture.SetScreenArea(0, 10, 20, 800, 600, 10)"});
    QCOMPARE(aspectMessages().size(), 1);
    QVERIFY(aspectMessages().first().contains(R"("streamId": "u1_4")"));
    VekMediaSdkTest::takeJournal();
    m_imSession->messages.clear();

    screen.updateCaptureScreen(QPoint(30, 40), QSize(800, 600));
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             QStringList{"Capture.SetScreenArea(0, 30, 40, 800, 600, 10)"});
    QVERIFY2(aspectMessages().isEmpty(), "a moved area keeps its aspect");

    screen.updateCaptureScreen(QPoint(30, 40), QSize(1024, 768));
    QCOMPARE(VekMediaSdkTest::takeJournal(),
             QStringList{"Capture.SetScreenArea(0, 30, 40, 1024, 768, 10)"});
    QCOMPARE(aspectMessages().size(), 1);

    // While a provider gives the frames, the area is not the screen's.
    QxMixStreamProvider provider;
    screen.setExternalScreenProvider(&provider);
    VekMediaSdkTest::takeJournal();
    screen.updateCaptureScreen(QPoint(0, 0), QSize(640, 480));
    QCOMPARE(VekMediaSdkTest::takeJournal(), QStringList());
    QCOMPARE(screen.captureSize(), QSize(1024, 768));
    screen.stop();
}

void tst_QxCapture::providerFramesArePushed_data()
{
    QTest::addColumn<QSize>("size");

    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("641x361, odd sides") << QSize(641, 361);
}

void tst_QxCapture::providerFramesArePushed()
{
    QFETCH(QSize, size);
    // A canvas of the screen share's picture alone: four quadrants.
    QxMixStreamProvider provider;
    provider.setVideoLayout(size, QRect(QPoint(0, 0), size), QRect());
    provider.enableShareScreen(true);
    std::vector<QRgb> picture(size_t(size.width() * size.height()));
    const QRgb colours[4]
            = {qRgb(220, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 220), qRgb(240, 240, 240)};
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture[size_t(y * size.width() + x)]
                    = colours[(x < halfWidth ? 0 : 1) + (y < halfHeight ? 0 : 2)];
    }
    provider.overlayScreenFrameDataReceived(
            reinterpret_cast<const char *>(picture.data()), size.width(), size.height());

    QxScreenCaptureAdapter screen(nullptr);
    screen.setEncodedParameters(800000, 15);
    screen.setExternalScreenProvider(&provider);
    screen.start();
    QVERIFY(screen.isFrameTimerRunning());
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.SetCamera", "Capture.SetCaptureParam"}),
             (QStringList{"Capture.SetCamera(\"FakeCamera-RV32\")",
                          QStringLiteral("Capture.SetCaptureParam(%1, %2, 15)")
                                  .arg(size.width())
                                  .arg(size.height())}));
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.SetCaptureSource"}).last(),
             QStringLiteral("Capture.SetCaptureSource(1)"));

    // The pushed frames come back from the framework as the same picture.
    QxMediaCallback frames(3);
    frames.setOutputEnabled(true);
    QSignalSpy output(&frames, &QxMediaCallback::signal_dataOutput);
    screen.setVideoOutputCallback(&frames);
    QTRY_VERIFY_WITH_TIMEOUT(output.count() > 0, kWaitMs);
    QVERIFY(VekMediaSdkTest::pushedFrames() > 0);
    QCOMPARE(output.last(), (QVariantList{size.width(), size.height()}));
    char *pixels = nullptr;
    frames.lockData(&pixels, size.width(), size.height());
    QVERIFY(pixels);
    const auto *argb = reinterpret_cast<const QRgb *>(pixels);
    const QPoint samples[4] = {{halfWidth / 2, halfHeight / 2},
                               {size.width() - 3, halfHeight / 2},
                               {halfWidth / 2, size.height() - 3},
                               {size.width() - 3, size.height() - 3}};
    for (int i = 0; i < 4; ++i) {
        const QColor got(argb[samples[i].y() * size.width() + samples[i].x()]);
        const QColor want(colours[i]);
        QVERIFY2(qAbs(got.red() - want.red()) < 12 && qAbs(got.green() - want.green()) < 12
                         && qAbs(got.blue() - want.blue()) < 12,
                 qPrintable(QStringLiteral("quadrant %1: %2 for %3")
                                    .arg(i)
                                    .arg(got.name(), want.name())));
    }
    frames.unlockData();

    screen.stop();
    QVERIFY(!screen.isFrameTimerRunning());
}

void tst_QxCapture::audioSettingsOfAStoppedScreenCapture()
{
    QxScreenCaptureAdapter screen(nullptr);
    QSignalSpy speaker(&screen, &QxCaptureAdapter::signal_speakerMixed);
    screen.onSpeakerMixed(true);
    QCOMPARE(speaker.count(), 1);
    QVERIFY(VekMediaSdkTest::journal().isEmpty());

    screen.setDeviceId("cam-a", "mic-a");
    screen.onAudioDeviceChanged("mic-b");
    QCOMPARE(screen.videoDeviceId(), QString());
    QCOMPARE(screen.audioDeviceId(), QStringLiteral("mic-b"));
    screen.onAudioEnabled(false);

    screen.start();
    QCOMPARE(
            VekMediaSdkTest::journalOf(
                    {"Capture.SetMicrophone", "Capture.MuteAudio", "Capture.EnableSpeakerCapture"}),
            (QStringList{"Capture.SetMicrophone(\"mic-b\")",
                         "Capture.MuteAudio(true)",
                         "Capture.EnableSpeakerCapture(true, null)"}));
    screen.stop();
}

QTEST_MAIN(tst_QxCapture)
#include "tst_qxcapture.moc"
