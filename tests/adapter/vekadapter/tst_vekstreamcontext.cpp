#include "adapter/captureadapter.h"
#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/vekadapter/vekdevicestatecallback.h"
#include "adapter/vekadapter/vekstreamcontext.h"
#include "clientcontext.h"

#include <vekmediasdktest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <memory>

/*
 * The device side of the maker's engine against the framework stand-in,
 * through a small engine of the test's own: the device lists and their
 * changes told from the framework's thread, the room's entry and exit, the
 * speaker, the system volume, the speaker test playing a real file, and the
 * volume levels.
 */
namespace {

constexpr int waitMs = 20000;
using DeviceHash = QHash<QString, QString>;
using Devices = VekMediaSdkTest::DeviceList;

// The engine's part left to the one engine, done the least way.
class TestVekContext : public VekStreamContext
{
public:
    int volumeSamples = 0;
    int qualityUpdates = 0;

    using VekStreamContext::_getAudioPlayerDevices;
    using VekStreamContext::_getCameraDevices;
    using VekStreamContext::_getCurrentSpeaker;
    using VekStreamContext::_getMicDevices;
    using VekStreamContext::_getStreamPlayUrls;
    using VekStreamContext::_getSystemVolume;
    using VekStreamContext::_isSpeakerMuted;
    using VekStreamContext::_refreshDevices;
    using VekStreamContext::_setAudioVolume;
    using VekStreamContext::_setCurrentSpeaker;
    using VekStreamContext::_setSpeakerMute;
    using VekStreamContext::_setSystemVolume;
    using VekStreamContext::_testSpeaker;
    using VekStreamContext::m_volumeTimerId;

protected:
    void updateStreamQuality() override { ++qualityUpdates; }
    void sampleVolumes() override { ++volumeSamples; }
    bool _updateConfig(const QString &) override { return false; }
    QString _getStreamPublishUrl(const QString &, StreamType) override { return {}; }
    QString _getPublishUrlByPlayMode(const QString &, StreamPlayMode) override { return {}; }
    std::unique_ptr<PlayerAdapter> _createPlayerAdapter() override { return nullptr; }
    CaptureAdapter *_createCameraCaptureAdapter() override { return nullptr; }
    CaptureAdapter *_createScreenCaptureAdapter() override { return nullptr; }
    void _testInputDevices(const QString &, const QString &, QFrame *) override {}
    int _getCaptureVolume() override { return 0; }
    int _getStreamRefUpFps(const QString &) override { return 0; }
};

// A short WAV file of silence (decoded by its content, whatever its name).
bool writeSilence(const QString &path)
{
    const quint32 rate = 8000;
    const quint32 samples = rate / 5;
    QByteArray wav(44, '\0');
    auto put32 = [&wav](int at, quint32 value) {
        qToLittleEndian(value, wav.data() + at);
    };
    auto put16 = [&wav](int at, quint16 value) {
        qToLittleEndian(value, wav.data() + at);
    };
    wav.replace(0, 4, "RIFF");
    put32(4, 36 + samples * 2);
    wav.replace(8, 8, "WAVEfmt ");
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    wav.replace(36, 4, "data");
    put32(40, samples * 2);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(wav + QByteArray(int(samples * 2), '\0'));
}

} // namespace

Q_DECLARE_METATYPE(VekMediaSdkTest::Device)

class tst_VekStreamContext : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceChanges_data();
    void deviceChanges();
    void deviceCallbackWithoutRecord();
    void volumeCallbacks_data();
    void volumeCallbacks();
    void enteringAndLeaving();
    void anEmptyRoomIdIsRefused();
    void pendingSystemVolume();
    void speakerSelection();
    void speakerMuteAndVolume();
    void speakerTest_data();
    void speakerTest();
    void speakerTestWithoutFramework();
    void volumeLevels_data();
    void volumeLevels();
    void playAddresses();
    void refreshDevices();

private:
    void enter(const QString &roomId = QStringLiteral("r1"));

    ClientContext m_client;
    std::unique_ptr<DefaultStreamSession> m_session;
    std::unique_ptr<TestVekContext> m_context;
};

