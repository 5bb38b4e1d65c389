#include "adapter/recorderadapter/mac/qxrecordadapter.h"
#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/recorderadapter/recorderlinkadapter.h"
#include "adapter/recorderadapter/trtcrecordadapter.h"
#include "clientcontext.h"
#include "model/runtimestate.h"
#include "qxrecordserver/qxnoblocklocalclient.h"
#include "qxrecordserver/recordlinkframes.h"
#include "qxrecordserver/recordlinknames.h"
#include "utils/localserver/socketfolder.h"
#include "utils/mac/procfs.h"
#include "utils/standardpath/standardpath.h"
#include "view/mainwindow.h"

#include "logcapture.h"
#include "recordedmedia.h"
#include "soundserver.h"
#include "uisupport.h"

#include <QDir>
#include <QImage>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QWidget>
#include <QtTest>

#include <gst/pbutils/pbutils.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>

#include <unistd.h>

using Config = QHash<QString, QString>;

namespace {

// What a player finds in a recorded file.
struct Playable
{
    bool video = false;
    bool audio = false;
    GstClockTime duration = 0;
};

Playable discover(const QString &file)
{
    gst_init(nullptr, nullptr);
    Playable found;
    GstDiscoverer *discoverer = gst_discoverer_new(20 * GST_SECOND, nullptr);
    gchar *uri = gst_filename_to_uri(QFile::encodeName(file).constData(), nullptr);
    if (GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri, nullptr)) {
        if (gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
            GList *videos = gst_discoverer_info_get_video_streams(info);
            GList *audios = gst_discoverer_info_get_audio_streams(info);
            found = {videos != nullptr, audios != nullptr, gst_discoverer_info_get_duration(info)};
            gst_discoverer_stream_info_list_free(videos);
            gst_discoverer_stream_info_list_free(audios);
        }
        gst_discoverer_info_unref(info);
    }
    g_free(uri);
    g_object_unref(discoverer);
    return found;
}

QString recordsFolder()
{
    QString dataPath;
    StandardPath::getAppDataDir(dataPath);
    return dataPath + QStringLiteral("/records");
}

// Starts a recording on the running recorder and waits until its file
// holds a second or so; the file's path, empty when none came.
QString recordUntilWritten(RecordAdapter *adapter, const QString &streamId)
{
    if (!QTest::qWaitFor([&] { return adapter->isRecorderStart(); }, 30000))
        return QString();
    adapter->config({{"BaseX", "100"},
                     {"BaseY", "80"},
                     {"BaseWidth", "320"},
                     {"BaseHeight", "240"},
                     {"RecordFPS", "15"}});
    adapter->startRecord(streamId, false);
    if (!adapter->isRecroding())
        return QString();
    const QDir records(recordsFolder());
    QString written;
    const bool found = QTest::qWaitFor(
            [&] {
                const QFileInfoList files
                        = records.entryInfoList({streamId + "-*.webm"}, QDir::Files);
                if (files.size() == 1 && files.first().size() > 6000)
                    written = files.first().filePath();
                return !written.isEmpty();
            },
            30000);
    return found ? written : QString();
}

// Our own recorder children: other tests run recorders of their own.
QVector<int> recorderChildren()
{
    QVector<int> recorders;
    for (int pid : ns_procfs::processIdsByName(QString(), "reroviruro", getuid())) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)
            && stat.readAll().split(')').value(1).split(' ').value(2).toInt() == getpid())
            recorders << pid;
    }
    return recorders;
}

// The data of a start message for the hash.
QString startData(const Config &config, const QString &streamId)
{
    QMap<QString, QString> object = RecorderLinkAdapter::configObject(config);
    object.insert(QStringLiteral("streamId"), streamId);
    return RecorderLinkAdapter::objectText(object);
}

} // namespace

