#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegocallback.h"
#include "controller/devicecontroller.h"
#include "enginelogfile.h"
#include "logcapture.h"
#include "report/reportmanager/avquality.h"
#include "reportrecorder.h"

#include <zegoavapi.h>
#include <zegokittest.h>

#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>

using Raise = std::function<void(ZegoCallback *)>;
Q_DECLARE_METATYPE(Raise)

/*
 * The kit's callbacks, raised by the kit stand-in on its own thread, as they
 * reach the GUI thread, the media-quality report and the two logs.
 */
class tst_ZegoCallback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void callbackReachesTheGuiThreadQueued();
    void signalsOfCallbacks_data();
    void signalsOfCallbacks();
    void publishQuality_data();
    void publishQuality();
    void publishQualityOfTheAuxiliaryChannelOnlyFeedsTheReport();
    void playQuality();
    void stalls_data();
    void stalls();
    void sideInformation_data();
    void sideInformation();
    void previewSnapshotIsTheReceiversCopy();
    void kitThreadReadsWhileTheGuiThreadWrites();
    // Last: it stops the engine log to read it.
    void everyCallbackWritesItsEngineLogLine();

private:
    void raise(Raise call);
    void liveEvent(int event, const QVector<QPair<QByteArray, QByteArray>> &info);

    std::atomic<qint64> m_nowMs{1'000'000};
    QSet<QString> m_audioMuted;
    QSet<QString> m_videoMuted;
    QMutex m_mutedLock;
    std::unique_ptr<ZegoCallback> m_callback;
    std::unique_ptr<ReportRecorder> m_reports;
};

namespace {

const QString self = QStringLiteral("me");

// Receives queued signals on the GUI thread. A class of the test's own, so
// that the thread checker's view of Qt's queued events covers it.
class Receiver : public QObject
{
};

ZEGO::AV::PublishQuality publishRecord(int quality, int loss)
{
    ZEGO::AV::PublishQuality q{};
    q.cfps = 15.2;
    q.vencFps = 15.1;
    q.fps = 14.6;
    q.kbps = 480.5;
    q.afps = 49.9;
    q.akbps = 31.7;
    q.rtt = 42;
    q.pktLostRate = loss;
    q.quality = quality;
    q.width = 640;
    q.height = 360;
    return q;
}

QByteArray sidePacket(quint32 header, const QByteArray &text)
{
    char bytes[4];
    qToBigEndian(header, bytes);
    return QByteArray(bytes, 4) + text;
}

} // namespace

void tst_ZegoCallback::initTestCase()
{
    QVERIFY(EngineLogFile::start());
}