void tst_VekStreamContext::init()
{
    VekMediaSdkTest::reset();
    QVERIFY(VekMediaSdk::InitMediaSdk());
    VekMediaSdkTest::setDevices(1, {{"c1", "Camera", true}});
    VekMediaSdkTest::setDevices(
            2, {{"m1", "Mic 1", false}, {"m2", "Mic 2", true}, {"m3", "Mic 3", false}});
    VekMediaSdkTest::setDevices(3, {{"s1", "Speakers", true}, {"s2", "Headset", false}});
    ClientContext::clientContext = &m_client;
    m_session = std::make_unique<DefaultStreamSession>();
    StreamContext::streamSession = m_session.get();
    m_context = std::make_unique<TestVekContext>();
    VekMediaSdkTest::takeJournal();
}

void tst_VekStreamContext::cleanup()
{
    m_context.reset();
    StreamContext::streamSession = nullptr;
    m_session.reset();
    ClientContext::clientContext = nullptr;
    VekMediaSdkTest::reset();
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
}

void tst_VekStreamContext::enter(const QString &roomId)
{
    QSignalSpy entered(m_session.get(), &StreamSession::signal_enteredStreamRoom);
    m_context->onEnterRoom(roomId);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toString(), roomId);
}

void tst_VekStreamContext::deviceChanges_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Devices>("now");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QStringList>("stored");

    QTest::newRow("two microphones removed, one told")
            << 2 << Devices{{"m3", "Mic 3", false}} << 1 << QStringList{"2 m? 2"}
            << QStringList{"m3"};
    QTest::newRow("microphone added")
            << 2
            << Devices{{"m1", "Mic 1", false},
                       {"m2", "Mic 2", true},
                       {"m3", "Mic 3", false},
                       {"m4", "Mic 4", false}}
            << 0 << QStringList{"2 m4 1"} << QStringList{"m1", "m2", "m3", "m4"};
    QTest::newRow("known camera added: list replaced, nothing told")
            << 1 << Devices{{"c1", "Camera renamed", true}} << 0 << QStringList{}
            << QStringList{"c1"};
    QTest::newRow("speaker removed") << 3 << Devices{{"s1", "Speakers", true}} << 1
                                     << QStringList{"3 s2 2"} << QStringList{"s1"};
    QTest::newRow("unknown state: nothing") << 2 << Devices{{"m1", "Mic 1", false}} << 7
                                            << QStringList{} << QStringList{"m1", "m2", "m3"};
}

void tst_VekStreamContext::deviceChanges()
{
    QFETCH(int, type);
    QFETCH(Devices, now);
    QFETCH(int, state);
    QFETCH(QStringList, told);
    QFETCH(QStringList, stored);
    enter();
    QStringList changes;
    bool onGuiThread = true;
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_deviceChanged,
            this,
            [&](StreamDeviceType kind, const QString &id, StreamDeviceWorkingState working) {
                onGuiThread = onGuiThread && QThread::currentThread() == thread();
                QString shown = id;
                if (id == "m1" || id == "m2")
                    shown = "m?"; // either, in the hash's order
                changes.append(QStringLiteral("%1 %2 %3").arg(kind).arg(shown).arg(working));
            });
    QSignalSpy handled(m_context.get(),
                       type == 1   ? &VekStreamContext::signal_cameraDeviceChanged
                       : type == 2 ? &VekStreamContext::signal_microphoneDeviceChanged
                                   : &VekStreamContext::signal_speakerDeviceChanged);

    VekMediaSdkTest::setDevices(type, now);
    VekMediaSdkTest::notifyDeviceState(type, now.first(), VekMediaSdk::DeviceState(state));
    QVERIFY(VekMediaSdkTest::flushCallbacks(waitMs));
    // The queued change runs on the GUI thread.
    QCoreApplication::processEvents();
    QCOMPARE(handled.count(), state <= 1 ? 1 : 0);
    QCOMPARE(changes, told);
    QVERIFY(onGuiThread);
    const DeviceHash lists[] = {m_context->_getCameraDevices(),
                                m_context->_getMicDevices(),
                                m_context->_getAudioPlayerDevices()};
    QStringList ids = lists[type - 1].keys();
    ids.sort();
    QCOMPARE(ids, stored);
    disconnect(StreamContext::signalObject(), nullptr, this, nullptr);
}