class tst_RecordAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void choosesTheRecorder_data();
    void choosesTheRecorder();
    void framesCarryTheirFieldsLiterally();
    void configurationObject_data();
    void configurationObject();
    void repliesBecomeExceptions_data();
    void repliesBecomeExceptions();
    void linkThatCannotOpenIsToldWithItsPath();
    void launchLogMasksTheSignKey_data();
    void launchLogMasksTheSignKey();
    void recordsAPlayableFileAndStopsCleanly();
    void endingTheClassWhileRecordingKeepsTheFile();
    void aQuittingRecorderStartsNoRecording();
    void aRecorderThatDiesIsStartedAgain();
    void recordsThroughTheTrtcRecorder();
    void recordsTheChosenMicrophoneAndFollowsASwitch_data();
    void recordsTheChosenMicrophoneAndFollowsASwitch();
    void aMissingMicrophoneRestartsTheRecorderThenGivesUp();
    void aScreenShareRecordsTheWholeScreen();
    void publishFailuresMoveTheRecordingToAWorkingServer();
    void aRecordServerThatComesBackResumesTheRecording();

private:
    ClientContext m_context;
    QByteArray m_socketFolder;
    SoundServer m_sound;
};

void tst_RecordAdapter::initTestCase()
{
    ClientContext::clientContext = &m_context;
    // The TRTC recorder's launch credentials.
    for (const char *key : {"trtcSdkAppId", "trtcUserSig", "trtcUserId", "trtcAppId", "trtcBizId"})
        m_context.setParameter(QLatin1String(key), QStringLiteral("v"));
    // The sockets live in a short private folder: the test's own temporary
    // folder may lie too deep for a socket path.
    QByteArray folder("/tmp/rec-XXXXXX");
    QVERIFY(::mkdtemp(folder.data()));
    m_socketFolder = folder;
    qputenv("XDG_RUNTIME_DIR", m_socketFolder);
    QDir(recordsFolder()).removeRecursively();
    // The recorder hears this server's microphone, a steady tone.
    // Two more microphones: the monitors of two sinks, each playing a tone
    // of its own.
    QVERIFY2(m_sound.start({{"speakers", "Built-in Speakers", 48000},
                            {"usb", "USB Microphone", 48000},
                            {"desk", "Desk Microphone", 48000}}),
             qPrintable(m_sound.errorString()));
    m_sound.useInThisProcess();
    QVERIFY(m_sound.pactl({"load-module", "module-sine-source", "source_name=microphone"}));
    QVERIFY(m_sound.pactl({"set-default-source", "microphone"}));
    QVERIFY(m_sound.pactl({"load-module", "module-sine", "sink=usb", "frequency=440"}));
    QVERIFY(m_sound.pactl({"load-module", "module-sine", "sink=desk", "frequency=1200"}));
}

void tst_RecordAdapter::cleanupTestCase()
{
    QDir(QString::fromLocal8Bit(m_socketFolder)).removeRecursively();
    ClientContext::clientContext = nullptr;
}

void tst_RecordAdapter::cleanup()
{
    RecordAdapter::destroy();
    // The quit request leaves on a worker: it must not reach the next
    // test's recorder.
    QThreadPool::globalInstance()->waitForDone();
    // Nor may a recorder let go here, still ending, answer the next test's
    // search: it would be taken for the one that test starts.
    QTRY_VERIFY_WITH_TIMEOUT(recorderChildren().isEmpty(), 30000);
}

void tst_RecordAdapter::choosesTheRecorder_data()
{
    QTest::addColumn<QString>("privacy");
    QTest::addColumn<bool>("trtcRecorderPresent");
    QTest::addColumn<QByteArray>("adapter");

    QTest::newRow("private, trtc recorder present")
            << "1" << true << QByteArray("TrtcRecordAdapter");
    QTest::newRow("private, trtc recorder missing") << "1" << false << QByteArray();
    QTest::newRow("true") << "true" << true << QByteArray("QXRecordAdapter");
    QTest::newRow("leading space") << " 1" << true << QByteArray("QXRecordAdapter");
    QTest::newRow("leading zero") << "01" << true << QByteArray("QXRecordAdapter");
    QTest::newRow("unset") << "" << false << QByteArray("QXRecordAdapter");
}

