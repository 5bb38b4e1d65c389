// The computer's sound in what a member sends: a private sound server plays
// a tone on the speakers' sink, the publisher's microphone is a silent
// source, and a second member of the room listens to what arrives.

#include "elementbuffers.h"
#include "mediaroom.h"
#include "sessionevents.h"
#include "soundserver.h"
#include "testenvironment.h"

#include <mediacore.h>

#include <QtMath>
#include <QtTest>

namespace {

const char kRoom[] = "class-1";
const int kToneHz = 700;
const int kMediaWaitMs = 20000;
const int kSoundFrameMs = 40;

// Seconds of a sine tone as the sound server takes it raw.
QByteArray tone(int seconds)
{
    const int rate = 48000;
    QByteArray bytes(rate * seconds * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(bytes.data());
    for (int i = 0; i < rate * seconds; ++i)
        samples[i] = qint16(16000 * qSin(2 * M_PI * kToneHz * i / rate));
    return bytes;
}

} // namespace

class tst_SystemSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void computerSoundJoinsTheMicrophone();
    void monitorsAreNoMicrophones();

private:
    SoundServer m_sound;
    MediaRoomServer m_server;
    QProcess m_player;
};

void tst_SystemSound::initTestCase()
{
    m_sound.useInThisProcess();
    if (!m_sound.start({{"speakers", "Speakers", 48000}, {"quiet", "Quiet", 48000}}))
        QSKIP(qPrintable("no private sound server here: " + m_sound.errorString()));
    QVERIFY(m_sound.pactl({"set-default-sink", "speakers"}));
    QVERIFY(m_server.start());
    QVERIFY(m_server.makeRoom(kRoom, {"teacher-token", "student-token"}));
    // What the computer plays: a tone on the speakers, from a child process.
    m_player.start(
            "pacat",
            {"--device=speakers", "--raw", "--format=s16le", "--rate=48000", "--channels=1"});
    QVERIFY(m_player.waitForStarted());
    m_player.write(tone(120));
}

void tst_SystemSound::cleanupTestCase()
{
    TestEnvironment::stopProcess(m_player);
}

void tst_SystemSound::computerSoundJoinsTheMicrophone()
{
    ElementBuffers encoded("opusenc", "sink");
    // Two streams of one member, with and without the computer's sound.
    SessionEvents teacherHeard;
    MediaCore::Session teacher(teacherHeard.events());
    teacher.open(m_server.address(), kRoom, MediaRoomServer::pin(kRoom), "teacher-token");
    MediaCore::CaptureSettings capture;
    capture.microphoneId = "quiet.monitor";
    teacher.publish("microphone-only", capture, {});
    capture.systemSound = MediaCore::SystemSoundSourceId;
    teacher.publish("with-computer-sound", capture, {});
    for (const char *stream : {"microphone-only", "with-computer-sound"})
        QTRY_VERIFY_WITH_TIMEOUT(teacherHeard.has(QStringLiteral("published %1 0").arg(stream)),
                                 kMediaWaitMs);

    SessionEvents studentHeard;
    MediaCore::Session student(studentHeard.events());
    student.open(m_server.address(), kRoom, MediaRoomServer::pin(kRoom), "student-token");
    student.play("microphone-only", {}, [](const QImage &) {});
    student.play("with-computer-sound", {}, [](const QImage &) {});
    QTRY_VERIFY_WITH_TIMEOUT(studentHeard.has("playing microphone-only 0"), kMediaWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(student.playedFrequency("with-computer-sound") - kToneHz) < 30
                                     && student.playedLevel("with-computer-sound") > 20,
                             kMediaWaitMs);
    // By now the tone has had its time on the other stream too.
    QVERIFY(student.playedLevel("microphone-only") < 5);
    // The sound comes to the encoders a sent frame at a time, from the
    // microphone alone and through the mix: each buffer wakes the elements
    // on its way.
    QVERIFY2(encoded.shareLasting(kSoundFrameMs) >= 0.9,
             qPrintable(QString::number(encoded.shareLasting(kSoundFrameMs))));
}

// A sink's monitor carries what the computer plays, so the device list
// every engine offers its microphones from has none of them; each sink
// stays a speaker.
void tst_SystemSound::monitorsAreNoMicrophones()
{
    QVERIFY(m_sound.pactl({"load-module", "module-sine-source", "source_name=tone"}));
    QStringList microphones;
    for (const MediaCore::Device &device : MediaCore::devices(MediaCore::DeviceKind::Microphone))
        microphones.append(device.id);
    QCOMPARE(microphones, QStringList{"tone"});
    QStringList speakers;
    for (const MediaCore::Device &device : MediaCore::devices(MediaCore::DeviceKind::Speaker))
        speakers.append(device.id);
    speakers.sort();
    QCOMPARE(speakers, (QStringList{"quiet", "speakers"}));
}

QTEST_MAIN(tst_SystemSound)
#include "tst_systemsound.moc"
