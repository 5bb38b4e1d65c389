#include "adapter/zegoadapter/zegocallback.h"
#include "adapter/zegoadapter/zegocameracaptureadapter.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "logcapture.h"
#include "reportrecorder.h"
#include "zegotestengine.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QFrame>
#include <QtTest>

#include <memory>

/*
 * The ZEGO camera publish: kit calls of the publish settings, publishing and
 * its retries, and the preview canvas handed to the kit once it has painted.
 * Against the engine on the kit stand-in.
 */
class tst_ZegoCaptureAdapter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void startRunsTheKitCallsInOrder_data();
    void startRunsTheKitCallsInOrder();
    void failedPublishIsRetried_data();
    void failedPublishIsRetried();
    void successOrStartGivesBackTheRetries();
    void anotherStreamsFailureIsNoneOfItsBusiness();
    void publishFollowsRunningSendingAndId();
    void deviceChanges_data();
    void deviceChanges();
    void encodedSettings();
    void previewWaitsForThePaintedCanvas_data();
    void previewWaitsForThePaintedCanvas();
    void recreatedCanvasWindowIsAttachedAgain();
    void deviceTestLeavesTheSeatItsPreview();
    void restartCamera_data();
    void restartCamera();

private:
    // A camera adapter of a started engine, its publish results connected
    // as the engine connects them.
    ZegoCameraCaptureAdapter *makeAdapter(bool forLargeClass = false,
                                          const QString &streamServerUrl = {});
    // A running camera adapter that publishes "S".
    ZegoCameraCaptureAdapter *makePublishingAdapter();

    std::unique_ptr<ZegoCameraCaptureAdapter> m_adapter;
};

namespace {

const QStringList publishCalls = {QStringLiteral("SetAudioBitrate"),
                                  QStringLiteral("SetCapturePipelineScaleMode"),
                                  QStringLiteral("StartPreview"),
                                  QStringLiteral("StopPreview"),
                                  QStringLiteral("EnableCamera"),
                                  QStringLiteral("EnableMic"),
                                  QStringLiteral("SetCustomPublishTarget"),
                                  QStringLiteral("StartPublish2"),
                                  QStringLiteral("StopPublish")};
const QStringList deviceCalls = {QStringLiteral("SetVideoDevice"),
                                 QStringLiteral("SetAudioDevice"),
                                 QStringLiteral("SetAudioVolumeNotify"),
                                 QStringLiteral("StopAudioVolumeNotify")};
const QString startPublishS = QStringLiteral(R"(StartPublish2("S", "S", 0, null, 0))");

QStringList repeated(int times, const QString &entry)
{
    QStringList entries;
    for (int i = 0; i < times; ++i)
        entries << entry;
    return entries;
}

int countOf(const QString &function)
{
    return ZegoKitTest::journalOf({function}).size();
}

// A seat canvas as the seats make it: an ordinary widget that says whether
// it has painted yet.
std::unique_ptr<QFrame> canvas(const QVariant &painted)
{
    auto frame = std::make_unique<QFrame>();
    frame->resize(160, 90);
    if (painted.isValid())
        frame->setProperty("painted", painted);
    return frame;
}

} // namespace