void tst_RecordAdapter::choosesTheRecorder()
{
    QFETCH(QString, privacy);
    QFETCH(bool, trtcRecorderPresent);
    QFETCH(QByteArray, adapter);
    m_context.setParameter(QStringLiteral("privacyRecordMac"), privacy);
    // The TRTC recorder program is never started here: a file in its place
    // is enough.
    QFile trtcRecorder(TrtcRecordAdapter::getRecorderPath());
    if (trtcRecorderPresent) {
        QVERIFY(QDir().mkpath(QFileInfo(trtcRecorder).path()));
        QVERIFY(trtcRecorder.open(QIODevice::WriteOnly));
        trtcRecorder.close();
        QVERIFY(trtcRecorder.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const auto removeRecorder = qScopeGuard([&] { trtcRecorder.remove(); });

    LogCapture log;
    QVERIFY(!RecordAdapter::getRecordSignal());
    RecordAdapter::initRecordAdapter();
    // The event object exists even when no recorder could be chosen.
    QVERIFY(RecordAdapter::getRecordSignal());
    RecordAdapter *made = RecordAdapter::getRecordAdapter();
    QCOMPARE(made ? QByteArray(made->metaObject()->className()) : QByteArray(), adapter);
    QCOMPARE(log.contains("RecordAdapter::is not ready to start,start trtc recorder fail"),
             adapter.isEmpty());
    QVERIFY(RecordAdapter::isBackup());
    QVERIFY(!RecordAdapter::changeToBackup());

    QPointer<RecordAdapterSignal> events = RecordAdapter::getRecordSignal();
    RecordAdapter::destroy();
    QVERIFY(!RecordAdapter::getRecordAdapter());
    QVERIFY(!RecordAdapter::getRecordSignal());
    QVERIFY(events.isNull());
    QVERIFY(RecordAdapter::isBackup());
}

void tst_RecordAdapter::framesCarryTheirFieldsLiterally()
{
    QCOMPARE(ns_recordlink::userFrame(ns_recordlink::StopRecord), QStringLiteral("WM_USER&1037&"));

    Config config;
    config.insert(QStringLiteral("RecordServerUrl"),
                  QStringLiteral("rtmp://127.0.0.1/live?a=1&name=%20%1&b=2"));
    const QString data = startData(config, QStringLiteral("s1"));
    QVERIFY(data.contains(
            QStringLiteral("\"PublishURL\":\"rtmp://127.0.0.1/live?a=1&name=%20%1&b=2\"")));

    const QString frame = ns_recordlink::copyDataFrame(ns_recordlink::StartRecord, data);
    QCOMPARE(frame, QStringLiteral("WM_COPYDATA&1036&") + data);
    ns_recordlink::Frame read;
    QVERIFY(ns_recordlink::parseFrame(frame, &read));
    QCOMPARE(read.form, QStringLiteral("WM_COPYDATA"));
    QCOMPARE(read.id, 1036);
    QCOMPARE(read.data, data);

    // The window number always ends up in the last field.
    const QString hosted = ns_recordlink::copyDataFrame(1042, QStringLiteral("%1&%2"), 812);
    QCOMPARE(hosted, QStringLiteral("WM_COPYDATA&1042&%1&%2&812"));
}

void tst_RecordAdapter::configurationObject_data()
{
    QTest::addColumn<Config>("config");
    QTest::addColumn<QString>("expected");

    const auto object = [](const QString &base, const QString &region) {
        return QStringLiteral(
                       "{%1\"BaseWidth\":\"1080\",%2\"CaptureRegion\":\"%3\",%4"
                       "\"Downscale\":\"1.0\",\"FPS\":\"15\",\"MicDevice\":\"Default\","
                       "\"Monitor\":\"0\",\"PlaybackDevice\":\"Default\",\"PublishURL\":\"\","
                       "\"RecordWindowName\":\"KRFWindow\",\"VideoBitrate\":\"400\","
                       "\"streamId\":\"s1\"}")
                .arg(QStringLiteral("\"BaseHeight\":\"650\","),
                     base,
                     region.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"),
                     region);
    };
    const QString defaultBase = QStringLiteral("\"BaseX\":\"0\",\"BaseY\":\"0\",");

    QTest::newRow("defaults") << Config() << object(defaultBase, QString());
    QTest::newRow("BaseX without BaseY")
            << Config{{"BaseX", "40"}} << object(defaultBase, QString());
    QTest::newRow("base pair") << Config{{"BaseX", "40"}, {"BaseY", "50"}}
                               << object(QStringLiteral("\"BaseX\":\"40\",\"BaseY\":\"50\","),
                                         QString());
    QTest::newRow("region with only X")
            << Config{{"CaptureRegion", "1"}, {"CaptureRegionX", "7"}}
            << object(defaultBase,
                      QStringLiteral("\"CaptureRegionX\":\"32\",\"CaptureRegionY\":\"32\","));
    QTest::newRow("region pair")
            << Config{{"CaptureRegion", "1"}, {"CaptureRegionX", "7"}, {"CaptureRegionY", "8"}}
            << object(defaultBase,
                      QStringLiteral("\"CaptureRegionX\":\"7\",\"CaptureRegionY\":\"8\","));
}

void tst_RecordAdapter::configurationObject()
{
    QFETCH(Config, config);
    QFETCH(QString, expected);
    QCOMPARE(startData(config, QStringLiteral("s1")), expected);
}

void tst_RecordAdapter::repliesBecomeExceptions_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("exception"); // 0: none

    QTest::newRow("camera") << "1041@1" << 9;
    QTest::newRow("microphone: restarted, no exception") << "1041@2" << 0;
    QTest::newRow("publish server unreachable") << "1041@3" << 0;
    QTest::newRow("network back") << "1041@4" << 0;
    QTest::newRow("sdk") << "1041@100" << 6;
    QTest::newRow("other") << "1041@0" << 10;
    QTest::newRow("value no number") << "1041@x" << 10;
    QTest::newRow("trailing @") << "1041@1@" << 0;
    QTest::newRow("id alone") << "1041" << 0;
    QTest::newRow("other id") << "1042@1" << 0;
    QTest::newRow("two replies in one read") << "1041@11041@1" << 0;
}

void tst_RecordAdapter::repliesBecomeExceptions()
{
    QFETCH(QString, reply);
    QFETCH(int, exception);
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    auto *adapter = qobject_cast<QXRecordAdapter *>(RecordAdapter::getRecordAdapter());
    QVERIFY(adapter);
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    adapter->OnRecvClientData(reply);
    QCOMPARE(raised.size(), exception ? 1 : 0);
    if (exception)
        QCOMPARE(raised.at(0).at(0).toInt(), exception);
}

// The program's end of the recorder link cannot listen (a folder stands
// where its socket goes): the class board hears why, with the path, and so
// does the log.
void tst_RecordAdapter::linkThatCannotOpenIsToldWithItsPath()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    const QString path
            = ns_localsocket::socketPath(ns_recordlink::programServerName(QStringLiteral("qx")));
    QVERIFY(QDir().mkpath(path));
    const auto removeFolder = qScopeGuard([path] { QDir(path).removeRecursively(); });
    RecordAdapter::initRecordAdapter();
    auto *adapter = qobject_cast<QXRecordAdapter *>(RecordAdapter::getRecordAdapter());
    QVERIFY(adapter);
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    LogCapture log;
    adapter->initialize();
    QVERIFY(!raised.isEmpty());
    QCOMPARE(raised.at(0).at(0).toInt(), RecordAdapterSignal::kLinkUnavailable);
    QVERIFY2(raised.at(0).at(1).toString().contains(path),
             qPrintable(raised.at(0).at(1).toString()));
    QVERIFY(log.contains(QStringLiteral("cannot listen on the local socket ") + path));
}

