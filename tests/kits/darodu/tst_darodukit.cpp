// The maker's media framework stand-in on this machine alone: its journal,
// its start and stop, the device records and the speaker's answers, the
// callbacks on its own thread and only while registered, and a capture
// object's preview, raw frames, pushed frames and played file.

#include <vekmediasdk.h>
#include <vekmediasdktest.h>

#include <QImage>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtEndian>
#include <QtTest>

#include <cstring>
#include <vector>

using namespace VekMediaSdk;

namespace {

const int kWaitMs = 20000;

QString text(const char *field, std::size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

class DeviceRecorder : public IVekDeviceStateCallback
{
public:
    QStringList events() const
    {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    bool onOtherThread() const
    {
        QMutexLocker locker(&m_mutex);
        return m_otherThread;
    }

    void OnMediaDeviceStateChanged(DeviceInfo *info, DeviceState state) override
    {
        add(QStringLiteral("device %1 %2 %3")
                    .arg(info->type)
                    .arg(text(info->szDeviceId, sizeof(info->szDeviceId)))
                    .arg(int(state)));
    }
    void OnAudioVolumeChanged(const char *, VolumeType type, int volume, bool muted) override
    {
        add(QStringLiteral("volume %1 %2 %3").arg(int(type)).arg(volume).arg(muted));
    }

private:
    void add(const QString &event)
    {
        QMutexLocker locker(&m_mutex);
        m_otherThread = m_otherThread || QThread::currentThread() != qApp->thread();
        m_events.append(event);
    }

    mutable QMutex m_mutex;
    QStringList m_events;
    bool m_otherThread = false;
};

class CaptureRecorder : public ICaptureCallback, public IMediaCallBack
{
public:
    QList<int> events() const
    {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    int frames() const
    {
        QMutexLocker locker(&m_mutex);
        return m_frames;
    }
    // The last frame's kind, size and the colour of its first pixel's Y.
    QString lastFrame() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lastFrame;
    }

    void OnCaptureEvent(CaptureEvent event, int, void *, void *) override
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }
    void OnMediaCallBack(MediaFrame frame, void *) override
    {
        QMutexLocker locker(&m_mutex);
        ++m_frames;
        m_lastFrame = QStringLiteral("%1 %2 %3x%4 y%5")
                              .arg(frame.mediaType)
                              .arg(frame.format)
                              .arg(frame.width)
                              .arg(frame.height)
                              .arg(frame.strideY);
    }

private:
    mutable QMutex m_mutex;
    QList<int> m_events;
    int m_frames = 0;
    QString m_lastFrame;
};

class PlayRecorder : public IPlayerCallback
{
public:
    QList<int> errors() const
    {
        QMutexLocker locker(&m_mutex);
        return m_errors;
    }
    void OnPlayError(int code) override
    {
        QMutexLocker locker(&m_mutex);
        m_errors.append(code);
    }
    void OnPlayStatus(int, void *) override {}
    void OnPlayerStaticInfo(PlayMediaStatistics *) override {}
    void OnPlayerRealTimeVolumeLevelChanged(int) override {}

private:
    mutable QMutex m_mutex;
    QList<int> m_errors;
};

// A short WAV file of silence.
bool writeSilence(const QString &path, int milliseconds)
{
    const quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    QByteArray header("RIFF....WAVEfmt ");
    auto le32 = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    auto le16 = [](quint16 value) {
        QByteArray bytes(2, '\0');
        qToLittleEndian(value, bytes.data());
        return bytes;
    };
    header += le32(16) + le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    header += "data" + le32(samples * 2);
    header.replace(4, 4, le32(quint32(header.size()) - 8 + samples * 2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(header + QByteArray(int(samples * 2), '\0')) > 0;
}

FilePlayInfo fileRecord(const QString &path)
{
    FilePlayInfo file;
    std::memset(&file, 0, sizeof(file));
    std::strncpy(file.path, path.toUtf8().constData(), sizeof(file.path) - 1);
    file.volume = 1.0f;
    return file;
}

} // namespace

class tst_DaroduKit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startAndStop();
    void deviceRecords_data();
    void deviceRecords();
    void speakerAnswers();
    void deviceCallbacksOnlyWhileRegistered();
    void previewFramesAndEvents();
    void pushedFrames_data();
    void pushedFrames();
    void filePlayEndsAndRestarts();
    void nowhereToPushOrPlay();
};

void tst_DaroduKit::init()
{
    VekMediaSdkTest::reset();
    QVERIFY(InitMediaSdk());
}

void tst_DaroduKit::cleanup()
{
    VekMediaSdkTest::reset();
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
}

void tst_DaroduKit::startAndStop()
{
    VekMediaSdkTest::reset();
    VekMediaSdkTest::setStartable(false);
    QVERIFY(!InitMediaSdk());
    QVERIFY(!CreateLiveCapture());
    QVERIFY(!CreateLivePlayer(nullptr, 0, 0, 0, 0));
    bool muted = false;
    int volume = 0;
    QVERIFY(GetSpeakerVolume(muted, volume)); // not 0: no answer while stopped

    VekMediaSdkTest::setStartable(true);
    QVERIFY(InitMediaSdk());
    QTemporaryDir logs;
    SetMediaSdkLogPath(logs.path().toUtf8().constData());
    SetConfId("r1");
    QWidget view;
    ILivePlayer *player = CreateLivePlayer(&view, 0, 0, 320, 180);
    QVERIFY(player);
    player->SetPullUrl("rtmp://s/live/u1_1");
    player->Release();
    SetConfId(nullptr);
    UnInitMediaSdk();
    QCOMPARE(VekMediaSdkTest::journal(),
             QStringList({"InitMediaSdk()",
                          "CreateLiveCapture()",
                          "CreateLivePlayer(null, 0, 0, 0, 0)",
                          "GetSpeakerVolume()",
                          "InitMediaSdk()",
                          QStringLiteral("SetMediaSdkLogPath(\"%1\")").arg(logs.path()),
                          "SetConfId(\"r1\")",
                          "CreateLivePlayer(view, 0, 0, 320, 180)",
                          "Player.SetPullUrl(\"rtmp://s/live/u1_1\")",
                          "Player.Release()",
                          "SetConfId(null)",
                          "UnInitMediaSdk()"}));
    QFile log(VekMediaSdkTest::logFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("SetConfId(\"r1\")"));
}

void tst_DaroduKit::deviceRecords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("storedId");
    // 511 bytes and its end: a character cut in two is left out whole.
    const QString longId = QString(509, QLatin1Char('a')) + QStringLiteral("\u00e9\u00e9");
    QTest::newRow("camera") << 1 << "cam-1"
                            << "cam-1";
    QTest::newRow("microphone") << 2 << "mic-1"
                                << "mic-1";
    QTest::newRow("speaker, id cut on a character") << 3 << longId << longId.left(510);
}

void tst_DaroduKit::deviceRecords()
{
    QFETCH(int, type);
    QFETCH(QString, id);
    QFETCH(QString, storedId);
    VekMediaSdkTest::setDevices(type,
                                {{QStringLiteral("other"), QStringLiteral("Other"), false},
                                 {id, QStringLiteral("Caméra"), true}});
    using Count = int (*)();
    using Get = bool (*)(int, DeviceInfo *);
    const Count counts[] = {GetCameraDeviceCount, GetMicrophoneCount, GetSpeakerDeviceCount};
    const Get gets[] = {GetCameraDevice, GetMicrophone, GetSpeakerDevice};
    QCOMPARE(counts[type - 1](), 2);
    DeviceInfo info;
    std::memset(&info, 0x7f, sizeof(info));
    QVERIFY(gets[type - 1](1, &info));
    QCOMPARE(text(info.szDeviceId, sizeof(info.szDeviceId)), storedId);
    QCOMPARE(text(info.szDeviceName, sizeof(info.szDeviceName)), QStringLiteral("Caméra"));
    QCOMPARE(int(info.isDefault), 1);
    QCOMPARE(info.type, type);
    QVERIFY(!gets[type - 1](2, &info));
    QVERIFY(!gets[type - 1](-1, &info));
    QVERIFY(!gets[type - 1](0, nullptr));
}

void tst_DaroduKit::speakerAnswers()
{
    VekMediaSdkTest::setDevices(3, {{"s1", "One", true}, {"s2", "Two", false}});
    QCOMPARE(VekMediaSdkTest::currentSpeaker(), QStringLiteral("s1"));
    QVERIFY(!SetSpeakerDevice("s2")); // 0: done
    QCOMPARE(VekMediaSdkTest::currentSpeaker(), QStringLiteral("s2"));
    QVERIFY(SetSpeakerDevice("gone"));
    QVERIFY(SetSpeakerDevice(nullptr));
    QCOMPARE(VekMediaSdkTest::currentSpeaker(), QStringLiteral("s2"));

    QVERIFY(!SetSpeakerVolume(true, 140));
    bool muted = false;
    int volume = 0;
    QVERIFY(!GetSpeakerVolume(muted, volume));
    QVERIFY(muted);
    QCOMPARE(volume, 100);
}

void tst_DaroduKit::deviceCallbacksOnlyWhileRegistered()
{
    DeviceRecorder recorder;
    VekMediaSdkTest::notifyDeviceState(2, {"m1", "Mic", false}, DeviceAdded);
    QVERIFY(VekMediaSdkTest::flushCallbacks(kWaitMs));
    SetDeviceStateCallback(&recorder);
    VekMediaSdkTest::notifyDeviceState(2, {"m1", "Mic", false}, DeviceRemoved);
    SetSpeakerVolume(false, 40);
    SetSpeakerVolume(false, 40); // unchanged: not told again
    QVERIFY(VekMediaSdkTest::flushCallbacks(kWaitMs));
    SetDeviceStateCallback(nullptr);
    VekMediaSdkTest::notifyDeviceState(1, {"c1", "Cam", false}, DeviceAdded);
    QVERIFY(VekMediaSdkTest::flushCallbacks(kWaitMs));
    QCOMPARE(recorder.events(), QStringList({"device 2 m1 1", "volume 2 40 0"}));
    QVERIFY(recorder.onOtherThread());
}

// The generated camera stands in for a listed camera the machine lacks.
void tst_DaroduKit::previewFramesAndEvents()
{
    VekMediaSdkTest::setDevices(1, {{"cam-test", "Test camera", true}});
    VekMediaSdkTest::setGeneratedMedia(qRgb(0, 255, 0), 440);
    QWidget view;
    view.resize(160, 90);
    view.show();
    CaptureRecorder recorder;
    ILiveCapture *capture = CreateLiveCapture();
    QVERIFY(capture);
    capture->SetCaptureCallback(&recorder, 0);
    capture->SetMediaCallback(&recorder, 4, nullptr);
    capture->SetCamera("cam-test");
    capture->SetMicrophone("");
    capture->SetCaptureParam(321, 181, 15);
    capture->SetPreviewView(&view);
    capture->StartPreview();
    QTRY_VERIFY_WITH_TIMEOUT(recorder.frames() > 2, kWaitMs);
    QCOMPARE(recorder.lastFrame(), QStringLiteral("4 1 321x181 y321"));
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events().contains(1007), kWaitMs);
    QCOMPARE(VekMediaSdkTest::drawnInto(&view), QStringLiteral("preview"));
    QTRY_VERIFY_WITH_TIMEOUT(view.grab().toImage().pixelColor(80, 45).green() > 180, kWaitMs);

