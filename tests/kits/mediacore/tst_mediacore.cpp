// Two members of a class on a real room server: the media peer program
// publishes a known colour and tone from its own process, this test plays
// it and looks at what arrives.

#include <mediacore.h>
#include <roomserver.h>
#include <webrtcpeer.h>

#include <QColor>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <csignal>

namespace {

const char kRoom[] = "class-1";
const char kOtherRoom[] = "class-2";
const char kStream[] = "teacher-camera";
const int kToneHz = 660;
const int kMediaWaitMs = 20000;

// What a played stream delivers, from the streams' threads.
struct Received
{
    QMutex mutex;
    QImage last;
    QElapsedTimer sinceLast;
    std::atomic<int> frames{0};

    MediaCore::FrameSink sink()
    {
        return [this](const QImage &frame) {
            QMutexLocker locker(&mutex);
            last = frame;
            sinceLast.start();
            ++frames;
        };
    }
    qint64 msSinceLastFrame()
    {
        QMutexLocker locker(&mutex);
        return sinceLast.isValid() ? sinceLast.elapsed() : 0;
    }
    QColor centre()
    {
        QMutexLocker locker(&mutex);
        return last.isNull() ? QColor() : QColor(last.pixel(last.width() / 2, last.height() / 2));
    }
};

// The session's events, as lines the test waits on.
struct Heard
{
    QMutex mutex;
    QStringList lines;

    MediaCore::Events events()
    {
        MediaCore::Events events;
        events.opened = [this](MediaCore::Code code) {
            add(QStringLiteral("opened %1").arg(code));
        };
        events.published = [this](const QString &id, MediaCore::Code code, const QString &) {
            add(QStringLiteral("published %1 %2").arg(id).arg(code));
        };
        events.playing = [this](const QString &id, MediaCore::Code code, const QString &) {
            add(QStringLiteral("playing %1 %2").arg(id).arg(code));
        };
        events.firstFrame = [this](const QString &id) {
            add(QStringLiteral("first frame %1").arg(id));
        };
        events.removed = [this](const QString &id) {
            add(QStringLiteral("removed %1").arg(id));
        };
        return events;
    }
    void add(const QString &line)
    {
        QMutexLocker locker(&mutex);
        lines.append(line);
    }
    bool has(const QString &line)
    {
        QMutexLocker locker(&mutex);
        return lines.contains(line);
    }
};

bool isGreen(const QColor &colour)
{
    return colour.isValid() && colour.green() > 180 && colour.red() < 80 && colour.blue() < 80;
}

} // namespace

class tst_MediaCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void loopbackCandidates_data();
    void loopbackCandidates();
    void generatedDevicesNamedSo();
    void pictureAndSoundReachTheOtherMember();
    void memberOfAnotherClassRefused();

private:
    bool startPublisher(QProcess &process, const QString &token);
    bool waitForLine(QProcess &process, const QByteArray &line);

    QTemporaryDir m_folder;
    RoomServerProcess m_server;
    QUrl m_address;
};

void tst_MediaCore::initTestCase()
{
    QVERIFY(m_folder.isValid());
    RoomServerSetup::Options options;
    options.folder = m_folder.filePath("janus");
    options.adminKey = QStringLiteral("admin-key-of-the-test");
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    options.port = probe.serverPort();
    probe.close();
    QVERIFY(RoomServerSetup::writeConfiguration(options));
    QVERIFY(m_server.start(options.folder));
    m_address = RoomServerSetup::address(options.port);
    QCOMPARE(RoomServerAdmin::ensureRoom(m_address,
                                         options.adminKey,
                                         {kRoom, "secret-1", {"teacher-token", "student-token"}}),
             QString());
    QCOMPARE(RoomServerAdmin::ensureRoom(
                     m_address, options.adminKey, {kOtherRoom, "secret-2", {"stranger-token"}}),
             QString());
    // Asked again, an existing room takes the list and stays.
    QCOMPARE(RoomServerAdmin::ensureRoom(m_address,
                                         options.adminKey,
                                         {kRoom, "secret-1", {"teacher-token", "student-token"}}),
             QString());
    QVERIFY(!RoomServerAdmin::ensureRoom(m_address, "wrong-key", {"class-3", "s", {}}).isEmpty());
}

void tst_MediaCore::cleanupTestCase()
{
    m_server.stop();
}