void tst_RecordAdapter::launchLogMasksTheSignKey_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("logged");

    QTest::newRow("middle") << QStringList{"-userId", "u1", "-signKey", "s3cr3t", "-roomId", "9"}
                            << "-userId, u1, -signKey, ***, -roomId, 9";
    QTest::newRow("last option without value")
            << QStringList{"-krf", "-signKey"} << "-krf, -signKey";
    QTest::newRow("none") << QStringList{"-krf", "-datapath", "/d"} << "-krf, -datapath, /d";
}

void tst_RecordAdapter::launchLogMasksTheSignKey()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, logged);
    QCOMPARE(RecordAdapter::maskedArguments(arguments), logged);
}

void tst_RecordAdapter::recordsAPlayableFileAndStopsCleanly()
{
    // The class window: a plain red rectangle on the display.
    QWidget board(nullptr, Qt::FramelessWindowHint);
    board.setAutoFillBackground(true);
    QPalette red = board.palette();
    red.setColor(QPalette::Window, Qt::red);
    board.setPalette(red);
    board.setGeometry(100, 80, 320, 240);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter);

    LogCapture log;
    QVERIFY(adapter->initialize());
    // A second start while the recorder starts or runs starts nothing.
    QVERIFY(adapter->initialize());
    QCOMPARE(log.count("create QProcess"), 1);
    QCOMPARE(log.count("start process begin"), 1);
    // The second start looks at the process unless the recorder already
    // answered the presence probe, as it may on a fast machine.
    QVERIFY(log.count("current state:") >= 1);
    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);
    const QString file = recordUntilWritten(adapter, QStringLiteral("lesson-1"));
    QVERIFY(!file.isEmpty());
    // Once more when the search finds the recorder after the start.
    QVERIFY(started.size() >= 1);
    // The recorder listens to the machine's microphone.
    QVERIFY(!m_sound.pactl({"list", "short", "source-outputs"}).value_or(QByteArray()).isEmpty());

    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);
    adapter->stopRecord(true);
    QVERIFY(!adapter->isRecroding());
    QCOMPARE(stopped.size(), 1);
    // The recorder ends its file and quits of its own accord.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("onRecorderProcessFinished 0 0"), 30000);
    adapter->uninitialize();

    const Playable playable = discover(file);
    QVERIFY(playable.video);
    QVERIFY(playable.audio);
    QVERIFY2(playable.duration > 300 * GST_MSECOND, qPrintable(QString::number(playable.duration)));
    const QImage picture
            = RecordedMedia::firstPicture(file, QDir(recordsFolder()).filePath("first.png"));
    QCOMPARE(picture.size(), QSize(320, 240));
    const QColor centre = picture.pixelColor(160, 120);
    QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60,
             qPrintable(centre.name()));
}