    // Released: the callbacks are not called afterwards.
    capture->Release();
    const int frames = recorder.frames();
    QVERIFY(VekMediaSdkTest::flushCallbacks(kWaitMs));
    QCOMPARE(recorder.frames(), frames);
    QCOMPARE(VekMediaSdkTest::drawnInto(&view), QString());
}

void tst_DaroduKit::pushedFrames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("strideY");
    QTest::addColumn<bool>("taken");
    QTest::newRow("I420") << 1 << 64 << 64 << true;
    QTest::newRow("odd width") << 1 << 63 << 64 << true;
    QTest::newRow("not I420") << 2 << 64 << 64 << false;
    QTest::newRow("stride shorter than a row") << 1 << 64 << 32 << false;
    QTest::newRow("larger than a frame may be") << 1 << 9000 << 9000 << false;
}

void tst_DaroduKit::pushedFrames()
{
    QFETCH(int, format);
    QFETCH(int, width);
    QFETCH(int, strideY);
    QFETCH(bool, taken);
    const int height = 36;
    // Red in I420 (BT.601, limited range).
    std::vector<uint8_t> y(std::size_t(strideY) * height, 81);
    std::vector<uint8_t> u(std::size_t(strideY) * height, 90);
    std::vector<uint8_t> v(std::size_t(strideY) * height, 240);
    IMediaCallBack::MediaFrame frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.mediaType = 3;
    frame.format = format;
    frame.width = width;
    frame.height = height;
    frame.field20 = frame.field24 = 1;
    frame.planeY = y.data();
    frame.planeU = u.data();
    frame.planeV = v.data();
    frame.strideY = strideY;
    frame.strideU = frame.strideV = (strideY + 1) / 2;

    CaptureRecorder recorder;
    QWidget view;
    view.resize(64, 36);
    view.show();
    ILiveCapture *capture = CreateLiveCapture();
    capture->SetMediaCallback(&recorder, 1, nullptr);
    capture->SetVideoInput(0);
    capture->SetCaptureSource(1);
    capture->SetPreviewView(&view);
    capture->StartPreview();
    capture->PushExternalFrame(&frame);
    capture->PushExternalFrame(nullptr);
    QCOMPARE(VekMediaSdkTest::pushedFrames(), 2);
    if (taken) {
        QCOMPARE(recorder.frames(), 1);
        QCOMPARE(recorder.lastFrame(), QStringLiteral("3 1 %1x36 y%1").arg(width));
        QTRY_VERIFY_WITH_TIMEOUT(view.grab().toImage().pixelColor(32, 18).red() > 200, kWaitMs);
    } else {
        QCOMPARE(recorder.frames(), 0);
    }
    capture->Release();
}