void tst_ZegoCaptureAdapter::cleanup()
{
    m_adapter.reset();
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

ZegoCameraCaptureAdapter *tst_ZegoCaptureAdapter::makeAdapter(bool forLargeClass,
                                                              const QString &streamServerUrl)
{
    ZegoKitTest::reset();
    ZegoStreamContext *engine = ZegoTestEngine::start(
            ZegoTestEngine::config(0, ZegoTestEngine::appSign(), forLargeClass, streamServerUrl));
    if (!engine)
        return nullptr;
    m_adapter = std::make_unique<ZegoCameraCaptureAdapter>(engine);
    connect(engine->kitEvents(),
            &ZegoSignalObject::signal_publishStateUpdated,
            m_adapter.get(),
            &ZegoCaptureAdapter::onPublishStateUpdated);
    return m_adapter.get();
}

ZegoCameraCaptureAdapter *tst_ZegoCaptureAdapter::makePublishingAdapter()
{
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    if (!adapter)
        return nullptr;
    ZegoKitTest::setAnswerCode(QStringLiteral("StartPublish2"), 0);
    adapter->addPublishUrl(QStringLiteral("S"));
    adapter->enableSendStream(true);
    adapter->start();
    return ZegoKitTest::flush() ? adapter : nullptr;
}

void tst_ZegoCaptureAdapter::startRunsTheKitCallsInOrder_data()
{
    QTest::addColumn<bool>("forLargeClass");
    QTest::addColumn<QString>("streamServerUrl");
    QTest::addColumn<QString>("target");

    QTest::newRow("small class") << false << "rtmp://127.0.0.1/live"
                                 << "null";
    QTest::newRow("large class") << true << "rtmp://127.0.0.1/live"
                                 << R"("rtmp://127.0.0.1/live/S")";
    QTest::newRow("large class without server") << true << ""
                                                << "null";
}

void tst_ZegoCaptureAdapter::startRunsTheKitCallsInOrder()
{
    QFETCH(bool, forLargeClass);
    QFETCH(QString, streamServerUrl);
    QFETCH(QString, target);
    ZegoCameraCaptureAdapter *adapter = makeAdapter(forLargeClass, streamServerUrl);
    QVERIFY(adapter);
    ReportRecorder reports;

    adapter->addPublishUrl(QStringLiteral("S"));
    adapter->enableSendStream(true);
    QVERIFY2(ZegoKitTest::journalOf(publishCalls).isEmpty(), "a stopped adapter publishes nothing");
    QVERIFY(adapter->isStoped());

    adapter->start();
    QVERIFY(!adapter->isStoped());
    QCOMPARE(ZegoKitTest::journalOf(publishCalls),
             QStringList({"SetAudioBitrate(25000)",
                          "SetCapturePipelineScaleMode(1)",
                          "StartPreview(0)",
                          "EnableCamera(true, 0)",
                          "EnableMic(true)",
                          QStringLiteral("SetCustomPublishTarget(%1, 0)").arg(target),
                          startPublishS}));
    QCOMPARE(reports.arguments(QStringLiteral("PublishStateHolder::startPublish")),
             QList<QVariantList>({{"zego", "S"}}));

    ZegoKitTest::takeJournal();
    adapter->stop();
    QVERIFY(adapter->isStoped());
    QCOMPARE(ZegoKitTest::journalOf(publishCalls),
             QStringList({"StopPreview(0)",
                          "SetCustomPublishTarget(null, 0)",
                          "StopPublish(0, null, 0)"}));
    QCOMPARE(reports.arguments(QStringLiteral("PublishStateHolder::stopPublish")),
             QList<QVariantList>({{"zego", "S"}}));
}

void tst_ZegoCaptureAdapter::failedPublishIsRetried_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("attempts");

    QTest::newRow("network unreachable") << int(ZegoKitTest::ErrorNetworkUnreach) << 6;
    QTest::newRow("not logged in") << int(ZegoKitTest::ErrorNotLogin) << 6;
    QTest::newRow("room session") << int(ZegoKitTest::ErrorRoomSession) << 6;
    QTest::newRow("not a transient error") << 52000101 << 1;
}

void tst_ZegoCaptureAdapter::failedPublishIsRetried()
{
    QFETCH(int, code);
    QFETCH(int, attempts);
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    LogCapture log;
    ZegoKitTest::setAnswerCode(QStringLiteral("StartPublish2"), code);
    adapter->addPublishUrl(QStringLiteral("S"));
    adapter->enableSendStream(true);
    adapter->start();

    const QString gaveUp = QStringLiteral(
            "ZegoCaptureAdapter::onPublishStateUpdated error, reach max try count, stop try");
    const int failures = attempts;
    QTRY_COMPARE_WITH_TIMEOUT(
            log.count(
                    QStringLiteral("ZegoCaptureAdapter::onPublishStateUpdated error, errorCode=")),
            failures,
            20000);
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QCOMPARE(ZegoKitTest::journalOf({QStringLiteral("StartPublish2")}),
             repeated(attempts, startPublishS));
    QCOMPARE(log.count(gaveUp), attempts > 1 ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("try count=")), attempts - 1);
}

