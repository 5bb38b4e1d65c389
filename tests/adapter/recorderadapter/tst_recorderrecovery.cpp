#include "adapter/recorderadapter/mac/qxrecordadapter.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/recorderadapter/subwindowregistration.h"
#include "adapter/recorderadapter/trtcrecordadapter.h"
#include "clientcontext.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/standardpath/standardpath.h"
#include "view/mainwindow.h"

#include "logcapture.h"
#include "recorderpeer.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <cstdlib>
#include <memory>

using Config = QHash<QString, QString>;

namespace {

QString launchesFile()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/launches");
}

// A recorder program that only notes its command line, one line a launch,
// and goes: the peer of the test plays the running recorder.
QByteArray launcherScript()
{
    return QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" >> '%1'\necho >> '%1'\n")
            .arg(launchesFile())
            .toUtf8();
}

QStringList launches()
{
    QFile file(launchesFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The JSON object of a start frame ("WM_COPYDATA&<id>&<json>[&<window>]").
QJsonObject startObject(QString frame)
{
    frame = frame.section(QLatin1Char('&'), 2);
    if (!frame.endsWith(QLatin1Char('}')))
        frame = frame.left(frame.lastIndexOf(QLatin1Char('&')));
    return QJsonDocument::fromJson(frame.toUtf8()).object();
}

QString lastStart(const RecorderPeer &peer)
{
    QString last;
    for (const QString &frame : peer.frames()) {
        if (frame.startsWith(QLatin1String("WM_COPYDATA&1036&"))
            || frame.startsWith(QLatin1String("WM_COPYDATA&1042&")))
            last = frame;
    }
    return last;
}

QString pidFile()
{
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/hung.pid");
}

// A recorder that hangs: deaf to the quit request and to the polite end,
// it never opens its link. It notes its process id.
QByteArray hungScript()
{
    return QStringLiteral("#!/bin/sh\ntrap '' TERM\necho $$ > '%1'\n"
                          "while :; do sleep 0.1; done\n")
            .arg(pidFile())
            .toUtf8();
}

// Running, not only waiting for its parent to collect it.
bool alive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly)
           && stat.readAll().split(')').value(1).split(' ').value(1) != "Z";
}

const Config kServers{
        {"RecordServerUrls", "rtmp://127.0.0.1/a;rtmp://127.0.0.1/b;rtmp://127.0.0.1/c"},
        {"RecordServerUrl", "rtmp://127.0.0.1/b"},
        {"BaseX", "0"},
        {"BaseY", "0"}};

} // namespace

class tst_RecorderRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void launchesThenStartsAndKeepsBeating();
    void publishFailuresMoveToTheNextServer_data();
    void publishFailuresMoveToTheNextServer();
    void publishFailureWithTheChannelDownWaitsForIt();
    void microphoneFailureRestartsTwiceThenGivesUp();
    void anAbsentRecorderIsLoggedAndTracked_data();
    void anAbsentRecorderIsLoggedAndTracked();
    void aHungRecorderNeverHoldsTheGuiThread_data();
    void aHungRecorderNeverHoldsTheGuiThread();
    void trtcReadiness_data();
    void trtcReadiness();
    void trtcLaunchStartFrameAndUpdates();
    void trtcRepliesReportAndReact_data();
    void trtcRepliesReportAndReact();

private:
    // An initialised adapter of the kind, its recorder up at the peer.
    RecordAdapter *bringUp(bool trtc);

    ClientContext m_context;
    QByteArray m_socketFolder;
    std::unique_ptr<RecorderPeer> m_peer;
    std::unique_ptr<MainWindow> m_window;
};

void tst_RecorderRecovery::initTestCase()
{
    ClientContext::clientContext = &m_context;
    QByteArray folder("/tmp/rcv-XXXXXX");
    QVERIFY(::mkdtemp(folder.data()));
    m_socketFolder = folder;
    qputenv("XDG_RUNTIME_DIR", m_socketFolder);
    RecorderLinkAdapter::setTimeScale(0.02);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(placeRecorderScript(QXRecordAdapter::recorderProgram(), launcherScript()));
    QVERIFY(placeRecorderScript(TrtcRecordAdapter::getRecorderPath(), launcherScript()));
    for (const char *key : {"trtcUserSig", "trtcUserId", "trtcAppId", "trtcBizId"})
        m_context.setParameter(QLatin1String(key), QStringLiteral("v-") + QLatin1String(key));
    m_context.setParameter(QStringLiteral("trtcSdkAppId"), QStringLiteral("1400"));
    m_context.currentUser = new User(R"({"id":"t1","type":"teacher"})");
    m_context.currentUser->setParent(&m_context);
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1080, 640);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_RecorderRecovery::cleanupTestCase()
{
    m_window.reset();
    QDir(QString::fromLocal8Bit(m_socketFolder)).removeRecursively();
    ClientContext::clientContext = nullptr;
}