void tst_RecordAdapter::endingTheClassWhileRecordingKeepsTheFile()
{
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    const QString file = recordUntilWritten(adapter, QStringLiteral("lesson-2"));
    QVERIFY(!file.isEmpty());

    // No stop, no quit: the adapter goes with its recorder still recording,
    // without waiting for it; the recorder ends its file and goes.
    RecordAdapter::destroy();
    QTRY_VERIFY_WITH_TIMEOUT(recorderChildren().isEmpty(), 30000);

    const Playable playable = discover(file);
    QVERIFY(playable.video);
    QVERIFY2(playable.duration > 300 * GST_MSECOND, qPrintable(QString::number(playable.duration)));
}

// A start that reaches the recorder only while it quits (its connection
// ends with the recorder) makes no file.
void tst_RecordAdapter::aQuittingRecorderStartsNoRecording()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QProcess recorder;
    recorder.setProcessChannelMode(QProcess::ForwardedChannels);
    recorder.start(QXRecordAdapter::recorderProgram(), {"-krf", "-datapath", data.path()});
    const QString serverName = ns_recordlink::recorderServerName(QStringLiteral("qx"));
    QTRY_VERIFY_WITH_TIMEOUT(QxNonBlockLocalClient::isServerExist(serverName), 30000);
    const auto send = [&](QLocalSocket &socket, const QString &frame) {
        socket.connectToServer(ns_localsocket::socketPath(serverName));
        return socket.waitForConnected(5000) && socket.write(frame.toLocal8Bit()) > 0
               && socket.waitForBytesWritten(5000);
    };
    QLocalSocket held;
    QVERIFY(send(
            held,
            ns_recordlink::copyDataFrame(ns_recordlink::StartRecord,
                                         startData({{"BaseWidth", "160"}, {"BaseHeight", "120"}},
                                                   QStringLiteral("lesson-late")))));
    QLocalSocket quit;
    QVERIFY(send(quit, ns_recordlink::userFrame(ns_recordlink::QuitRecorder)));
    quit.disconnectFromServer();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.state(), QProcess::NotRunning, 30000);
    QCOMPARE(recorder.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QDir(data.filePath("records")).entryList({"lesson-late-*"}, QDir::Files),
             QStringList());
}