void tst_ZegoCaptureAdapter::successOrStartGivesBackTheRetries()
{
    ZegoCameraCaptureAdapter *adapter = makePublishingAdapter();
    QVERIFY(adapter);
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 1);

    // Four failures, a success, then failures again: the count starts over.
    for (int i = 0; i < 4; ++i)
        adapter->onPublishStateUpdated(QStringLiteral("S"), ZegoKitTest::ErrorDnsResolve, 0);
    adapter->onPublishStateUpdated(QStringLiteral("S"), 0, 0);
    for (int i = 0; i < 5; ++i)
        adapter->onPublishStateUpdated(QStringLiteral("S"), ZegoKitTest::ErrorDnsResolve, 0);
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 1 + 4 + 5);

    // Spent: state 1 changes nothing, the sixth failure retries no more.
    adapter->onPublishStateUpdated(QStringLiteral("S"), 1, 0);
    adapter->onPublishStateUpdated(QStringLiteral("S"), ZegoKitTest::ErrorDnsResolve, 0);
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 10);

    // A new start gives the retries back.
    adapter->stop();
    adapter->start();
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 11);
    adapter->onPublishStateUpdated(QStringLiteral("S"), ZegoKitTest::ErrorDnsResolve, 0);
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 12);
}

void tst_ZegoCaptureAdapter::anotherStreamsFailureIsNoneOfItsBusiness()
{
    ZegoCameraCaptureAdapter *adapter = makePublishingAdapter();
    QVERIFY(adapter);
    ZegoKitTest::takeJournal();
    // The screen share's publish on the auxiliary channel fails.
    ZegoKitTest::raise([] {
        ZEGO::AV::ZegoStreamInfo info{};
        ZegoKitTest::liveCallback()->OnPublishStateUpdate(
                ZegoKitTest::ErrorNetworkUnreach, "screen", 1, info, ZEGO::AV::PUBLISH_CHN_AUX);
    });
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 0);

    // Its own stream's failure is retried at once.
    ZegoKitTest::raise([] {
        ZEGO::AV::ZegoStreamInfo info{};
        ZegoKitTest::liveCallback()->OnPublishStateUpdate(
                ZegoKitTest::ErrorNetworkUnreach, "S", 2, info, ZEGO::AV::PUBLISH_CHN_MAIN);
    });
    QTRY_COMPARE(countOf(QStringLiteral("StartPublish2")), 1);
}

void tst_ZegoCaptureAdapter::publishFollowsRunningSendingAndId()
{
    ZegoCameraCaptureAdapter *adapter = makePublishingAdapter();
    QVERIFY(adapter);
    ZegoKitTest::takeJournal();

    adapter->addPublishUrl(QStringLiteral("T"));
    QCOMPARE(ZegoKitTest::journalOf(publishCalls),
             QStringList({"StopPublish(0, null, 0)",
                          "SetCustomPublishTarget(null, 0)",
                          R"(StartPublish2("T", "T", 0, null, 0))"}));
    QVERIFY(adapter->hasPublishUrl(QStringLiteral("T")));
    QVERIFY(!adapter->hasPublishUrl(QString()));
    ZegoKitTest::takeJournal();
    adapter->addPublishUrl(QStringLiteral("T"));
    QCOMPARE(ZegoKitTest::journalOf(publishCalls), QStringList());

    adapter->enableSendStream(false);
    QCOMPARE(ZegoKitTest::journalOf(publishCalls),
             QStringList({"SetCustomPublishTarget(null, 0)", "StopPublish(0, null, 0)"}));
    ZegoKitTest::takeJournal();
    adapter->enableSendStream(true);
    QCOMPARE(countOf(QStringLiteral("StartPublish2")), 1);

    ZegoKitTest::takeJournal();
    adapter->removePublishUrl(QStringLiteral("other"));
    QCOMPARE(countOf(QStringLiteral("StopPublish")), 0);
    adapter->removePublishUrl(QStringLiteral("T"));
    QCOMPARE(countOf(QStringLiteral("StopPublish")), 1);
    QVERIFY(!adapter->hasPublishUrl(QStringLiteral("T")));

    // Switches apply at once; an unchanged one makes no call.
    ZegoKitTest::takeJournal();
    adapter->enableVideo(false);
    adapter->enableVideo(false);
    adapter->enableAudio(false);
    adapter->enablePreview(false);
    QCOMPARE(ZegoKitTest::journalOf(publishCalls),
             QStringList({"EnableCamera(false, 0)", "EnableMic(false)", "StopPreview(0)"}));
}

