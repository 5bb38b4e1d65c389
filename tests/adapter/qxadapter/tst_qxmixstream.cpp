#include "qxtestengine.h"

#include "adapter/mixstreamconfig.h"
#include "adapter/qxadapter/qxmediacallback.h"
#include "adapter/qxadapter/qxscreencaptureadapter.h"
#include "adapter/qxadapter/qxstreamcontext.h"
#include "adapter/qxmixstreamprovider.h"
#include "controller/studentclasscontroller.h"
#include "report/reportmanager/reportmanager.h"
#include "reportrecorder.h"

#include <vekmediasdk.h>
#include <vekmediasdktest.h>

#include <QWidget>
#include <QtTest>

#include <memory>

/*
 * The large class's mixed stream as the maker engine composes it: the
 * layout a configuration gives the frame source, which frames are switched
 * on, the publisher that follows the screen share's sound, and the reports
 * of its start and end.
 */
class tst_QxMixStream : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layoutOfTheInputs_data();
    void layoutOfTheInputs();
    void boardWindowIsSnapshottedByBoth();
    void mixedStreamPublishesWithTheShareSound();
    void withoutScreenCaptureNothingStarts();
    void noInputsEndTheMixedStream();

private:
    QString screenStreamId() const
    {
        return m_engine->context().classController->getLargeClassScreenStreamId();
    }
    QString cameraStreamId() const
    {
        return m_engine->context().classController->getLargeClassCameraStreamId();
    }

    QxStreamContext *engine() const { return m_engine->engine(); }

    std::unique_ptr<QxTestEngine> m_engine;
    std::unique_ptr<ReportRecorder> m_reports;
};

namespace {

using Parameters = QMap<QString, QString>;
const QString output = QStringLiteral("rtmp://127.0.0.1/live/c1%20mix_7");

MixStreamInput input(const QString &streamId, int top, int left, int bottom, int right)
{
    MixStreamInput in;
    in.streamID = streamId;
    in.layout.top = top;
    in.layout.left = left;
    in.layout.bottom = bottom;
    in.layout.right = right;
    return in;
}

MixStreamConfig config(const QList<MixStreamInput> &inputs)
{
    MixStreamConfig mix;
    mix.outputTarget = output;
    mix.bOutputIsUrl = true;
    mix.nOutputFps = 15;
    mix.nOutputBitrate = 1200000;
    mix.nOutputWidth = 1280;
    mix.nOutputHeight = 720;
    mix.inputStreams = inputs;
    return mix;
}

QxScreenCaptureAdapter *screenCapture()
{
    return static_cast<QxScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
}

} // namespace

void tst_QxMixStream::init()
{
    m_engine = std::make_unique<QxTestEngine>();
    // The context owns its controller.
    m_engine->context().classController = new StudentClassController;
    m_reports = std::make_unique<ReportRecorder>();
    QVERIFY(m_engine->start());
}

void tst_QxMixStream::cleanup()
{
    m_engine.reset();
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
    m_reports.reset();
}

void tst_QxMixStream::layoutOfTheInputs_data()
{
    QTest::addColumn<bool>("screenFirst");
    QTest::addColumn<bool>("cameraSecond");
    QTest::addColumn<QRect>("primary");
    QTest::addColumn<QRect>("overlay");

    QTest::newRow("screen, then camera")
            << true << true << QRect(0, 0, 960, 720) << QRect(960, 0, 320, 240);
    QTest::newRow("second input not the camera")
            << true << false << QRect(0, 0, 960, 720) << QRect();
    QTest::newRow("first input not the screen: at the corner, alone")
            << false << true << QRect() << QRect(0, 0, 320, 240);
}

void tst_QxMixStream::layoutOfTheInputs()
{
    QFETCH(bool, screenFirst);
    QFETCH(bool, cameraSecond);
    QFETCH(QRect, primary);
    QFETCH(QRect, overlay);
    StreamContext::createCameraCaptureAdapter();
    screenCapture();
    const MixStreamInput first = screenFirst ? input(screenStreamId(), 0, 0, 720, 960)
                                             : input("c1_other_1", 10, 20, 250, 340);
    const MixStreamInput second = cameraSecond ? input(cameraStreamId(), 0, 960, 240, 1280)
                                               : input("c1_other_2", 0, 960, 240, 1280);

    QVERIFY(StreamContext::mixStream(config({first, second})));

    QxMixStreamProvider *provider = engine()->mixStreamProvider();
    QVERIFY(provider);
    QCOMPARE(provider->canvasSize(), QSize(1280, 720));
    QCOMPARE(provider->primaryRect().width() > 0 ? provider->primaryRect() : QRect(), primary);
    QCOMPARE(provider->overlayRect().width() > 0 ? provider->overlayRect() : QRect(), overlay);
    QCOMPARE(engine()->cameraFrameCallback()->isOutputEnabled(), overlay.width() > 0);
    // The screen share's own frames are the primary picture.
    QCOMPARE(provider->isShareScreen(), screenFirst);
    QCOMPARE(engine()->screenFrameCallback()->isOutputEnabled(), screenFirst);
    QxScreenCaptureAdapter *mix = engine()->mixStreamCapture();
    QVERIFY(mix && !mix->isStoped());
    QCOMPARE(mix->externalScreenProvider(), provider);
    QCOMPARE(mix->encodedResolution(), QSize(1280, 720));
}