void tst_VekStreamContext::deviceCallbackWithoutRecord()
{
    VekDeviceStateCallback callback;
    QSignalSpy changed(m_context.get(), &VekStreamContext::signal_cameraDeviceChanged);
    callback.OnMediaDeviceStateChanged(nullptr, VekMediaSdk::DeviceAdded);
    VekMediaSdk::DeviceInfo info{};
    info.type = 1;
    callback.OnMediaDeviceStateChanged(&info, VekMediaSdk::DeviceAdded); // no context yet
    QCOMPARE(changed.count(), 0);
}

void tst_VekStreamContext::volumeCallbacks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("speaker muted: the mute only") << 2 << true << QStringList{"speaker mute 1"};
    QTest::newRow("speaker unmuted: mute and volume")
            << 2 << false << QStringList{"speaker mute 0", "speaker volume 35"};
    QTest::newRow("application") << 1 << true << QStringList{"application mute 1"};
    QTest::newRow("microphone") << 3 << false << QStringList{"microphone mute 0"};
    QTest::newRow("unknown type") << 9 << true << QStringList{};
}

void tst_VekStreamContext::volumeCallbacks()
{
    QFETCH(int, type);
    QFETCH(bool, muted);
    QFETCH(QStringList, told);
    enter();
    StreamContextSignal *hub = StreamContext::signalObject();
    QStringList heard;
    auto hear = [&heard, this](auto signal, const char *name) {
        connect(StreamContext::signalObject(), signal, this, [&heard, name](auto value) {
            heard.append(QStringLiteral("%1 %2").arg(name).arg(int(value)));
        });
    };
    hear(&StreamContextSignal::signal_speakerMuteChanged, "speaker mute");
    hear(&StreamContextSignal::signal_speakerVolumeChanged, "speaker volume");
    hear(&StreamContextSignal::signal_applicationMuteChanged, "application mute");
    hear(&StreamContextSignal::signal_microphoneMuteChanged, "microphone mute");

    VekMediaSdkTest::notifyVolume(
            "s1", VekMediaSdk::IVekDeviceStateCallback::VolumeType(type), 35, muted);
    QVERIFY(VekMediaSdkTest::flushCallbacks(waitMs));
    QTRY_COMPARE(heard, told);
    disconnect(hub, nullptr, this, nullptr);
}

void tst_VekStreamContext::enteringAndLeaving()
{
    QSignalSpy left(m_session.get(), &StreamSession::signal_leftStreamRoom);
    m_context->onLeftRoom("r0"); // outside a room: nothing
    QCOMPARE(left.count(), 0);
    QVERIFY(VekMediaSdkTest::journal().isEmpty());

    enter();
    QVERIFY(m_context->inRoom());
    QCOMPARE(m_context->conferenceId(), QStringLiteral("r1"));
    QCOMPARE(
            VekMediaSdkTest::journalOf({"SetDeviceStateCallback", "SetSpeakerDevice", "SetConfId"}),
            QStringList({"SetDeviceStateCallback(callback)",
                         "SetSpeakerDevice(\"s1\")",
                         "SetConfId(\"r1\")"}));
    QCOMPARE(m_context->_getAudioPlayerDevices().value("s2"), QStringLiteral("Headset"));
    QTRY_VERIFY_WITH_TIMEOUT(m_context->volumeSamples > 0, waitMs);

    // Again while in the room: only the empty answer.
    VekMediaSdkTest::takeJournal();
    QSignalSpy entered(m_session.get(), &StreamSession::signal_enteredStreamRoom);
    m_context->onEnterRoom("r2");
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toString(), QString());
    QVERIFY(VekMediaSdkTest::journal().isEmpty());
    QCOMPARE(m_context->conferenceId(), QStringLiteral("r1"));

    m_context->onLeftRoom("r1");
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.first().first().toString(), QStringLiteral("r1"));
    QCOMPARE(VekMediaSdkTest::journal(),
             QStringList({"SetDeviceStateCallback(null)", "SetConfId(null)"}));
    QVERIFY(!m_context->inRoom());
    QCOMPARE(m_context->m_volumeTimerId, -1);
    // The lists and the speaker outlive the room; the speaker is applied
    // again at the next entry.
    QCOMPARE(m_context->_getCurrentSpeaker(), QStringLiteral("s1"));
    VekMediaSdkTest::takeJournal();
    enter("r3");
    QCOMPARE(VekMediaSdkTest::journalOf({"SetSpeakerDevice"}),
             QStringList{"SetSpeakerDevice(\"s1\")"});
}

