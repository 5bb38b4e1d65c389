#include "adapter/streamcontext.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"

#include <QtTest>

#include <memory>

using MixBoard = TeacherBoardProbe<>;

// One input of a mix as "id top,left,bottom,right/contentControl".
QString describe(const MixStreamInput &input)
{
    return QStringLiteral("%1 %2,%3,%4,%5/%6")
            .arg(input.streamID)
            .arg(input.layout.top)
            .arg(input.layout.left)
            .arg(input.layout.bottom)
            .arg(input.layout.right)
            .arg(input.nContentControl);
}

QStringList describe(const MixStreamConfig &config)
{
    QStringList inputs;
    for (const MixStreamInput &input : config.inputStreams)
        inputs << describe(input);
    return inputs;
}

class tst_TeacherClassBoardMixStream : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void mainMixLayout_data();
    void mainMixLayout();
    void h5MixLayout();
    void backupLargeClass();
    void switchedOffOrExperienceLesson_data();
    void switchedOffOrExperienceLesson();
    void burstOfUpdatesGivesOneMix();
    void zeroEncodeSideSkipsTheMix();
    void stopSendsEmptyMixes();
    void engineResult_data();
    void engineResult();

private:
    // The mixes sent by one doUpdateMixStreams().
    QList<MixStreamConfig> mixOnce();

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<QWidget> m_window;
    MixBoard *m_board = nullptr;
    std::unique_ptr<TestCameraAdapter> m_camera;
    std::unique_ptr<TestScreenAdapter> m_screen;
};

void tst_TeacherClassBoardMixStream::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_TeacherClassBoardMixStream::init()
{
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_context->appMode = AppModeLargeClass;
    m_context->setParameter(QStringLiteral("streamServerUrl"), QStringLiteral("rtmp://mix.test"));
    m_context->setParameter(QStringLiteral("largeClassH5MixStream"), QStringLiteral("disabled"));
    DeviceController *devices = m_context->classController->getDeviceController();
    devices->refreshDevices();
    QCOMPARE(int(devices->getCameraStatus(QStringLiteral("me"))), int(StreamDeviceStatus_Normal));
    StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode_Fit);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new MixBoard(m_window.get());
    m_board->setup();

    m_camera = std::make_unique<TestCameraAdapter>();
    m_camera->setEncodedResolution(QSize(640, 480));
    m_camera->addPublishUrl(m_context->classController->getLargeClassCameraStreamId());
    m_camera->start();
    m_screen = std::make_unique<TestScreenAdapter>();
    m_screen->setEncodedResolution(QSize(1920, 1080));
    m_screen->addPublishUrl(m_context->classController->getLargeClassScreenStreamId());
    m_screen->start();
    m_board->m_cameraCapture = m_camera.get();
    m_board->m_screenCapture = m_screen.get();
}

void tst_TeacherClassBoardMixStream::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_camera.reset();
    m_screen.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
}

QList<MixStreamConfig> tst_TeacherClassBoardMixStream::mixOnce()
{
    m_engine->mixes.clear();
    m_board->doUpdateMixStreams();
    return m_engine->mixes;
}

void tst_TeacherClassBoardMixStream::mainMixLayout_data()
{
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<int>("renderMode");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<QStringList>("inputs");

    // The side column is a quarter of the width; the primary area the rest.
    QTest::newRow("no share, fit")
            << false << int(StreamContext::VideoRenderMode_Fit) << QSize(1280, 720)
            << QStringList{"%1_4 90,0,630,960/2", "%1_1 0,960,240,1280/0"};
    // Filling: the teacher's box takes the primary area's ratio.
    QTest::newRow("no share, fill")
            << false << int(StreamContext::VideoRenderMode_Fill) << QSize(1280, 720)
            << QStringList{"%1_4 90,0,630,960/2", "%1_1 0,960,240,1280/0"};
    QTest::newRow("sharing at 1080p")
            << true << int(StreamContext::VideoRenderMode_Fit) << QSize(1920, 1080)
            << QStringList{"%1_4 135,0,945,1440/2", "%1_1 0,1440,360,1920/0"};
}