void tst_ZegoCaptureAdapter::deviceChanges_data()
{
    QTest::addColumn<QString>("camera");
    QTest::addColumn<QString>("microphone");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("same ids") << "c1"
                              << "m1" << QStringList();
    QTest::newRow("only the camera") << "c2"
                                     << "m1" << QStringList{R"(SetVideoDevice("c2", 0))"};
    QTest::newRow("camera detached") << ""
                                     << "m1" << QStringList{"SetVideoDevice(null, 0)"};
    QTest::newRow("only the microphone") << "c1"
                                         << "m2"
                                         << QStringList{R"(StopAudioVolumeNotify(0, "m1"))",
                                                        R"(SetAudioDevice(0, "m2"))",
                                                        R"(SetAudioVolumeNotify(0, "m2"))"};
    QTest::newRow("microphone detached") << "c1"
                                         << ""
                                         << QStringList{R"(StopAudioVolumeNotify(0, "m1"))",
                                                        "SetAudioDevice(0, null)",
                                                        "SetAudioVolumeNotify(0, null)"};
}

void tst_ZegoCaptureAdapter::deviceChanges()
{
    QFETCH(QString, camera);
    QFETCH(QString, microphone);
    QFETCH(QStringList, calls);
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    adapter->setDeviceId(QStringLiteral("c1"), QStringLiteral("m1"));
    ZegoKitTest::takeJournal();

    adapter->setDeviceId(camera, microphone);
    QCOMPARE(ZegoKitTest::journalOf(deviceCalls), calls);
}

void tst_ZegoCaptureAdapter::encodedSettings()
{
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    ZegoKitTest::takeJournal();
    adapter->setEncodedResolution(QSize(1282, 722));
    adapter->setEncodedResolution(QSize(1282, 722));
    adapter->setEncodedParameters(600000, 15);
    adapter->setEncodedParameters(600000, 15);
    QCOMPARE(ZegoKitTest::journalOf({"SetVideoEncodeResolution", "SetVideoBitrate", "SetVideoFPS"}),
             QStringList({"SetVideoEncodeResolution(1280, 720, 0)",
                          "SetVideoBitrate(600000, 0)",
                          "SetVideoFPS(15, 0)"}));
    QCOMPARE(adapter->getEncodedFps(), 15);
}

void tst_ZegoCaptureAdapter::previewWaitsForThePaintedCanvas_data()
{
    QTest::addColumn<QVariant>("painted");
    QTest::addColumn<bool>("attachedAtOnce");

    QTest::newRow("not painted yet") << QVariant(false) << false;
    QTest::newRow("painted") << QVariant(true) << true;
    QTest::newRow("a frame that does not say") << QVariant() << true;
}

void tst_ZegoCaptureAdapter::previewWaitsForThePaintedCanvas()
{
    QFETCH(QVariant, painted);
    QFETCH(bool, attachedAtOnce);
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    const std::unique_ptr<QFrame> seat = canvas(painted);
    ZegoKitTest::takeJournal();

    adapter->setPreviewFrame(seat.get());
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}),
             attachedAtOnce ? QStringList({"SetPreviewView(null, 0)", "SetPreviewView(view, 0)"})
                            : QStringList{"SetPreviewView(null, 0)"});
    QCOMPARE(seat->property("winId").isValid(), attachedAtOnce);
    QVERIFY2(!seat->testAttribute(Qt::WA_NativeWindow), "the canvas stays an ordinary widget");

    ZegoKitTest::takeJournal();
    adapter->setPreviewFrame(seat.get());
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), QStringList());
    adapter->setPreviewFrame(nullptr);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), QStringList{"SetPreviewView(null, 0)"});
}