void tst_QxMixStream::boardWindowIsSnapshottedByBoth()
{
    QWidget board;
    board.resize(640, 360);
    board.show();
    WindowSnapShotProvider boardSnapshots;
    boardSnapshots.setWindow(&board);
    screenCapture()->setExternalScreenProvider(&boardSnapshots);

    QVERIFY(StreamContext::mixStream(config({input(screenStreamId(), 0, 0, 720, 960)})));

    QxMixStreamProvider *provider = engine()->mixStreamProvider();
    QCOMPARE(provider->capturedWindow(), &board);
    QVERIFY(!provider->isShareScreen());
    QVERIFY(!engine()->screenFrameCallback()->isOutputEnabled());
}

void tst_QxMixStream::mixedStreamPublishesWithTheShareSound()
{
    QxScreenCaptureAdapter *screen = screenCapture();
    screen->setDeviceId(QString(), "mic-a");
    screen->enableAudio(false);
    screen->setAudioSpeakerCapture(true, nullptr);

    QVERIFY(StreamContext::mixStream(config({input(screenStreamId(), 0, 0, 720, 960)})));

    QxScreenCaptureAdapter *mix = engine()->mixStreamCapture();
    QCOMPARE(mix->audioDeviceId(), QStringLiteral("mic-a"));
    QVERIFY(!mix->isAudioEnabled());
    QVERIFY(mix->capturesSpeaker());
    QVERIFY(mix->hasPublishUrl(output));
    QCOMPARE(mix->getEncodedFps(), 15);
    QCOMPARE(mix->getEncodedBitrate(), 1200000);
    QCOMPARE(VekMediaSdkTest::journalOf({"Capture.AddPushUrl", "Capture.SetCamera"}),
             (QStringList{"Capture.SetCamera(\"FakeCamera-RV32\")",
                          QStringLiteral("Capture.AddPushUrl(\"%1\")").arg(output)}));

    // From then on it follows the share's switches and microphone.
    screen->enableAudio(true);
    screen->setAudioSpeakerCapture(false, nullptr);
    screen->setDeviceId(QString(), "mic-b");
    QVERIFY(mix->isAudioEnabled());
    QVERIFY(!mix->capturesSpeaker());
    QCOMPARE(mix->audioDeviceId(), QStringLiteral("mic-b"));

    // A configuration applied again keeps the publisher and its source.
    QxMixStreamProvider *provider = engine()->mixStreamProvider();
    QVERIFY(StreamContext::mixStream(config({input(screenStreamId(), 0, 320, 720, 1280)})));
    QCOMPARE(engine()->mixStreamCapture(), mix);
    QCOMPARE(engine()->mixStreamProvider(), provider);
    QCOMPARE(provider->primaryRect(), QRect(320, 0, 960, 720));
}

void tst_QxMixStream::withoutScreenCaptureNothingStarts()
{
    QVERIFY(!StreamContext::mixStream(config({input(screenStreamId(), 0, 0, 720, 960)})));
    QVERIFY(!engine()->mixStreamCapture());
    QVERIFY(m_reports->arguments("ReportAvEventWithParas").isEmpty());
}

void tst_QxMixStream::noInputsEndTheMixedStream()
{
    StreamContext::createCameraCaptureAdapter();
    screenCapture();
    // Without a mixed stream: only the end is reported.
    QVERIFY(StreamContext::mixStream(config({})));
    QVERIFY(StreamContext::mixStream(config({input(screenStreamId(), 0, 0, 720, 960),
                                             input(cameraStreamId(), 0, 960, 240, 1280)})));
    QVERIFY(StreamContext::mixStream(config({})));

    QVERIFY(!engine()->mixStreamCapture());
    QVERIFY(!engine()->mixStreamProvider());
    QVERIFY(!engine()->cameraFrameCallback()->isOutputEnabled());
    QVERIFY(!engine()->screenFrameCallback()->isOutputEnabled());
    const QList<QVariantList> reports = m_reports->arguments("ReportAvEventWithParas");
    QCOMPARE(reports.size(), 3);
    const QVariantList expected[3] = {
            {"1031", "stop_mix_stream"}, {"1030", "start_mix_stream"}, {"1031", "stop_mix_stream"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(reports.at(i).mid(0, 2), expected[i]);
        QCOMPARE(reports.at(i).value(2).value<Parameters>().value("stream_id"),
                 QStringLiteral("/live/c1 mix_7"));
        QCOMPARE(reports.at(i).value(3).toString(), QStringLiteral("qx"));
        QCOMPARE(reports.at(i).value(4).toString(),
                 expected[i].first() == "1030" ? QStringLiteral("start_mix_stream_qx")
                                               : QStringLiteral("stop_mix_stream_qx"));
    }
}

QTEST_MAIN(tst_QxMixStream)
#include "tst_qxmixstream.moc"