void tst_RecorderRecovery::init()
{
    QFile::remove(launchesFile());
    m_context.runTimeState->setMsgChannelConnect(true);
}

void tst_RecorderRecovery::cleanup()
{
    if (RecordAdapter *adapter = RecordAdapter::getRecordAdapter())
        adapter->uninitialize();
    RecordAdapter::destroy();
    // The quit request leaves on a worker: it must not reach the next
    // test's recorder.
    QThreadPool::globalInstance()->waitForDone();
    m_peer.reset();
}

RecordAdapter *tst_RecorderRecovery::bringUp(bool trtc)
{
    m_context.setParameter(QStringLiteral("privacyRecordMac"),
                           trtc ? QStringLiteral("1") : QStringLiteral("0"));
    m_peer = std::make_unique<RecorderPeer>(trtc ? QStringLiteral("trtc") : QStringLiteral("qx"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    if (!adapter || !m_peer->listen() || !adapter->initialize())
        return nullptr;
    return adapter;
}

void tst_RecorderRecovery::launchesThenStartsAndKeepsBeating()
{
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    m_peer = std::make_unique<RecorderPeer>(QStringLiteral("qx"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter);
    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);
    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);
    int startedMode = 0;
    connect(RecordAdapter::getRecordSignal(),
            &RecordAdapterSignal::signal_recordStarted,
            adapter,
            [&](ClassController::RecordMode mode) { startedMode = mode; });

    // Absent: launched with its data folder, then searched for.
    QVERIFY(adapter->initialize());
    QTRY_VERIFY(!launches().isEmpty());
    QString dataPath;
    StandardPath::getAppDataDir(dataPath);
    QCOMPARE(launches().first(), QStringLiteral("-krf|-datapath|%1|").arg(dataPath));
    adapter->config(kServers);
    adapter->startRecord(QStringLiteral("s1"), true);
    QVERIFY(started.isEmpty());
    // The heartbeat finds it still missing.
    QTRY_VERIFY(!stopped.isEmpty());

    // Found: configured and started under the kept stream id, with server
    // recording.
    QVERIFY(m_peer->listen());
    QTRY_COMPARE(started.size(), 1);
    QCOMPARE(startedMode, 4);
    QTRY_VERIFY(m_peer->count(QStringLiteral("WM_COPYDATA&1042&")) >= 3);
    const QJsonObject object = startObject(lastStart(*m_peer));
    QCOMPARE(object.value("streamId").toString(), QStringLiteral("s1"));
    QCOMPARE(object.value("PublishURL").toString(), QStringLiteral("rtmp://127.0.0.1/b"));
    QCOMPARE(m_peer->count(QStringLiteral("WM_COPYDATA&1036&")), 0);
    QCOMPARE(started.size(), 1);

    adapter->stopRecord(true);
    QTRY_VERIFY(m_peer->frames().contains(QStringLiteral("WM_USER&1040&")));
    QVERIFY(m_peer->frames().contains(QStringLiteral("WM_USER&1037&")));
}

void tst_RecorderRecovery::publishFailuresMoveToTheNextServer_data()
{
    QTest::addColumn<bool>("trtc");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("exhausted");

    const QString list = kServers.value("RecordServerUrls");
    QTest::newRow("second to third") << false << list << "rtmp://127.0.0.1/b"
                                     << "rtmp://127.0.0.1/c" << false;
    QTest::newRow("last to first") << false << list << "rtmp://127.0.0.1/c"
                                   << "rtmp://127.0.0.1/a" << true;
    QTest::newRow("outside the list") << false << list << "rtmp://127.0.0.1/x"
                                      << "rtmp://127.0.0.1/a" << false;
    QTest::newRow("only separators") << false << ";;"
                                     << "rtmp://127.0.0.1/x"
                                     << "rtmp://127.0.0.1/x" << true;
    QTest::newRow("trtc, last to first") << true << list << "rtmp://127.0.0.1/c"
                                         << "rtmp://127.0.0.1/a" << true;
}

void tst_RecorderRecovery::publishFailuresMoveToTheNextServer()
{
    QFETCH(bool, trtc);
    QFETCH(QString, list);
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(bool, exhausted);
    RecordAdapter *adapter = bringUp(trtc);
    QVERIFY(adapter);
    adapter->config({{"RecordServerUrls", list}, {"RecordServerUrl", current}});
    adapter->startRecord(QStringLiteral("s1"), false);
    ReportRecorder reports;
    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);
    QSignalSpy changed(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordSeverChanged);
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);

    QVERIFY(m_peer->reply("1041@3"));
    QVERIFY(m_peer->reply("1041@3"));
    QTRY_COMPARE(stopped.size(), 2);
    QCOMPARE(m_peer->count("WM_USER&1037&"), 0);
    QVERIFY(changed.isEmpty());

    m_peer->clearFrames();
    QVERIFY(m_peer->reply("1041@3"));
    QTRY_COMPARE(stopped.size(), 3);
    QTRY_COMPARE(m_peer->count("WM_USER&1037&"), 1);
    QCOMPARE(changed.size(), next != current ? 1 : 0);
    if (!changed.isEmpty())
        QCOMPARE(changed.at(0).at(0).toString(), next);
    QCOMPARE(raised.size(), exhausted ? 1 : 0);
    if (exhausted) {
        QCOMPARE(raised.at(0).at(0).toInt(), 4);
        QVERIFY(!raised.at(0).at(1).toString().isEmpty());
    }
    // The next heartbeat publishes to the new server.
    QTRY_VERIFY(startObject(lastStart(*m_peer)).value("PublishURL").toString() == next);
    const bool tipped
            = reports.arguments("reportReplayTip")
                      .contains(QVariantList{"trtcrecorder-connect-server-failed-to-max-count",
                                             QString()});
    QCOMPARE(tipped, trtc && exhausted);
}