void tst_RecordAdapter::aRecorderThatDiesIsStartedAgain()
{
    RecorderLinkAdapter::setTimeScale(0.2);
    const auto restoreScale = qScopeGuard([] { RecorderLinkAdapter::setTimeScale(1.0); });
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    const QString first = recordUntilWritten(adapter, QStringLiteral("lesson-3"));
    QVERIFY(!first.isEmpty());

    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);
    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);
    const QVector<int> recorders = recorderChildren();
    QCOMPARE(recorders.size(), 1);
    ::kill(recorders.first(), SIGKILL);

    // The heartbeat finds it gone, launches it again, and the recording
    // goes on in a file of its own.
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 30000);
    const QDir records(recordsFolder());
    QString second;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QFileInfo &file :
                     records.entryInfoList({"lesson-3-*.webm"}, QDir::Files)) {
                    if (file.filePath() != first && file.size() > 6000)
                        second = file.filePath();
                }
                return !second.isEmpty();
            }(),
            30000);
    adapter->stopRecord(true);
    LogCapture log;
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("onRecorderProcessFinished 0 0"), 30000);
    adapter->uninitialize();
    const Playable playable = discover(second);
    QVERIFY(playable.video);
    QVERIFY2(playable.duration > 300 * GST_MSECOND, qPrintable(QString::number(playable.duration)));
}

void tst_RecordAdapter::recordsThroughTheTrtcRecorder()
{
    // The TRTC recorder records the main window it is launched for.
    MainWindow window;
    window.setGeometry(100, 80, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The recorder program under the TRTC recorder's name.
    const QString trtcRecorder = TrtcRecordAdapter::getRecorderPath();
    QFile::remove(trtcRecorder);
    QVERIFY(QDir().mkpath(QFileInfo(trtcRecorder).path()));
    QVERIFY(QFile::copy(QXRecordAdapter::recorderProgram(), trtcRecorder));
    const auto removeRecorder = qScopeGuard([&] { QFile::remove(trtcRecorder); });
    QVERIFY(TrtcRecordAdapter::isReadyToStart());
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("1"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    const QString file = recordUntilWritten(adapter, QStringLiteral("lesson-4"));
    QVERIFY(!file.isEmpty());
    adapter->stopRecord(true);
    // Launched detached: it quits of its own accord on the quit frame.
    QTRY_VERIFY_WITH_TIMEOUT(!adapter->isRecorderStart(), 30000);
    adapter->uninitialize();
    QTRY_VERIFY_WITH_TIMEOUT(discover(file).video, 30000);
}

void tst_RecordAdapter::recordsTheChosenMicrophoneAndFollowsASwitch_data()
{
    QTest::addColumn<bool>("trtc");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // The default recorder is told the microphone's name, the TRTC recorder
    // its id.
    QTest::newRow("by name") << false << "Monitor of USB Microphone"
                             << "Monitor of Desk Microphone";
    QTest::newRow("trtc, by id") << true << "usb.monitor"
                                 << "desk.monitor";
}

void tst_RecordAdapter::recordsTheChosenMicrophoneAndFollowsASwitch()
{
    QFETCH(bool, trtc);
    QFETCH(QString, first);
    QFETCH(QString, second);
    std::unique_ptr<MainWindow> window;
    const QString trtcRecorder = TrtcRecordAdapter::getRecorderPath();
    const auto removeRecorder = qScopeGuard([&] { QFile::remove(trtcRecorder); });
    if (trtc) {
        window = std::make_unique<MainWindow>();
        window->setGeometry(100, 80, 320, 240);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QFile::remove(trtcRecorder);
        QVERIFY(QDir().mkpath(QFileInfo(trtcRecorder).path()));
        QVERIFY(QFile::copy(QXRecordAdapter::recorderProgram(), trtcRecorder));
    }
    m_context.setParameter(QStringLiteral("privacyRecordMac"),
                           trtc ? QStringLiteral("1") : QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    QVERIFY(QTest::qWaitFor([&] { return adapter->isRecorderStart(); }, 30000));
    const QString streamId = QStringLiteral("lesson-mic-%1").arg(int(trtc));
    adapter->config({{"MicDevice", first}, {"BaseWidth", "160"}, {"BaseHeight", "120"}});
    adapter->startRecord(streamId, false);
    const QDir records(recordsFolder());
    QString file;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QFileInfoList files
                        = records.entryInfoList({streamId + "-*.webm"}, QDir::Files);
                if (files.size() == 1 && files.first().size() > 20000)
                    file = files.first().filePath();
                return !file.isEmpty();
            }(),
            30000);
    adapter->setRecordMicrophone(second);
    // A good while of the second microphone, then the end of the file.
    const qint64 switched = QFileInfo(file).size();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > switched + 40000, 30000);
    adapter->stopRecord(true);
    QTRY_VERIFY_WITH_TIMEOUT(!adapter->isRecorderStart(), 30000);
    adapter->uninitialize();
    RecordAdapter::destroy();
    QTRY_VERIFY_WITH_TIMEOUT(recorderChildren().isEmpty(), 30000);

    // Half seconds that hold sound: the microphones take a moment to open.
    const QByteArray sound
            = RecordedMedia::recordedSound(file, records.filePath(streamId + ".raw"));
    const int half = 48000; // half a second of samples, in bytes
    QVector<QByteArray> heard;
    for (int at = 0; at + half <= sound.size(); at += half) {
        const QByteArray piece = sound.mid(at, half);
        if (RecordedMedia::toneLevel(piece, 440) + RecordedMedia::toneLevel(piece, 1200) > 1e6)
            heard << piece;
    }
    QVERIFY2(heard.size() >= 4, qPrintable(QString::number(heard.size())));
    const auto dominates = [](const QByteArray &piece, double tone, double other) {
        return RecordedMedia::toneLevel(piece, tone) > 100 * RecordedMedia::toneLevel(piece, other);
    };
    // The chosen microphone first, the second one to the end of the file.
    QVERIFY(dominates(heard.first(), 440, 1200));
    QVERIFY(dominates(heard.last(), 1200, 440));
}