void tst_MediaCore::loopbackCandidates_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("kept");
    QTest::newRow("loopback") << "candidate:1 1 UDP 2015363327 127.0.0.1 40001 typ host" << true;
    QTest::newRow("lan") << "candidate:2 1 UDP 2015363327 192.168.1.5 40001 typ host" << false;
    QTest::newRow("v6") << "candidate:3 1 UDP 2015363327 ::1 40001 typ host" << false;
    QTest::newRow("short") << "candidate:4 1 UDP" << false;
}

void tst_MediaCore::loopbackCandidates()
{
    QFETCH(QString, candidate);
    QFETCH(bool, kept);
    QCOMPARE(MediaCore::WebRtcPeer::isLoopbackCandidate(candidate), kept);
}

void tst_MediaCore::generatedDevicesNamedSo()
{
    // This machine has no camera: the one camera listed is the generated
    // picture, and its name says so.
    const QVector<MediaCore::Device> cameras = MediaCore::devices(MediaCore::DeviceKind::Camera);
    QVERIFY(!cameras.isEmpty());
    if (cameras.first().id == QLatin1String(MediaCore::GeneratedCameraId))
        QVERIFY(cameras.first().name.contains("Generated"));
}

bool tst_MediaCore::startPublisher(QProcess &process, const QString &token)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
            MEDIAPEER_PROGRAM,
            {m_address.toString(), kRoom, token, kStream, "#00ff00", QString::number(kToneHz)});
    return process.waitForStarted(5000);
}

bool tst_MediaCore::waitForLine(QProcess &process, const QByteArray &line)
{
    QDeadlineTimer deadline(kMediaWaitMs);
    QByteArray output;
    while (!deadline.hasExpired()) {
        if (!process.canReadLine() && !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == line)
                return true;
        }
    }
    return false;
}

void tst_MediaCore::pictureAndSoundReachTheOtherMember()
{
    QProcess publisher;
    QVERIFY(startPublisher(publisher, "teacher-token"));
    QVERIFY(waitForLine(publisher, "published 0"));

    Heard heard;
    Received received;
    MediaCore::Session student(heard.events());
    student.open(m_address, kRoom, "student-token");
    student.play(kStream, {}, received.sink());
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("playing %1 0").arg(kStream)), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("first frame %1").arg(kStream)),
                             kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(isGreen(received.centre()), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(student.playedFrequency(kStream) - kToneHz) < 30, kMediaWaitMs);
    QVERIFY(student.playedLevel(kStream) > 30);

    // The publisher's mute is heard: silence arrives.
    publisher.write("mute\n");
    QTRY_VERIFY_WITH_TIMEOUT(student.playedLevel(kStream) < 5, kMediaWaitMs);
    publisher.write("unmute\n");
    QTRY_VERIFY_WITH_TIMEOUT(student.playedLevel(kStream) > 30, kMediaWaitMs);

    // Camera off: pictures stop (a frame rate of 15 leaves no second
    // without one while the camera is on).
    publisher.write("camera off\n");
    QTRY_VERIFY_WITH_TIMEOUT(received.msSinceLastFrame() > 1000, kMediaWaitMs);
    publisher.write("camera on\n");
    const int before = received.frames;
    QTRY_VERIFY_WITH_TIMEOUT(received.frames > before + 5, kMediaWaitMs);

    // The publisher dies: its stream is removed for the student.
    ::kill(pid_t(publisher.processId()), SIGKILL);
    publisher.waitForFinished(5000);
    QTRY_VERIFY_WITH_TIMEOUT(heard.has(QStringLiteral("removed %1").arg(kStream)), kMediaWaitMs);
}

void tst_MediaCore::memberOfAnotherClassRefused()
{
    QProcess publisher;
    QVERIFY(startPublisher(publisher, "teacher-token"));
    QVERIFY(waitForLine(publisher, "published 0"));

    Heard heard;
    MediaCore::Session stranger(heard.events());
    stranger.open(m_address, kRoom, "stranger-token");
    stranger.play(kStream, {}, {});
    stranger.publish("stranger-camera", {}, {});
    QTRY_VERIFY_WITH_TIMEOUT(
            heard.has(QStringLiteral("playing %1 %2").arg(kStream).arg(MediaCore::Refused)),
            kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
            heard.has(QStringLiteral("published stranger-camera %1").arg(MediaCore::Refused)),
            kMediaWaitMs);
    publisher.kill();
    publisher.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(tst_MediaCore)
#include "tst_mediacore.moc"