void tst_VekStreamContext::anEmptyRoomIdIsRefused()
{
    QSignalSpy entered(m_session.get(), &StreamSession::signal_enteredStreamRoom);
    QTest::ignoreMessage(QtWarningMsg, "VekStreamContext::onEnterRoom: no room id, refused");
    m_context->onEnterRoom(QString());
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toString(), QString());
    QVERIFY(!m_context->inRoom());
    QCOMPARE(m_context->m_volumeTimerId, -1);
    QVERIFY(VekMediaSdkTest::journal().isEmpty());
    // Nothing was left behind: a real room is entered as ever.
    enter();
}

void tst_VekStreamContext::pendingSystemVolume()
{
    QSignalSpy volume(StreamContext::signalObject(),
                      &StreamContextSignal::signal_speakerVolumeChanged);
    m_context->_setSystemVolume(40);
    QCOMPARE(volume.count(), 1);
    enter();
    QCOMPARE(VekMediaSdkTest::journalOf({"SetSpeakerDevice", "SetSpeakerVolume"}),
             QStringList({"SetSpeakerVolume(false, 40)",
                          "SetSpeakerDevice(\"s1\")",
                          "SetSpeakerVolume(false, 40)"}));
    m_context->onLeftRoom("r1");
    VekMediaSdkTest::takeJournal();
    enter();
    QCOMPARE(VekMediaSdkTest::journalOf({"SetSpeakerVolume"}), QStringList());
}

void tst_VekStreamContext::speakerSelection()
{
    QVERIFY(m_context->_setCurrentSpeaker(""));
    QVERIFY(m_context->_setCurrentSpeaker("s2"));
    QVERIFY(m_context->_setCurrentSpeaker("s2"));
    QCOMPARE(VekMediaSdkTest::currentSpeaker(), QStringLiteral("s2"));
    // Refused by the framework: the speaker in use stays, and choosing the
    // refused one again asks the framework again.
    QVERIFY(!m_context->_setCurrentSpeaker("gone"));
    QCOMPARE(m_context->_getCurrentSpeaker(), QStringLiteral("s2"));
    QVERIFY(!m_context->_setCurrentSpeaker("gone"));
    QCOMPARE(VekMediaSdkTest::journal(),
             QStringList({"SetSpeakerDevice(\"s2\")",
                          "SetSpeakerDevice(\"gone\")",
                          "SetSpeakerDevice(\"gone\")"}));
}

void tst_VekStreamContext::speakerMuteAndVolume()
{
    QCOMPARE(m_context->_getSystemVolume(), 100);
    QVERIFY(!m_context->_isSpeakerMuted());
    m_context->_setSpeakerMute(true);
    QVERIFY(m_context->_isSpeakerMuted());
    VekMediaSdkTest::takeJournal();
    m_context->_setSpeakerMute(true); // already: nothing set
    QCOMPARE(VekMediaSdkTest::journalOf({"SetSpeakerVolume"}), QStringList());
    m_context->_setSystemVolume(30); // unmutes
    QVERIFY(!m_context->_isSpeakerMuted());
    QCOMPARE(m_context->_getSystemVolume(), 30);

    QSignalSpy players(m_context.get(), &VekStreamContext::signal_volumeChanged);
    m_context->_setAudioVolume(70);
    QCOMPARE(m_context->playerVolume(), 70);
    QCOMPARE(players.count(), 1);

    VekMediaSdk::UnInitMediaSdk(); // the framework answers no more
    QCOMPARE(m_context->_getSystemVolume(), -1);
    QVERIFY(!m_context->_isSpeakerMuted());
}

void tst_VekStreamContext::speakerTest_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("played");
    QTest::newRow("a wav is played as mp3") << "a.wav"
                                            << "a.mp3";
    QTest::newRow("upper-case ending unchanged") << "b.WAV"
                                                 << "b.WAV";
}