// The speaker test's way: the file plays while the preview runs, tells
// its end, and plays again from the start with the preview.
void tst_DaroduKit::filePlayEndsAndRestarts()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.wav");
    QVERIFY(writeSilence(path, 200));
    CaptureRecorder recorder;
    ILiveCapture *capture = CreateRtcCapture();
    capture->SetCaptureCallback(&recorder, 0);
    FilePlayInfo missing = fileRecord(folder.filePath("missing.mp3"));
    QCOMPARE(capture->StartFilePlay(&missing), -1);
    FilePlayInfo file = fileRecord(path);
    const int id = capture->StartFilePlay(&file);
    QVERIFY(id > 0);
    capture->SetCamera("");
    capture->SetMicrophone("");
    QCOMPARE(VekMediaSdkTest::playingFile(), QString());
    capture->StartPreview();
    QCOMPARE(VekMediaSdkTest::playingFile(), path);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), QList<int>{1012}, kWaitMs);
    QCOMPARE(VekMediaSdkTest::playingFile(), QString());
    capture->StopPreview(false);
    capture->StartPreview();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events(), QList<int>({1012, 1012}), kWaitMs);
    capture->StopFilePlay(id);
    capture->StopPreview(false);
    capture->StartPreview();
    QCOMPARE(VekMediaSdkTest::playingFile(), QString());
    capture->Release();
    QCOMPARE(VekMediaSdkTest::journalOf({"RtcCapture.StartFilePlay"}),
             QStringList({QStringLiteral("RtcCapture.StartFilePlay(\"%1\", 1)")
                                  .arg(folder.filePath("missing.mp3")),
                          QStringLiteral("RtcCapture.StartFilePlay(\"%1\", 1)").arg(path)}));
}