void tst_RecorderRecovery::publishFailureWithTheChannelDownWaitsForIt()
{
    RecordAdapter *adapter = bringUp(false);
    QVERIFY(adapter);
    adapter->config(kServers);
    adapter->startRecord(QStringLiteral("s1"), false);
    m_context.runTimeState->setMsgChannelConnect(false);
    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);

    QVERIFY(m_peer->reply("1041@3"));
    QTRY_COMPARE(m_peer->count("WM_USER&1037&"), 1);
    QCOMPARE(stopped.size(), 1);
    // The heartbeat has stopped: several of its periods pass without a start.
    m_peer->clearFrames();
    QTest::qWait(20 * RecorderLinkAdapter::HeartbeatMs / 50);
    QCOMPARE(m_peer->count("WM_COPYDATA&1036&"), 0);

    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);
    m_context.runTimeState->setMsgChannelConnect(true);
    Q_EMIT NotificationCenter::instance()->signal_networkReconnected();
    QTRY_VERIFY(m_peer->count("WM_COPYDATA&1036&") >= 1);
    // The same server as before.
    QCOMPARE(startObject(lastStart(*m_peer)).value("PublishURL").toString(),
             QStringLiteral("rtmp://127.0.0.1/b"));
}

void tst_RecorderRecovery::microphoneFailureRestartsTwiceThenGivesUp()
{
    RecordAdapter *adapter = bringUp(false);
    QVERIFY(adapter);
    adapter->startRecord(QStringLiteral("s1"), false);
    m_peer->setQuitOnRequest(true);
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    ReportRecorder reports;

    for (int restart = 1; restart <= 2; ++restart) {
        m_peer->clearFrames();
        QFile::remove(launchesFile());
        QVERIFY(m_peer->reply("1041@2"));
        QTRY_COMPARE(
                m_peer->frames().filter(QStringLiteral("WM_USER&")),
                QStringList({QStringLiteral("WM_USER&1037&"), QStringLiteral("WM_USER&1040&")}));
        // Launched again once the old recorder is gone.
        QTRY_VERIFY(!launches().isEmpty());
        QVERIFY(m_peer->listen());
        QTRY_VERIFY(m_peer->count("WM_COPYDATA&1036&") >= 1);
        QVERIFY(raised.isEmpty());
    }
    QVERIFY(m_peer->reply("1041@2"));
    QTRY_COMPARE(raised.size(), 1);
    QCOMPARE(raised.at(0).at(0).toInt(), 5);
    QCOMPARE(raised.at(0).at(1).toString(), QStringLiteral("restartQXForMicError"));
    QCOMPARE(reports.arguments("reportReplayError").value(0),
             (QVariantList{"restartQXForMicError", QString()}));

    // A stop starts the count afresh.
    adapter->stopRecord(true);
    QTRY_VERIFY(!m_peer->isListening());
    QVERIFY(m_peer->listen());
    adapter->startRecord(QStringLiteral("s2"), false);
    m_peer->clearFrames();
    QVERIFY(m_peer->reply("1041@2"));
    QTRY_COMPARE(m_peer->count("WM_USER&1040&"), 1);
    QCOMPARE(raised.size(), 1);
}