void tst_RecordAdapter::aMissingMicrophoneRestartsTheRecorderThenGivesUp()
{
    RecorderLinkAdapter::setTimeScale(0.2);
    const auto restoreScale = qScopeGuard([] { RecorderLinkAdapter::setTimeScale(1.0); });
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    QVERIFY(QTest::qWaitFor([&] { return adapter->isRecorderStart(); }, 30000));
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    LogCapture log;
    // Counted when the user is told: the heartbeat goes on asking the last
    // recorder, whose next refusal starts the count over.
    int failuresWhenTold = 0;
    int launchesWhenTold = 0;
    connect(RecordAdapter::getRecordSignal(),
            &RecordAdapterSignal::signal_recordException,
            this,
            [&] {
                if (failuresWhenTold > 0)
                    return;
                failuresWhenTold = log.count("restartRecorderForMicError: count=");
                launchesWhenTold = log.count("start process begin");
            });
    adapter->config({{"MicDevice", "Unplugged Microphone"}});
    adapter->startRecord(QStringLiteral("lesson-unplugged"), false);
    // The recorder cannot open it and says so; it is started again twice,
    // and the third failure is the user's to hear.
    QTRY_VERIFY_WITH_TIMEOUT(!raised.isEmpty(), 60000);
    QCOMPARE(raised.at(0).at(0).toInt(), 5);
    QCOMPARE(failuresWhenTold, 3);
    QCOMPARE(launchesWhenTold, 2);
    adapter->stopRecord(true);
    adapter->uninitialize();
}

void tst_RecordAdapter::aScreenShareRecordsTheWholeScreen()
{
    // The class window's area is red; the rest of the screen is not.
    QWidget board(nullptr, Qt::FramelessWindowHint);
    board.setAutoFillBackground(true);
    QPalette red = board.palette();
    red.setColor(QPalette::Window, Qt::red);
    board.setPalette(red);
    board.setGeometry(100, 80, 320, 240);
    board.show();
    MainWindow window;
    window.setGeometry(1500, 800, 200, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString trtcRecorder = TrtcRecordAdapter::getRecorderPath();
    QFile::remove(trtcRecorder);
    QVERIFY(QDir().mkpath(QFileInfo(trtcRecorder).path()));
    QVERIFY(QFile::copy(QXRecordAdapter::recorderProgram(), trtcRecorder));
    const auto removeRecorder = qScopeGuard([&] { QFile::remove(trtcRecorder); });
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("1"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    const QString classFile = recordUntilWritten(adapter, QStringLiteral("lesson-share"));
    QVERIFY(!classFile.isEmpty());

    // The teacher shares the screen: the recording goes on, the whole screen
    // in a file of its own.
    adapter->setRecordType(0);
    const QDir records(recordsFolder());
    QString screenFile;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QFileInfo &file :
                     records.entryInfoList({"lesson-share-*.webm"}, QDir::Files)) {
                    if (file.filePath() != classFile && file.size() > 6000)
                        screenFile = file.filePath();
                }
                return !screenFile.isEmpty();
            }(),
            30000);
    adapter->stopRecord(true);
    QTRY_VERIFY_WITH_TIMEOUT(!adapter->isRecorderStart(), 30000);
    adapter->uninitialize();

    const auto centre = [&](const QString &file) {
        return RecordedMedia::firstPicture(file,
                                           records.filePath(QFileInfo(file).baseName() + ".png"))
                .pixelColor(160, 120);
    };
    QTRY_VERIFY_WITH_TIMEOUT(discover(screenFile).video, 30000);
    const QColor classCentre = centre(classFile);
    QVERIFY2(classCentre.red() > 200 && classCentre.green() < 60, qPrintable(classCentre.name()));
    const QColor screenCentre = centre(screenFile);
    QVERIFY2(!(screenCentre.red() > 200 && screenCentre.green() < 60),
             qPrintable(screenCentre.name()));
}