// Without a media room server or a conference: a network error for the
// push, an unreachable server for the play, no stream for an empty address.
void tst_DaroduKit::nowhereToPushOrPlay()
{
    CaptureRecorder captureRecorder;
    ILiveCapture *capture = CreateLiveCapture();
    capture->SetCaptureCallback(&captureRecorder, 0);
    capture->SetCamera("");
    capture->AddPushUrl("rtmp://s/live/u1_1");
    capture->StartPush();
    QTRY_COMPARE_WITH_TIMEOUT(captureRecorder.events(), QList<int>{2001}, kWaitMs);
    capture->StopPush();
    QTRY_COMPARE_WITH_TIMEOUT(captureRecorder.events(), QList<int>({2001, 1004}), kWaitMs);
    capture->Release();

    PlayRecorder playRecorder;
    ILivePlayer *player = CreateLivePlayer(nullptr, 0, 0, 0, 0);
    player->SetPlayerCallback(&playRecorder);
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(playRecorder.errors(), QList<int>{1003}, kWaitMs);
    player->SetPullUrl("rtmp://s/live/u1_1");
    player->Play();
    QTRY_COMPARE_WITH_TIMEOUT(playRecorder.errors(), QList<int>({1003, 1001}), kWaitMs);
    player->Release();
}

QTEST_MAIN(tst_DaroduKit)
#include "tst_darodukit.moc"