void tst_VekStreamContext::speakerTest()
{
    QFETCH(QString, asked);
    QFETCH(QString, played);
    QTemporaryDir folder;
    QVERIFY(writeSilence(folder.filePath(played)));
    enter(); // the default speaker is known from here on
    VekMediaSdkTest::takeJournal();

    m_context->_testSpeaker("s2", folder.filePath(asked));
    QCOMPARE(VekMediaSdkTest::journal(),
             QStringList({"SetSpeakerDevice(\"s2\")",
                          "CreateRtcCapture()",
                          "RtcCapture.SetCaptureCallback(callback, 0)",
                          QStringLiteral("RtcCapture.StartFilePlay(\"%1\", 1)")
                                  .arg(folder.filePath(played)),
                          "RtcCapture.SetCamera(\"\")",
                          "RtcCapture.SetMicrophone(\"\")",
                          "RtcCapture.SetCaptureParam(320, 180, 15)",
                          "RtcCapture.SetTestSwitch(false)",
                          "RtcCapture.StartPreview()"}));
    QCOMPARE(VekMediaSdkTest::playingFile(), folder.filePath(played));
    VekMediaSdkTest::takeJournal();

    // Each end of the file (told on the framework's thread) starts it
    // again, here.
    QTRY_VERIFY_WITH_TIMEOUT(VekMediaSdkTest::journalOf({"RtcCapture.StartPreview"}).size() >= 2,
                             waitMs);
    QCOMPARE(VekMediaSdkTest::journalOf({"RtcCapture.StopPreview", "RtcCapture.StartPreview"})
                     .mid(0, 2),
             QStringList({"RtcCapture.StopPreview(false)", "RtcCapture.StartPreview()"}));

    // Asked again while it plays: only the speaker changes (to the
    // default one, none being named).
    VekMediaSdkTest::takeJournal();
    m_context->_testSpeaker("", folder.filePath(asked));
    QCOMPARE(VekMediaSdkTest::journalOf(
                     {"SetSpeakerDevice", "CreateRtcCapture", "RtcCapture.StartFilePlay"}),
             QStringList({"SetSpeakerDevice(\"s1\")"}));

    m_context->_testSpeaker("s1", QString());
    QCOMPARE(VekMediaSdkTest::journalOf({"RtcCapture.StopFilePlay", "RtcCapture.Release"}),
             QStringList({"RtcCapture.StopFilePlay(1)", "RtcCapture.Release()"}));
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
    QCOMPARE(VekMediaSdkTest::playingFile(), QString());
}

void tst_VekStreamContext::speakerTestWithoutFramework()
{
    VekMediaSdk::UnInitMediaSdk();
    m_context->_testSpeaker("s1", "/nowhere/a.wav");
    QCOMPARE(VekMediaSdkTest::journalOf({"CreateRtcCapture", "RtcCapture.StartFilePlay"}),
             QStringList{"CreateRtcCapture()"});
    QCOMPARE(VekMediaSdkTest::liveObjects(), 0);
    m_context->stopTestSpeaker(); // nothing to stop
}

void tst_VekStreamContext::volumeLevels_data()
{
    QTest::addColumn<int>("volume");
    QTest::addColumn<int>("level");
    const QList<QPair<int, int>> rows{
            {10, 0}, {11, 1}, {44, 3}, {45, 4}, {92, 7}, {93, 8}, {-5, 0}, {150, 8}};
    for (const auto &row : rows)
        QTest::addRow("%d", row.first) << row.first << row.second;
}

void tst_VekStreamContext::volumeLevels()
{
    QFETCH(int, volume);
    QFETCH(int, level);
    QCOMPARE(VekStreamContext::evaluateVolumeLevel(volume), level);
}

void tst_VekStreamContext::playAddresses()
{
    m_client.setParameter("streamCDNs", "rtmp://a/live;;rtmp://b/live;");
    QCOMPARE(m_context->_getStreamPlayUrls(), QStringList({"rtmp://a/live", "rtmp://b/live"}));
}

void tst_VekStreamContext::refreshDevices()
{
    QSignalSpy refreshed(StreamContext::signalObject(),
                         &StreamContextSignal::signal_deviceRefreshed);
    m_context->_refreshDevices(); // no engine up: nothing
    QCOMPARE(refreshed.count(), 0);
    QVERIFY(m_context->_getCameraDevices().isEmpty());
    StreamContext::initialized = true;
    m_context->_refreshDevices();
    StreamContext::initialized = false;
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(m_context->_getMicDevices().size(), 3);
}

QTEST_MAIN(tst_VekStreamContext)
#include "tst_vekstreamcontext.moc"