namespace {

// A port on the loopback where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QString rtmpUrl(quint16 port)
{
    return QStringLiteral("rtmp://127.0.0.1:%1/live").arg(port);
}

} // namespace

void tst_RecordAdapter::publishFailuresMoveTheRecordingToAWorkingServer()
{
    RecorderLinkAdapter::setTimeScale(0.2);
    const auto restoreScale = qScopeGuard([] { RecorderLinkAdapter::setTimeScale(1.0); });
    m_context.runTimeState->setMsgChannelConnect(true);
    QTcpServer working;
    QVERIFY(working.listen(QHostAddress::LocalHost));
    const QStringList servers{
            rtmpUrl(closedPort()), rtmpUrl(closedPort()), rtmpUrl(working.serverPort())};
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    QVERIFY(QTest::qWaitFor([&] { return adapter->isRecorderStart(); }, 30000));
    QSignalSpy changed(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordSeverChanged);
    QSignalSpy raised(RecordAdapter::getRecordSignal(),
                      &RecordAdapterSignal::signal_recordException);
    adapter->config({{"RecordServerUrls", servers.join(';')}, {"RecordServerUrl", servers.at(0)}});
    adapter->startRecord(QStringLiteral("lesson-servers"), false);

    // Three failures on each dead server, then the next one.
    QTRY_VERIFY_WITH_TIMEOUT(working.hasPendingConnections(), 60000);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toString(), servers.at(2));
    QVERIFY(raised.isEmpty());
    QVERIFY(adapter->isRecroding());
    adapter->stopRecord(true);
    adapter->uninitialize();
}

void tst_RecordAdapter::aRecordServerThatComesBackResumesTheRecording()
{
    m_context.runTimeState->setMsgChannelConnect(true);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    m_context.setParameter(QStringLiteral("privacyRecordMac"), QStringLiteral("0"));
    RecordAdapter::initRecordAdapter();
    RecordAdapter *adapter = RecordAdapter::getRecordAdapter();
    QVERIFY(adapter && adapter->initialize());
    QVERIFY(QTest::qWaitFor([&] { return adapter->isRecorderStart(); }, 30000));
    adapter->config({{"RecordServerUrl", rtmpUrl(port)}});
    adapter->startRecord(QStringLiteral("lesson-resume"), false);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 30000);

    // The server goes: the recorder reports it; it comes back before the
    // third failure: the recorder reports that, and the recording goes on.
    QSignalSpy stopped(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStopped);
    QSignalSpy started(RecordAdapter::getRecordSignal(),
                       &RecordAdapterSignal::signal_recordStarted);
    delete server.nextPendingConnection();
    server.close();
    QTRY_VERIFY_WITH_TIMEOUT(!stopped.isEmpty(), 30000);
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty(), 30000);
    QVERIFY(server.hasPendingConnections() || server.waitForNewConnection(10000));
    QCOMPARE(stopped.size(), 1);
    QVERIFY(adapter->isRecroding());
    adapter->stopRecord(true);
    adapter->uninitialize();
}

QTEST_MAIN(tst_RecordAdapter)
#include "tst_recordadapter.moc"