void tst_ZegoCaptureAdapter::recreatedCanvasWindowIsAttachedAgain()
{
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    const std::unique_ptr<QFrame> seat = canvas(false);
    adapter->setPreviewFrame(seat.get());
    const QStringList attached = {"SetPreviewView(null, 0)", "SetPreviewView(view, 0)"};

    // Its first paint attaches it, and so does every later one.
    ZegoKitTest::takeJournal();
    seat->setProperty("painted", true);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), attached);
    QCOMPARE(seat->property("winId").toULongLong(), quint64(quintptr(seat.get())));
    ZegoKitTest::takeJournal();
    seat->setProperty("painted", false);
    seat->setProperty("painted", true);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), attached);

    ZegoKitTest::takeJournal();
    QEvent recreated(QEvent::WinIdChange);
    QCoreApplication::sendEvent(seat.get(), &recreated);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), attached);
    adapter->start();
    QCOMPARE(ZegoKitTest::drawnInto(seat.get()), QStringLiteral("preview 0"));
    QVERIFY(!seat->testAttribute(Qt::WA_NativeWindow));

    // A frame that is no longer the preview is not followed.
    const std::unique_ptr<QFrame> other = canvas(true);
    adapter->setPreviewFrame(other.get());
    ZegoKitTest::takeJournal();
    QCoreApplication::sendEvent(seat.get(), &recreated);
    seat->setProperty("painted", false);
    seat->setProperty("painted", true);
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), QStringList());
}

void tst_ZegoCaptureAdapter::deviceTestLeavesTheSeatItsPreview()
{
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    const std::unique_ptr<QFrame> seat = canvas(true);
    const std::unique_ptr<QFrame> testFrame = canvas(true);
    const std::unique_ptr<QFrame> newSeat = canvas(true);
    adapter->setPreviewFrame(seat.get());
    ZegoKitTest::takeJournal();
    adapter->setTestPreviewFrame(testFrame.get());
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}), QStringList());
    QCOMPARE(adapter->previewFrame(), seat.get());

    // A seat's frame set during the test takes the preview at once.
    adapter->setPreviewFrame(newSeat.get());
    QCOMPARE(ZegoKitTest::journalOf({"SetPreviewView"}).last(),
             QStringLiteral("SetPreviewView(view, 0)"));
    QCOMPARE(adapter->previewFrame(), newSeat.get());

    adapter->setTestPreviewFrame(nullptr);
    QCOMPARE(adapter->previewFrame(), newSeat.get());
    QCOMPARE(newSeat->property("winId").toULongLong(), quint64(quintptr(newSeat.get())));
}

void tst_ZegoCaptureAdapter::restartCamera_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("camera");
    QTest::addColumn<bool>("restarts");

    QTest::newRow("running") << true << true << true << "c1" << true;
    QTest::newRow("stopped") << false << true << true << "c1" << false;
    QTest::newRow("preview off") << true << false << true << "c1" << false;
    QTest::newRow("video off") << true << true << false << "c1" << false;
    QTest::newRow("no camera") << true << true << true << "" << false;
}

void tst_ZegoCaptureAdapter::restartCamera()
{
    QFETCH(bool, running);
    QFETCH(bool, preview);
    QFETCH(bool, video);
    QFETCH(QString, camera);
    QFETCH(bool, restarts);
    ZegoCameraCaptureAdapter *adapter = makeAdapter();
    QVERIFY(adapter);
    adapter->setDeviceId(camera, QString());
    adapter->enablePreview(preview);
    adapter->enableVideo(video);
    if (running)
        adapter->start();
    ZegoKitTest::takeJournal();

    adapter->restartCamera();
    const QStringList restart = {
            "StopPreview(0)", "EnableCamera(false, 0)", "StartPreview(0)", "EnableCamera(true, 0)"};
    QCOMPARE(ZegoKitTest::journalOf(publishCalls), restarts ? restart : QStringList());
}

QTEST_MAIN(tst_ZegoCaptureAdapter)
#include "tst_zegocaptureadapter.moc"