void tst_ZegoCallback::init()
{
    ZegoKitTest::reset();
    StreamContext::setUserId(self);
    m_audioMuted.clear();
    m_videoMuted.clear();
    const auto mutedIn = [this](const QSet<QString> &set) {
        return [this, &set](const QString &userId) {
            QMutexLocker locker(&m_mutedLock);
            return set.contains(userId);
        };
    };
    m_callback = std::make_unique<ZegoCallback>(
            [this] { return m_nowMs.load(); }, mutedIn(m_audioMuted), mutedIn(m_videoMuted));
    ZEGO::AV::SetCallback2(m_callback.get());
    ZEGO::AV::SetDeviceStateCallback(m_callback.get());
    ZEGO::MIXSTREAM::SetMixStreamExCallback(m_callback.get());
    ZEGO::AV::SetLiveEventCallback(m_callback.get());
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(m_callback.get());
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_ZegoCallback::cleanup()
{
    ZegoKitTest::reset();
    m_reports.reset();
    m_callback.reset();
}

void tst_ZegoCallback::cleanupTestCase()
{
    StreamContext::setUserId(QString());
}

void tst_ZegoCallback::raise(Raise call)
{
    ZegoCallback *callback = m_callback.get();
    ZegoKitTest::raise([callback, call] { call(callback); });
    QVERIFY(ZegoKitTest::flush());
}

void tst_ZegoCallback::liveEvent(int event, const QVector<QPair<QByteArray, QByteArray>> &info)
{
    ZegoKitTest::injectLiveEvent(event, info);
    QVERIFY(ZegoKitTest::flush());
}

void tst_ZegoCallback::callbackReachesTheGuiThreadQueued()
{
    for (const char *name : {"DeviceState", "AudioDeviceType", "VolumeType"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

    Receiver receiver;
    QThread *deliveredOn = nullptr;
    ZEGO::AV::DeviceState deliveredState = ZEGO::AV::Device_Added;
    connect(m_callback->signalObject(),
            &ZegoSignalObject::signal_deviceChanged,
            &receiver,
            [&](int, const QString &, ZEGO::AV::DeviceState state) {
                deliveredOn = QThread::currentThread();
                deliveredState = state;
            });
    QSignalSpy volume(m_callback->signalObject(), &ZegoSignalObject::signal_deviceVolumeChanged);
    QSignalSpy login(m_callback->signalObject(), &ZegoSignalObject::signal_loginChannel);

    // Through the kit itself: its login answer comes from its own thread.
    unsigned char sign[32] = {};
    QVERIFY(ZEGO::AV::InitSDK(1, sign, 32));
    QVERIFY(ZEGO::AV::LoginChannel("me", "me", "room1", 1));
    // The spy records on the kit's thread: read it once the kit is done.
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(login.count(), 1);
    QCOMPARE(login.at(0), (QVariantList{QStringLiteral("room1"), 0}));

    raise([](ZegoCallback *cb) {
        ZEGO::AV::DeviceInfo device{};
        qstrcpy(device.szDeviceId, "cam-1");
        cb->OnVideoDeviceStateChanged(&device, ZEGO::AV::Device_Deleted);
        cb->OnAudioVolumeChanged(
                ZEGO::AV::AudioDevice_Output, "spk", ZEGO::AV::Volume_Simple, 70, true);
    });
    QTRY_VERIFY(deliveredOn);
    QCOMPARE(deliveredOn, QThread::currentThread());
    QCOMPARE(deliveredState, ZEGO::AV::Device_Deleted);
    QTRY_COMPARE(volume.count(), 1);
    QCOMPARE(volume.at(0).at(0).value<ZEGO::AV::AudioDeviceType>(), ZEGO::AV::AudioDevice_Output);
    QCOMPARE(volume.at(0).at(1).toString(), QStringLiteral("spk"));
    QCOMPARE(volume.at(0).at(2).value<ZEGO::AV::VolumeType>(), ZEGO::AV::Volume_Simple);
    QCOMPARE(volume.at(0).at(3).toUInt(), 70u);
    QCOMPARE(volume.at(0).at(4).toBool(), true);
}

void tst_ZegoCallback::signalsOfCallbacks_data()
{
    QTest::addColumn<Raise>("callback");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("arguments");

    using namespace ZEGO::AV;
    QTest::newRow("init") << Raise([](ZegoCallback *cb) { cb->OnInitSDK(7); })
                          << QByteArray(SIGNAL(signal_sdkInited(int))) << QVariantList{7};
    QTest::newRow("logout") << Raise([](ZegoCallback *cb) { cb->OnLogoutChannel("u", "r", 3); })
                            << QByteArray(SIGNAL(signal_logoutChannel(QString, int)))
                            << QVariantList{QStringLiteral("r"), 3};
    QTest::newRow("disconnected") << Raise(
            [](ZegoCallback *cb) { cb->OnDisconnected("u", "r", 9); })
                                  << QByteArray(SIGNAL(signal_disconnect())) << QVariantList{};
    QTest::newRow("reconnected") << Raise([](ZegoCallback *cb) { cb->OnReconnected("u", "r"); })
                                 << QByteArray(SIGNAL(signal_reconnect())) << QVariantList{};
    QTest::newRow("play state") << Raise([](ZegoCallback *cb) {
        cb->OnPlayStateUpdate("u", "r", 12, "c_u2_1");
    }) << QByteArray(SIGNAL(signal_playStateUpdated(QString, QString, int)))
                                << QVariantList{QStringLiteral("r"), QStringLiteral("c_u2_1"), 12};
    QTest::newRow("publish state") << Raise([](ZegoCallback *cb) {
        const char *urls[] = {"rtmp://a/s"};
        ZegoStreamInfo info{};
        info.arrRtmpURLs[0] = urls[0];
        info.uiRtmpURLCount = 1;
        cb->OnPublishStateUpdate(0, "c_me_1", 4, info, PUBLISH_CHN_AUX);
    }) << QByteArray(SIGNAL(signal_publishStateUpdated(QString, int, int)))
                                   << QVariantList{QStringLiteral("c_me_1"), 0, 1};
    QTest::newRow("device error") << Raise([](ZegoCallback *cb) {
        cb->OnDeviceError("camera", -3);
    }) << QByteArray(SIGNAL(signal_deviceError(QString, int)))
                                  << QVariantList{QStringLiteral("camera"), -3};
    QTest::newRow("null texts") << Raise([](ZegoCallback *cb) {
        cb->OnLoginChannel(nullptr, nullptr, 0);
    }) << QByteArray(SIGNAL(signal_loginChannel(QString, int)))
                                << QVariantList{QString(), 0};

    const auto deviceRow = [](const char *tag, Raise raise, int type) {
        QTest::newRow(tag) << raise
                           << QByteArray(SIGNAL(signal_deviceChanged(int, QString, DeviceState)))
                           << QVariantList{type, QStringLiteral("d1")};
    };
    deviceRow(
            "camera",
            [](ZegoCallback *cb) {
                DeviceInfo device{};
                qstrcpy(device.szDeviceId, "d1");
                cb->OnVideoDeviceStateChanged(&device, Device_Added);
            },
            2);
    deviceRow(
            "microphone",
            [](ZegoCallback *cb) {
                DeviceInfo device{};
                qstrcpy(device.szDeviceId, "d1");
                cb->OnAudioDeviceStateChanged(AudioDevice_Input, &device, Device_Added);
            },
            0);
    deviceRow(
            "speaker",
            [](ZegoCallback *cb) {
                DeviceInfo device{};
                qstrcpy(device.szDeviceId, "d1");
                cb->OnAudioDeviceStateChanged(AudioDevice_Output, &device, Device_Added);
            },
            1);

    QTest::newRow("mix result") << Raise([](ZegoCallback *cb) {
        ZegoMixStreamResultEx result{};
        result.uiErrorCode = 150;
        result.nNonExistsStreamCount = 2;
        result.ppNonExistsStreamIDList[0] = "s9";
        result.ppNonExistsStreamIDList[1] = "s3";
        cb->OnMixStreamEx(result, "mix1", 5);
    }) << QByteArray(SIGNAL(signal_mixStreamResult(int, QStringList)))
                                << QVariantList{
                                           150,
                                           QStringList{QStringLiteral("s9"), QStringLiteral("s3")}};
}

void tst_ZegoCallback::signalsOfCallbacks()
{
    QFETCH(Raise, callback);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, arguments);

    QSignalSpy spy(m_callback->signalObject(), signal.constData());
    QVERIFY(spy.isValid());
    raise(callback);
    QTRY_COMPARE(spy.count(), 1);
    // Leading arguments as expected; a device state is compared apart.
    QVariantList received = spy.at(0);
    QCOMPARE(received.mid(0, arguments.size()), arguments);
}

void tst_ZegoCallback::publishQuality_data()
{
    QTest::addColumn<int>("kitQuality");
    QTest::addColumn<int>("loss");
    QTest::addColumn<int>("mappedQuality");
    QTest::addColumn<int>("lossPercent");

    QTest::newRow("loss 255") << 0 << 255 << int(StreamQuality_Good) << 100;
    QTest::newRow("loss 1") << 1 << 1 << int(StreamQuality_Medium) << 0;
    QTest::newRow("loss 2 rounds up") << 2 << 2 << int(StreamQuality_Poor) << 1;
    QTest::newRow("half a percent upwards") << 3 << 128 << int(StreamQuality_Bad) << 50;
}

void tst_ZegoCallback::publishQuality()
{
    QFETCH(int, kitQuality);
    QFETCH(int, loss);
    QFETCH(int, mappedQuality);
    QFETCH(int, lossPercent);

    m_audioMuted.insert(self);
    QStringList order;
    ZegoSignalObject *signals_ = m_callback->signalObject();
    Receiver receiver;
    QString qos;
    QVariantList quality;
    connect(signals_,
            &ZegoSignalObject::signal_publishQosUpdated,
            &receiver,
            [&](const QString &stream, const QString &text, int index) {
                order << QStringLiteral("qos");
                QCOMPARE(stream, QStringLiteral("c_me_0"));
                QCOMPARE(index, 0);
                qos = text;
            });
    connect(signals_,
            &ZegoSignalObject::signal_publishQualityUpdated,
            &receiver,
            [&](const QString &stream, StreamQuality q, int index, int rtt, int lost) {
                order << QStringLiteral("quality");
                quality = {stream, int(q), index, rtt, lost};
            });

    ZegoKitTest::injectPublishQuality(QStringLiteral("c_me_0"), publishRecord(kitQuality, loss), 0);
    QTRY_COMPARE(order, (QStringList{QStringLiteral("qos"), QStringLiteral("quality")}));
    QCOMPARE(qos,
             QStringLiteral(
                     "{\"upQuality\": %1, \"upBitrate\": 481, \"upLostRate\": %2, \"upDelay\": 42, "
                     "\"upFps\": 15}")
                     .arg(mappedQuality)
                     .arg(lossPercent));
    QCOMPARE(quality, (QVariantList{QStringLiteral("c_me_0"), mappedQuality, 0, 42, lossPercent}));

    const QList<QVariantList> reports
            = m_reports->arguments(QStringLiteral("ReportMediaQuality::updateLocalAVQuality"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("c_me_0"));
    const AVQuality sample = reports.at(0).at(1).value<AVQuality>();
    QCOMPARE(sample.userId, self);
    QCOMPARE(sample.quality, mappedQuality);
    QCOMPARE(sample.delay, 42);
    QCOMPARE(sample.lostRate, lossPercent);
    QCOMPARE(sample.videoFps, 14);
    QCOMPARE(sample.videoKbps, 480);
    QCOMPARE(sample.audioFps, 49);
    QCOMPARE(sample.audioKbps, 31);
    QCOMPARE(sample.width, 640);
    QCOMPARE(sample.height, 360);
    QCOMPARE(sample.audioMuted, true);
    QCOMPARE(sample.videoMuted, false);
}

void tst_ZegoCallback::publishQualityOfTheAuxiliaryChannelOnlyFeedsTheReport()
{
    m_audioMuted.insert(self);
    m_videoMuted.insert(self);
    QSignalSpy qos(m_callback->signalObject(), &ZegoSignalObject::signal_publishQosUpdated);
    QSignalSpy quality(m_callback->signalObject(), &ZegoSignalObject::signal_publishQualityUpdated);

    ZegoKitTest::injectPublishQuality(QStringLiteral("c_me_4"), publishRecord(1, 10), 1);
    QVERIFY(ZegoKitTest::flush());
    const QList<QVariantList> reports
            = m_reports->arguments(QStringLiteral("ReportMediaQuality::updateLocalAVQuality"));
    QCOMPARE(reports.size(), 1);
    const AVQuality sample = reports.at(0).at(1).value<AVQuality>();
    QCOMPARE(sample.audioMuted, false);
    QCOMPARE(sample.videoMuted, false);
    QCoreApplication::processEvents();
    QCOMPARE(qos.count(), 0);
    QCOMPARE(quality.count(), 0);
}

void tst_ZegoCallback::playQuality()
{
    m_videoMuted.insert(QStringLiteral("u2"));
    QSignalSpy qos(m_callback->signalObject(), &ZegoSignalObject::signal_playQosUpdated);
    ZEGO::AV::PlayQuality q{};
    q.fps = 12.5;
    q.kbps = 300.4;
    q.afps = 48.2;
    q.akbps = 30.9;
    q.rtt = 30;
    q.pktLostRate = 2;
    q.width = 320;
    q.height = 240;
    ZegoKitTest::injectPlayQuality(QStringLiteral("c1_u2_0"), q);

    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(qos.count(), 1);
    QCOMPARE(qos.at(0).at(0).toString(), QStringLiteral("c1_u2_0"));
    QCOMPARE(qos.at(0).at(1).toString(),
             QStringLiteral("{\"downQuality\": 2, \"downBitrate\": 300, \"downLostRate\": 1, "
                            "\"downDelay\": 30, "
                            "\"downFps\": 13}"));
    const QList<QVariantList> reports
            = m_reports->arguments(QStringLiteral("ReportMediaQuality::updateRemoteAVQuality"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.at(0).at(1).toString(), QStringLiteral("u2"));
    const AVQuality sample = reports.at(0).at(2).value<AVQuality>();
    QCOMPARE(sample.userId, QStringLiteral("u2"));
    QCOMPARE(sample.videoFps, 12);
    QCOMPARE(sample.audioMuted, false);
    QCOMPARE(sample.videoMuted, true);
}

using Step = QPair<int, qint64>; // a live event at a time
using Steps = QVector<Step>;

void tst_ZegoCallback::stalls_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("mutedUser");
    QTest::addColumn<QString>("report");
    // The reported stalls as "start-end".
    QTest::addColumn<QStringList>("stalls");

    using namespace ZEGO::AV;
    const QString video = QStringLiteral("ReportMediaQuality::updateRemoteVideoCaton");
    const QString audio = QStringLiteral("ReportMediaQuality::updateRemoteAudioCaton");
    QTest::newRow("video 500 ms") << Steps{{Play_VideoBreak, 1000}, {Play_VideoBreakEnd, 1500}}
                                  << QString() << video << QStringList{};
    QTest::newRow("video 501 ms") << Steps{{Play_VideoBreak, 1000}, {Play_VideoBreakEnd, 1501}}
                                  << QString() << video << QStringList{"1000-1501"};
    QTest::newRow("audio 200 ms") << Steps{{Play_AudioBreak, 1000}, {Play_AudioBreakEnd, 1200}}
                                  << QString() << audio << QStringList{};
    QTest::newRow("audio 201 ms") << Steps{{Play_AudioBreak, 1000}, {Play_AudioBreakEnd, 1201}}
                                  << QString() << audio << QStringList{"1000-1201"};
    QTest::newRow("video of a muted user")
            << Steps{{Play_VideoBreak, 1000}, {Play_VideoBreakEnd, 3000}} << QStringLiteral("video")
            << video << QStringList{};
    QTest::newRow("audio of a muted user")
            << Steps{{Play_AudioBreak, 1000}, {Play_AudioBreakEnd, 3000}} << QStringLiteral("audio")
            << audio << QStringList{};
    QTest::newRow("audio mute does not hide video")
            << Steps{{Play_VideoBreak, 1000}, {Play_VideoBreakEnd, 3000}} << QStringLiteral("audio")
            << video << QStringList{"1000-3000"};
    // Sound forms: an end with no recorded begin, and a second end of one begin.
    QTest::newRow("end without begin")
            << Steps{{Play_VideoBreakEnd, 5000}} << QString() << video << QStringList{};
    QTest::newRow("begin used once") << Steps{{Play_VideoBreak, 1000},
                                              {Play_VideoBreakEnd, 2000},
                                              {Play_VideoBreakEnd, 9000}}
                                     << QString() << video << QStringList{"1000-2000"};
    QTest::newRow("a later begin overwrites")
            << Steps{{Play_AudioBreak, 1000}, {Play_AudioBreak, 4000}, {Play_AudioBreakEnd, 4300}}
            << QString() << audio << QStringList{"4000-4300"};
    QTest::newRow("kinds apart") << Steps{{Play_AudioBreak, 1000}, {Play_VideoBreakEnd, 4000}}
                                 << QString() << video << QStringList{};
}

void tst_ZegoCallback::stalls()
{
    QFETCH(Steps, steps);
    QFETCH(QString, mutedUser);
    QFETCH(QString, report);
    QFETCH(QStringList, stalls);

    if (mutedUser == QLatin1String("video"))
        m_videoMuted.insert(QStringLiteral("u2"));
    if (mutedUser == QLatin1String("audio"))
        m_audioMuted.insert(QStringLiteral("u2"));
    for (const Step &step : steps) {
        m_nowMs = step.second;
        liveEvent(step.first, {{"StreamID", "c1_u2_0"}});
    }
    QStringList reported;
    for (const QVariantList &arguments : m_reports->arguments(report)) {
        QCOMPARE(arguments.mid(0, 3),
                 (QVariantList{self, QStringLiteral("u2"), QStringLiteral("c1_u2_0")}));
        reported << QStringLiteral("%1-%2")
                            .arg(arguments.at(3).toLongLong())
                            .arg(arguments.at(4).toLongLong());
    }
    QCOMPARE(reported, stalls);
    const QString other = report.contains(QLatin1String("Video"))
                                  ? QStringLiteral("ReportMediaQuality::updateRemoteAudioCaton")
                                  : QStringLiteral("ReportMediaQuality::updateRemoteVideoCaton");
    QCOMPARE(m_reports->arguments(other).size(), 0);
}

void tst_ZegoCallback::sideInformation_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("hello") << sidePacket(5, "hello") << true
                           << QStringLiteral("zego-channel:recv:c1_u2_0,5,hello,datalen:9");
    QTest::newRow("header only") << sidePacket(0, QByteArray()) << true
                                 << QStringLiteral("zego-channel:recv:c1_u2_0,0,,datalen:4");
    QTest::newRow("utf-8") << sidePacket(6, "h\xc3\xa9llo") << true
                           << QStringLiteral("zego-channel:recv:c1_u2_0,6,h\u00e9llo,datalen:10");
    QTest::newRow("3 bytes") << QByteArray("\0\0\1", 3) << false << QStringLiteral("datalen:3");
    QTest::newRow("empty") << QByteArray() << false << QStringLiteral("datalen:0");
}

void tst_ZegoCallback::sideInformation()
{
    QFETCH(QByteArray, packet);
    QFETCH(bool, delivered);
    QFETCH(QString, logLine);

    LogCapture log;
    QSignalSpy received(m_callback->signalObject(), &ZegoSignalObject::signal_recvMediaSideInfo);
    ZegoKitTest::injectSideInfo(QStringLiteral("c1_u2_0"), packet);
    QVERIFY(ZegoKitTest::flush());
    QCoreApplication::processEvents();
    QTRY_VERIFY(log.contains(logLine));
    if (!delivered) {
        QCOMPARE(received.count(), 0);
        return;
    }
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("c1_u2_0"));
    QCOMPARE(received.at(0).at(1).toString(), QString::fromUtf8(packet.mid(4)));
}

void tst_ZegoCallback::previewSnapshotIsTheReceiversCopy()
{
    Receiver receiver;
    std::unique_ptr<QImage> taken;
    int takenIndex = -1;
    connect(m_callback->signalObject(),
            &ZegoSignalObject::signal_reviewSnapshot,
            &receiver,
            [&](QImage *image, int index) {
                taken.reset(image);
                takenIndex = index;
            });
    QVERIFY(ZEGO::AV::StartPreview(0));
    QVERIFY(ZEGO::AV::TakeSnapshotPreview(0));
    QTRY_VERIFY(taken);
    QCOMPARE(takenIndex, 0);
    QVERIFY(!taken->isNull());
    // The kit's own picture is gone by now; the copy stays whole.
    QCOMPARE(taken->size(), QSize(320, 180));
}

void tst_ZegoCallback::kitThreadReadsWhileTheGuiThreadWrites()
{
    // The bridge's own readers: the user id and the device controller's
    // queries, against the GUI thread's changes of both.
    m_callback = std::make_unique<ZegoCallback>();
    ZEGO::AV::SetCallback2(m_callback.get());
    ZEGO::AV::SetDeviceStateCallback(m_callback.get());
    ZEGO::MIXSTREAM::SetMixStreamExCallback(m_callback.get());
    ZEGO::AV::SetLiveEventCallback(m_callback.get());
    ZEGO::MEDIASIDEINFO::SetMediaSideCallback(m_callback.get());
    constexpr int rounds = 200;
    for (int i = 0; i < rounds; ++i) {
        ZegoKitTest::injectPublishQuality(QStringLiteral("c_me_0"), publishRecord(1, i), 0);
        ZegoKitTest::injectLiveEvent(ZEGO::AV::Play_VideoBreak, {{"StreamID", "c1_u2_0"}});
        ZegoKitTest::injectLiveEvent(ZEGO::AV::Play_VideoBreakEnd, {{"StreamID", "c1_u2_0"}});
        StreamContext::setUserId(i % 2 ? self : QStringLiteral("me-too"));
        auto controller = std::make_unique<DeviceController>();
        QCoreApplication::processEvents();
    }
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(
            m_reports->arguments(QStringLiteral("ReportMediaQuality::updateLocalAVQuality")).size(),
            rounds);
}

void tst_ZegoCallback::everyCallbackWritesItsEngineLogLine()
{
    using namespace ZEGO::AV;
    Receiver receiver;
    connect(m_callback->signalObject(),
            &ZegoSignalObject::signal_reviewSnapshot,
            &receiver,
            [](QImage *image, int) { delete image; });
    raise([](ZegoCallback *cb) {
        DeviceInfo device{};
        qstrcpy(device.szDeviceId, "d1");
        qstrcpy(device.szDeviceName, "Desk mic");
        ZegoStreamInfo info{};
        cb->OnInitSDK(0);
        cb->OnLoginChannel("u", "r", 0);
        cb->OnLogoutChannel("u", "r", 0);
        cb->OnDisconnected("u", "r", 4);
        cb->OnReconnected("u", "r");
        cb->OnAVEngineStart();
        cb->OnAVEngineStop();
        cb->OnCaptureAudioFirstFrame();
        cb->OnCaptureVideoFirstFrame(PUBLISH_CHN_MAIN);
        cb->OnSendLocalAudioFirstFrame(PUBLISH_CHN_AUX);
        cb->OnSendLocalVideoFirstFrame(PUBLISH_CHN_MAIN);
        cb->OnPublishStateUpdate(0, "s0", 3, info, PUBLISH_CHN_MAIN);
        cb->OnPublishQualityUpdate("s0", publishRecord(1, 0), 2, PUBLISH_CHN_MAIN);
        cb->OnPlayStateUpdate("u", "r", 0, "s1");
        cb->OnPlayQulityUpdate("s1", PlayQuality{});
        cb->OnVideoSizeChanged("s1", 640, 360);
        cb->OnRemoteCameraStatusUpdate("s1", 1, 2);
        cb->OnRemoteMicStatusUpdate("s1", 0, 1);
        cb->OnRecvRemoteAudioFirstFrame("s1");
        cb->OnRecvRemoteVideoFirstFrame("s1");
        cb->OnRenderRemoteVideoFirstFrame("s1");
        cb->OnRenderSnapshot(nullptr, 2);
        cb->OnAudioDeviceStateChanged(AudioDevice_Input, &device, Device_Added);
        cb->OnVideoDeviceStateChanged(&device, Device_Deleted);
        cb->OnAudioVolumeChanged(AudioDevice_Output, "d2", Volume_EndPoint, 30, false);
        cb->OnDeviceError("camera", -3);
        cb->OnMixStreamEx(ZegoMixStreamResultEx{}, "mix", 1);
        QImage image(4, 4, QImage::Format_ARGB32);
        cb->OnPreviewSnapshot(&image, PUBLISH_CHN_MAIN);
        const unsigned char packet[] = {0, 0, 0, 1, 'x'};
        cb->onRecvMediaSideInfo("s1", packet, 5);
        cb->OnAVKitEvent(Play_VideoBreak, nullptr);
    });
    QCoreApplication::processEvents();

    const QByteArray written = EngineLogFile::stopAndRead();

    const QStringList expected{
            "ZEGO callback OnInitSDK, error=0",
            "ZEGO callback OnLoginChannel, pszUserID=u, pszChannelID=r, uiErrorCode=0",
            "ZEGO callback OnLogoutChannel, pszUserID=u, pszChannelID=r, uiErrorCode=0",
            "ZEGO callback OnDisconnected, pszUserID=u, pszChannelID=r, uiErrorCode=4",
            "ZEGO callback OnReconnected, pszUserID=u, pszChannelID=r",
            "ZEGO callback OnAVEngineStart",
            "ZEGO callback OnAVEngineStop",
            "ZEGO callback OnCaptureAudioFirstFrame",
            "ZEGO callback OnCaptureVideoFirstFrame, idx=0",
            "ZEGO callback OnSendLocalAudioFirstFrame, idx=1",
            "ZEGO callback OnSendLocalVideoFirstFrame, idx=0",
            "ZEGO callback OnPublishStateUpdate, eState=0, pszStreamID=s0, seq=3",
            "ZEGO callback OnPublishQualityUpdate, pszStreamID=s0, seq=2, idx=0, vcapfps=15, "
            "vencfps=15, vfps=14, "
            "vkbps=480, acapfps=0, afps=49, akbps=31, width=640, height=360, quality=1, rtt=42, "
            "lost=0",
            "ZEGO callback OnPlayStateUpdate, pszUserID=u, pszChannelID=r, uiErrorCode=0, "
            "pszStreamID=s1",
            "ZEGO callback OnPlayQulityUpdate, pszStreamID=s1, vfps=0, vrenderfps=0, vkbps=0, "
            "afps=0, arenderfps=0, "
            "akbps=0, width=0, height=0",
            "ZEGO callback OnVideoSizeChanged, pStreamID=s1, width=640, height=360",
            "ZEGO callback OnRemoteCameraStatusUpdate, pStreamID=s1, status=1, reason=2",
            "ZEGO callback OnRemoteMicStatusUpdate, pStreamID=s1, status=0, reason=1",
            "ZEGO callback OnRecvRemoteAudioFirstFrame, pStreamID=s1",
            "ZEGO callback OnRecvRemoteVideoFirstFrame, pStreamID=s1",
            "ZEGO callback OnRenderRemoteVideoFirstFrame, pStreamID=s1",
            "ZEGO callback OnRenderSnapshot, nChannelIdx=2",
            "ZEGO callback OnAudioDeviceStateChanged, deviceType=0, id=d1, name=Desk mic, state=0",
            "ZEGO callback OnVideoDeviceStateChanged, id=d1, name=Desk mic, state=1",
            "ZEGO callback OnAudioVolumeChanged, deviceType=1, pszDeviceId=d2, volumeType=0, "
            "volume=30, mute=0",
            "ZEGO callback OnDeviceError, name=camera, errorCode=-3",
            "ZEGO callback OnMixStreamEx, mixStreamID=mix, seq=1",
    };
    for (const QString &line : expected)
        QVERIFY2(written.contains(line.toUtf8()), qPrintable(line));
    for (const char *quiet : {"OnPreviewSnapshot", "onRecvMediaSideInfo", "OnAVKitEvent"})
        QVERIFY2(!written.contains(QByteArray("ZEGO callback ") + quiet), quiet);
}

QTEST_MAIN(tst_ZegoCallback)
#include "tst_zegocallback.moc"