void tst_TeacherClassBoardMixStream::mainMixLayout()
{
    QFETCH(bool, sharing);
    QFETCH(int, renderMode);
    QFETCH(QSize, output);
    QFETCH(QStringList, inputs);
    m_context->setParameter(QStringLiteral("screenMaxEncodedResolution"), QStringLiteral("1080"));
    StreamContext::setLocalVideoRenderMode(StreamContext::VideoRenderMode(renderMode));
    m_board->m_isScreenSharing = sharing;

    const QList<MixStreamConfig> mixes = mixOnce();
    QCOMPARE(mixes.size(), 1);
    const MixStreamConfig &mix = mixes.first();
    const QString id = m_context->classController->getIdentifier();
    QCOMPARE(mix.nMixStreamIndex, 1);
    QCOMPARE(mix.outputTarget, QStringLiteral("rtmp://mix.test/%1_7").arg(id));
    QVERIFY(mix.bOutputIsUrl);
    QCOMPARE(QSize(mix.nOutputWidth, mix.nOutputHeight), output);
    QCOMPARE(mix.nOutputFps, m_context->classController->getScreenShareCaptureFps());
    QCOMPARE(mix.nOutputBitrate, m_context->classController->getScreenShareCaptureBitrate());
    QCOMPARE(uint(mix.nOutputBackgroundColor), 0xFFFFFF00u);
    QCOMPARE(mix.outputBackgroundImage, QStringLiteral("preset-id://1736011776_live_normal.jpg"));
    for (QString &input : inputs)
        input = input.arg(id);
    QCOMPARE(describe(mix), inputs);
}

void tst_TeacherClassBoardMixStream::h5MixLayout()
{
    m_context->setParameter(QStringLiteral("largeClassMixStream"), QStringLiteral("disabled"));
    m_context->setParameter(QStringLiteral("largeClassH5MixStream"), QStringLiteral("enabled"));
    m_context->setParameter(QStringLiteral("screenMaxEncodedResolution"), QStringLiteral("720"));

    const QList<MixStreamConfig> mixes = mixOnce();
    QCOMPARE(mixes.size(), 1);
    const MixStreamConfig &mix = mixes.first();
    const QString id = m_context->classController->getIdentifier();
    QCOMPARE(mix.nMixStreamIndex, 2);
    QCOMPARE(mix.outputTarget,
             "rtmp://mix.test/" + m_context->classController->getLargeClassH5MixStreamId());
    QCOMPARE(QSize(mix.nOutputWidth, mix.nOutputHeight), QSize(960, 720));
    QCOMPARE(mix.nOutputBackgroundColor, 0);
    QVERIFY(mix.outputBackgroundImage.isEmpty());
    // A 16:9 screen across the whole 4:3 output; the camera in the corner.
    QCOMPARE(describe(mix), (QStringList{id + "_4 90,0,630,960/2", id + "_1 0,720,180,960/0"}));
}

void tst_TeacherClassBoardMixStream::backupLargeClass()
{
    m_context->setParameter(QStringLiteral("backupMixStream"), QStringLiteral("true"));
    m_context->setParameter(QStringLiteral("largeClassH5MixStream"), QStringLiteral("enabled"));
    // The camera goes off: no stand-in for it in this class.
    m_context->classController->getDeviceController()->onVideoMuted(QStringLiteral("me"), true);
    m_board->m_isScreenSharing = true;

    QList<MixStreamConfig> mixes = mixOnce();
    // The web player's mix waits while the main one runs.
    QCOMPARE(mixes.size(), 1);
    QCOMPARE(mixes.first().nMixStreamIndex, 1);
    QCOMPARE(mixes.first().outputBackgroundImage,
             QStringLiteral(":/bkg/images/largeclass_background_720P.jpg"));
    QCOMPARE(mixes.first().inputStreams.size(), 1);
    QCOMPARE(mixes.first().inputStreams.first().nContentControl, 1);

    m_board->m_isScreenSharing = false;
    m_context->setParameter(QStringLiteral("largeClassMixStream"), QStringLiteral("disabled"));
    mixes = mixOnce();
    QCOMPARE(mixes.size(), 1);
    QCOMPARE(mixes.first().nMixStreamIndex, 2);
    QCOMPARE(mixes.first().inputStreams.size(), 1);
    QCOMPARE(mixes.first().inputStreams.first().nContentControl, 0);
}

void tst_TeacherClassBoardMixStream::switchedOffOrExperienceLesson_data()
{
    QTest::addColumn<QString>("mainMix");
    QTest::addColumn<QString>("h5Mix");
    QTest::addColumn<int>("lessonType");

    QTest::newRow("both off") << "disabled"
                              << "disabled" << 0;
    QTest::newRow("experience lesson") << ""
                                       << "enabled" << 2;
}