void tst_RecorderRecovery::anAbsentRecorderIsLoggedAndTracked_data()
{
    QTest::addColumn<bool>("trtc");
    QTest::addColumn<QString>("notFound");
    QTest::addColumn<QString>("resizeNotFound");
    QTest::addColumn<QString>("tracked");

    QTest::newRow("qx") << false << "-- qx not found"
                        << "-- qx not found"
                        << "QXTracker::track: qxrecorder process exists, but has no window. "
                           "need to kill the process";
    QTest::newRow("trtc") << true << "-- recorder not found"
                          << " -- recorder not found"
                          << "TrtcTracker::track: recorder process exists, but has no window. "
                             "need to kill the process";
}

void tst_RecorderRecovery::anAbsentRecorderIsLoggedAndTracked()
{
    QFETCH(bool, trtc);
    QFETCH(QString, notFound);
    QFETCH(QString, resizeNotFound);
    QFETCH(QString, tracked);
    m_context.setParameter(QStringLiteral("privacyRecordMac"),
                           trtc ? QStringLiteral("1") : QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    LogCapture log;
    adapter->startRecord(QStringLiteral("s1"), false);
    adapter->targetWindowResized();
    const QRegularExpression notFoundLine(QStringLiteral("^ ?-- .*not found$"));
    QCOMPARE(log.messages().filter(notFoundLine), (QStringList{notFound, resizeNotFound}));
    // The recorder's own process check looks once after its delay.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(tracked), 10000);
}

void tst_RecorderRecovery::aHungRecorderNeverHoldsTheGuiThread_data()
{
    QTest::addColumn<bool>("trtc");
    QTest::newRow("child recorder") << false;
    QTest::newRow("detached trtc recorder") << true;
}

void tst_RecorderRecovery::aHungRecorderNeverHoldsTheGuiThread()
{
    QFETCH(bool, trtc);
    const QString program
            = trtc ? TrtcRecordAdapter::getRecorderPath() : QXRecordAdapter::recorderProgram();
    QVERIFY(placeRecorderScript(program, hungScript()));
    const auto restore = qScopeGuard([&] { placeRecorderScript(program, launcherScript()); });
    QFile::remove(pidFile());
    m_context.setParameter(QStringLiteral("privacyRecordMac"),
                           trtc ? QStringLiteral("1") : QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    qint64 pid = 0;
    QTRY_VERIFY([&] {
        QFile file(pidFile());
        pid = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        return pid > 0;
    }());

    // Leaving the class: the recorder is asked to go and left to it.
    QElapsedTimer leaving;
    leaving.start();
    adapter->uninitialize();
    RecordAdapter::destroy();
    QVERIFY2(leaving.elapsed() < 1000, qPrintable(QString::number(leaving.elapsed())));
    QVERIFY(alive(pid));
    // Past the bound it is ended by its id.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 10000);
}

void tst_RecorderRecovery::trtcReadiness_data()
{
    QTest::addColumn<QString>("sdkAppId");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("launchedSdkAppId");

    QTest::newRow("own id") << "1400"
                            << "zego" << true << "1400";
    QTest::newRow("stream id on trtc") << ""
                                       << "trtc" << true << "1500";
    QTest::newRow("stream id replaces own on trtc") << "1400"
                                                    << "trtc" << true << "1400";
    QTest::newRow("no id on zego") << ""
                                   << "zego" << false << "";
    QTest::newRow("no id, service TRTC in capitals") << ""
                                                     << "TRTC" << false << "";
}

void tst_RecorderRecovery::trtcReadiness()
{
    QFETCH(QString, sdkAppId);
    QFETCH(QString, service);
    QFETCH(bool, ready);
    QFETCH(QString, launchedSdkAppId);
    m_context.setParameter(QStringLiteral("trtcSdkAppId"), sdkAppId);
    m_context.setParameter(QStringLiteral("streamService"), service);
    m_context.setParameter(QStringLiteral("streamSdkAppId"), QStringLiteral("1500"));
    const auto restore = qScopeGuard([&] {
        m_context.setParameter(QStringLiteral("trtcSdkAppId"), QStringLiteral("1400"));
        m_context.setParameter(QStringLiteral("streamService"), QString());
    });
    ReportRecorder reports;
    QCOMPARE(TrtcRecordAdapter::isReadyToStart(), ready);
    QCOMPARE(reports.arguments("reportReplayTip")
                     .contains(QVariantList{"trtcrecorder-param-error", QString()}),
             !ready);
    if (!ready)
        return;
    RecorderUserInfo info;
    QVERIFY(TrtcRecordAdapter::getRecorderUserInfo(info));
    const QStringList arguments = TrtcRecordAdapter::recorderArguments(77, info);
    QCOMPARE(arguments.size(), 17);
    QCOMPARE(arguments.mid(3, 6),
             QStringList({"-hostName",
                          "KRFWindow",
                          "-hostHandle",
                          "77",
                          "-sdkAppId",
                          launchedSdkAppId}));
}

void tst_RecorderRecovery::trtcLaunchStartFrameAndUpdates()
{
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("1"));
    m_peer = std::make_unique<RecorderPeer>(QStringLiteral("trtc"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter);
    LogCapture log;
    QVERIFY(adapter->initialize());
    // Launched detached with the host window and the credentials; the log
    // line hides the signature.
    QTRY_COMPARE(launches().size(), 1);
    const QStringList arguments = launches().first().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QCOMPARE(arguments.size(), 17);
    const QString host = arguments.at(6);
    QVERIFY(host.toULongLong() > 0);
    QCOMPARE(arguments.at(10), QStringLiteral("v-trtcUserSig"));
    QVERIFY(log.contains("TrtcRecordAdapter::startRecorder"));
    for (const QString &line : log.messages())
        QVERIFY2(!line.contains("v-trtcUserSig"), qPrintable(line));
    // The search polls without launching again.
    QTest::qWait(10 * RecorderLinkAdapter::SearchMs / 50);
    QCOMPARE(launches().size(), 1);
    QVERIFY(m_peer->listen());
    QTRY_VERIFY(log.contains("TrtcRecordAdapter::findRecorder: ok"));

    // Two pop-ups of the class and the main window itself are registered.
    QWidget first, second;
    first.show();
    second.show();
    auto popups = std::make_unique<SubWindowRegistration[]>(2);
    SubWindowRegistration hostRegistration;
    popups[0].registerWindow(&first);
    popups[1].registerWindow(&second);
    hostRegistration.registerWindow(m_window.get());
    QVERIFY(popups[0].isRegistered() && popups[1].isRegistered());

    adapter->config({{"RecordType", "1"}});
    adapter->startRecord(QStringLiteral("s1"), false);
    QTRY_VERIFY(!lastStart(*m_peer).isEmpty());
    QString frame = lastStart(*m_peer);
    QVERIFY(frame.endsWith(QLatin1Char('&') + host));
    QStringList handles = startObject(frame).value("subHandles").toString().split(QLatin1Char('#'));
    QCOMPARE(handles.takeLast(), QString()); // every number is followed by "#"
    QSet<qulonglong> expected = SubWindowRegistration::subWindows();
    expected.remove(host.toULongLong());
    QCOMPARE(expected.size(), 2);
    QSet<qulonglong> sent;
    for (const QString &handle : handles)
        sent.insert(handle.toULongLong());
    QCOMPARE(sent, expected);
    QCOMPARE(startObject(frame).value("RecordType").toString(), QStringLiteral("1"));

    adapter->setRecordType(0);
    adapter->updateSubWindow(812, false);
    QTRY_VERIFY(m_peer->frames().contains(QStringLiteral("WM_USER&1052&0")));
    QTRY_VERIFY(m_peer->frames().contains(QStringLiteral("WM_USER&1053&812&0")));

    // Pop-ups gone: the next heartbeat's object has no "subHandles".
    popups.reset();
    m_peer->clearFrames();
    QTRY_VERIFY(!lastStart(*m_peer).isEmpty()
                && !startObject(lastStart(*m_peer)).contains("subHandles"));

    // Outside a recording the record type is only kept.
    adapter->stopRecord(true);
    m_peer->clearFrames();
    adapter->setRecordType(1);
    adapter->updateSubWindow(812, true);
    QCOMPARE(adapter->getRecordType(), 1);
    QTest::qWait(100);
    QCOMPARE(m_peer->count("WM_USER&105"), 0);
}

void tst_RecorderRecovery::trtcRepliesReportAndReact_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("tip");   // beyond "trtcrecorder-failed"; empty for none
    QTest::addColumn<int>("exception"); // 0: none
    QTest::addColumn<QString>("message");

    QTest::newRow("camera") << 1 << "trtcrecorder-failed-open-camera" << 9 << QString();
    QTest::newRow("network back") << 4 << "trtcrecorder-network-resume" << 0 << QString();
    QTest::newRow("sdk") << 100 << "trtcrecorder-failed-to-init-sdk" << 6 << "failed to initialize";
    QTest::newRow("rtmp url") << 104 << "trtcrecorder-failed-to-push-rtmp-url" << 6
                              << "failed to rtmp error";
    QTest::newRow("bitrate, reported only")
            << 118 << "trtcrecorder-failed-to-set-bitrate" << 0 << QString();
    QTest::newRow("no tip of its own") << 120 << "" << 0 << QString();
    QTest::newRow("capture target") << 113 << "trtcrecorder-failed-to-set-capture-target" << 6
                                    << "failed to set capture target";
    QTest::newRow("paused") << 126 << "trtcrecorder-capture-paused-with-reason-3" << 0 << QString();
    QTest::newRow("window closed") << 127 << "trtcrecorder-capture-window-closed" << 0 << QString();
    QTest::newRow("zero") << 0 << "trtcrecorder-failed-unknown-exception" << 10 << QString();
    QTest::newRow("above the table")
            << 128 << "trtcrecorder-failed-unknown-exception" << 10 << QString();
}

void tst_RecorderRecovery::trtcRepliesReportAndReact()
{
    QFETCH(int, value);
    QFETCH(QString, tip);
    QFETCH(int, exception);
    QFETCH(QString, message);
    RecordAdapter *adapter = bringUp(true);
    QVERIFY(adapter);
    adapter->startRecord(QStringLiteral("s1"), false);
    ReportRecorder reports;
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);

    QVERIFY(m_peer->reply(QStringLiteral("1041@%1").arg(value)));
    QTRY_VERIFY(!reports.arguments("reportReplayTip").isEmpty());
    QTest::qWait(50);
    QList<QVariantList> tips = reports.arguments("reportReplayTip");
    QCOMPARE(tips.takeFirst(), (QVariantList{"trtcrecorder-failed", QString()}));
    QCOMPARE(tips.size(), tip.isEmpty() ? 0 : 1);
    if (!tip.isEmpty())
        QCOMPARE(tips.first().first().toString(), tip);
    QCOMPARE(raised.size(), exception ? 1 : 0);
    if (exception) {
        QCOMPARE(raised.at(0).at(0).toInt(), exception);
        if (!message.isEmpty())
            QCOMPARE(raised.at(0).at(1).toString(), message);
        return;
    }
    if (value == 4)
        QVERIFY(started.size() >= 1);
    // Nothing failed: the heartbeat goes on.
    m_peer->clearFrames();
    QTRY_VERIFY(m_peer->count("WM_COPYDATA&1036&") >= 2);
}

QTEST_MAIN(tst_RecorderRecovery)
#include "tst_recorderrecovery.moc"