void tst_TeacherClassBoardMixStream::switchedOffOrExperienceLesson()
{
    QFETCH(QString, mainMix);
    QFETCH(QString, h5Mix);
    QFETCH(int, lessonType);
    m_context->setParameter(QStringLiteral("largeClassMixStream"), mainMix);
    m_context->setParameter(QStringLiteral("largeClassH5MixStream"), h5Mix);
    m_context->currentClass->lessonType = lessonType;

    m_board->startMixStreams();
    m_board->updateMixStreams();
    m_board->stopMixStreams();
    QCOMPARE(m_board->m_updateMixStreamsTimerId, 0);
    QVERIFY(m_engine->mixes.isEmpty());
}

void tst_TeacherClassBoardMixStream::burstOfUpdatesGivesOneMix()
{
    for (int i = 0; i < 5; ++i)
        m_board->updateMixStreams();
    QVERIFY(m_board->m_updateMixStreamsTimerId > 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_updateMixStreamsTimerId, 0, 10000);
    QCOMPARE(m_engine->mixes.size(), 1);

    // Before the class runs a tick leaves the timer: the mix goes out on the
    // first tick once it does.
    m_context->currentClass->status = 1;
    m_board->updateMixStreams();
    QTimerEvent tick(m_board->m_updateMixStreamsTimerId);
    QCoreApplication::sendEvent(m_board, &tick);
    QVERIFY(m_board->m_updateMixStreamsTimerId > 0);
    QCOMPARE(m_engine->mixes.size(), 1);
    m_context->currentClass->status = 2;
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->mixes.size(), 2, 10000);
    QCOMPARE(m_board->m_updateMixStreamsTimerId, 0);
}

void tst_TeacherClassBoardMixStream::zeroEncodeSideSkipsTheMix()
{
    m_screen->setEncodedResolution(QSize(1920, 0));
    QVERIFY(mixOnce().isEmpty());
    m_screen->setEncodedResolution(QSize(1920, 1080));
    QCOMPARE(mixOnce().size(), 1);
}

void tst_TeacherClassBoardMixStream::stopSendsEmptyMixes()
{
    m_context->setParameter(QStringLiteral("largeClassH5MixStream"), QStringLiteral("enabled"));
    m_board->stopMixStreams();
    QCOMPARE(m_engine->mixes.size(), 2);
    const QString url = QStringLiteral("rtmp://mix.test/");
    QCOMPARE(m_engine->mixes.at(0).nMixStreamIndex, 1);
    QCOMPARE(m_engine->mixes.at(0).outputTarget,
             url + m_context->classController->getLargeClassMixStreamId());
    QCOMPARE(m_engine->mixes.at(1).nMixStreamIndex, 2);
    QCOMPARE(m_engine->mixes.at(1).outputTarget,
             url + m_context->classController->getLargeClassH5MixStreamId());
    for (const MixStreamConfig &stop : qAsConst(m_engine->mixes)) {
        QVERIFY(stop.inputStreams.isEmpty());
        QVERIFY(stop.bOutputIsUrl);
        QCOMPARE(stop.nOutputWidth, 0);
    }
}

void tst_TeacherClassBoardMixStream::engineResult_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("erroring");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cameraRepublished");
    QTest::addColumn<int>("mixes");
    QTest::addColumn<bool>("toast");

    QTest::newRow("inputs missing: own camera") << 1 << "camera" << 2 << true << 1 << false;
    QTest::newRow("inputs missing: not ours") << 1 << "other" << 2 << false << 1 << false;
    QTest::newRow("other failure") << 5 << "camera" << 2 << false << 0 << true;
    QTest::newRow("class not running") << 5 << "camera" << 1 << false << 0 << false;
    QTest::newRow("success") << 0 << "camera" << 2 << false << 0 << false;
}

void tst_TeacherClassBoardMixStream::engineResult()
{
    QFETCH(int, code);
    QFETCH(QString, erroring);
    QFETCH(int, status);
    QFETCH(bool, cameraRepublished);
    QFETCH(int, mixes);
    QFETCH(bool, toast);
    m_context->currentClass->status = status;
    const QString stream = erroring == QLatin1String("camera")
                                   ? m_context->classController->getLargeClassCameraStreamId()
                                   : QStringLiteral("someone_else_1");
    LogCapture logs;

    Q_EMIT StreamContext::signalObject()->signal_mixStreamResult(code, {stream});
    QCOMPARE(m_engine->mixes.size(), mixes);
    QCOMPARE(logs.contains(QStringLiteral("-- republish camera stream:")), cameraRepublished);
    QVERIFY(!m_camera->isStoped());
    QCOMPARE(toastShowsTextOf(QStringLiteral("mixStreamError")), toast);
}

QTEST_MAIN(tst_TeacherClassBoardMixStream)
#include "tst_teacherclassboardmixstream.moc"
