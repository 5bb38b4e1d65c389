#include "adapter/streamcontext.h"
#include "adapter/trtcadapter/trtcengineeventhandler.h"
#include "adapter/trtcadapter/trtcstreamcontext.h"
#include "enginelogfile.h"
#include "report/reportmanager/avquality.h"
#include "reportrecorder.h"

#include <QDateTime>
#include <QImage>
#include <QtTest>

#include <memory>
#include <vector>

/*
 * The kit's callback object on its own, called as the kit calls it: what it
 * passes on, and the quality and stall reports it makes of the kit's
 * statistics. Its statistics and test-volume counters live for the whole
 * process, so the cadence test runs first and the log test last.
 */
class tst_TRtcEngineEventHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statisticsReportOnFirstCallThenEveryThird();
    void statisticsOutsideTheRoomReportNothing();
    void qualityGrades_data();
    void qualityGrades();
    void gradesAreForgottenOnEntry();
    void stalls_data();
    void stalls();
    void snapshotIsAnOwnedCopy();
    void shortSnapshotBufferGivesNothing();
    void eventsArePassedOn();
    // Last: it stops the engine log to read it.
    void testVolumesLogEveryThirtiethCall();

private:
    // Feeds the same statistics until they are reported (the handler reports
    // on every third call); the number of calls it took.
    int feedUntilReported(const trtc::TRTCStatistics &statis);
    QList<QVariantList> reported(const char *name) const
    {
        return m_reports->arguments(QStringLiteral("ReportMediaQuality::") + name);
    }

    std::unique_ptr<TRtcEngineEventHandler> m_handler;
    std::unique_ptr<ReportRecorder> m_reports;
};

namespace {

struct Statistics
{
    std::vector<trtc::TRTCLocalStatistics> local;
    std::vector<trtc::TRTCRemoteStatistics> remote;
    trtc::TRTCStatistics record;

    const trtc::TRTCStatistics &get()
    {
        record.localStatisticsArray = local.data();
        record.localStatisticsArraySize = uint32_t(local.size());
        record.remoteStatisticsArray = remote.data();
        record.remoteStatisticsArraySize = uint32_t(remote.size());
        return record;
    }
};

trtc::TRTCLocalStatistics localEntry(trtc::TRTCVideoStreamType type)
{
    trtc::TRTCLocalStatistics entry;
    entry.width = 640;
    entry.height = 360;
    entry.frameRate = 15;
    entry.videoBitrate = 600;
    entry.audioSampleRate = 48000;
    entry.audioBitrate = 48;
    entry.streamType = type;
    return entry;
}

trtc::TRTCRemoteStatistics remoteEntry(const char *user,
                                       trtc::TRTCVideoStreamType type,
                                       uint32_t audioBlocked = 0,
                                       uint32_t videoBlocked = 0)
{
    trtc::TRTCRemoteStatistics entry;
    entry.userId = user;
    entry.frameRate = 12;
    entry.width = 320;
    entry.height = 180;
    entry.point2PointDelay = 80;
    entry.audioTotalBlockTime = audioBlocked;
    entry.videoTotalBlockTime = videoBlocked;
    entry.streamType = type;
    return entry;
}

} // namespace

void tst_TRtcEngineEventHandler::initTestCase()
{
    QVERIFY(EngineLogFile::start());
    StreamContext::setUserId(QStringLiteral("u1"));
}

void tst_TRtcEngineEventHandler::init()
{
    m_handler = std::make_unique<TRtcEngineEventHandler>();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_TRtcEngineEventHandler::cleanup()
{
    m_reports.reset();
    m_handler.reset();
}

int tst_TRtcEngineEventHandler::feedUntilReported(const trtc::TRTCStatistics &statis)
{
    const int before = m_reports->calls().size();
    for (int calls = 1; calls <= 3; ++calls) {
        m_handler->onStatistics(statis);
        if (m_reports->calls().size() > before)
            return calls;
    }
    return 0;
}

void tst_TRtcEngineEventHandler::statisticsReportOnFirstCallThenEveryThird()
{
    Statistics statis;
    statis.local = {localEntry(trtc::TRTCVideoStreamTypeBig)};
    statis.record.rtt = 40;
    statis.record.upLoss = 3;
    QSignalSpy local(m_handler->signalObject(), &TRtcSignalObject::signal_localNetworkQuality);
    // A failed entry still counts as being in the room.
    m_handler->onEnterRoom(-1);

    for (int i = 0; i < 7; ++i)
        m_handler->onStatistics(statis.get());

    const QList<QVariantList> samples = reported("updateLocalAVQuality");
    QCOMPARE(samples.size(), 3);
    QCOMPARE(local.count(), 3);
    QCOMPARE(samples.at(0).at(0).toString(), QStringLiteral("u1_1"));
    const AVQuality sample = samples.at(0).at(1).value<AVQuality>();
    QCOMPARE(sample.userId, QStringLiteral("u1"));
    QCOMPARE(sample.delay, 40);
    QCOMPARE(sample.lostRate, 3);
    QCOMPARE(sample.videoFps, 15);
    QCOMPARE(sample.audioFps, 48000);
    QCOMPARE(QSize(sample.width, sample.height), QSize(640, 360));
    QCOMPARE(local.at(0), (QVariantList{QVariant::fromValue(StreamQuality(2)), 40, 3}));
}

void tst_TRtcEngineEventHandler::statisticsOutsideTheRoomReportNothing()
{
    Statistics statis;
    statis.local = {localEntry(trtc::TRTCVideoStreamTypeBig)};
    m_handler->onEnterRoom(1);
    m_handler->onExitRoom(0);

    for (int i = 0; i < 4; ++i)
        m_handler->onStatistics(statis.get());

    QCOMPARE(m_reports->calls().size(), 0);
}

void tst_TRtcEngineEventHandler::qualityGrades_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("quality");

    const QList<QPair<int, int>> table{
            {0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {7, 2}, {-1, 2}};
    for (const auto &row : table)
        QTest::addRow("grade %d", row.first) << row.first << row.second;
}

void tst_TRtcEngineEventHandler::qualityGrades()
{
    QFETCH(int, grade);
    QFETCH(int, quality);
    QCOMPARE(int(TRtcStreamContext::mapQuality(grade)), quality);

    // The grades of the last quality event reach the next report.
    Statistics statis;
    statis.local = {localEntry(trtc::TRTCVideoStreamTypeBig)};
    statis.remote = {remoteEntry("u2", trtc::TRTCVideoStreamTypeBig)};
    m_handler->onEnterRoom(1);
    trtc::TRTCQualityInfo self{"ignored", trtc::TRTCQuality(grade)};
    trtc::TRTCQualityInfo others[] = {{"u2", trtc::TRTCQuality(grade)}};
    m_handler->onNetworkQuality(self, others, 1);
    QVERIFY(feedUntilReported(statis.get()));

    QCOMPARE(reported("updateLocalAVQuality").at(0).at(1).value<AVQuality>().quality, quality);
    QCOMPARE(reported("updateRemoteAVQuality").at(0).at(2).value<AVQuality>().quality, quality);
}

void tst_TRtcEngineEventHandler::gradesAreForgottenOnEntry()
{
    Statistics statis;
    statis.local = {localEntry(trtc::TRTCVideoStreamTypeBig)};
    m_handler->onEnterRoom(1);
    m_handler->onNetworkQuality({nullptr, trtc::TRTCQuality_Down}, nullptr, 0);
    m_handler->onEnterRoom(1);

    QVERIFY(feedUntilReported(statis.get()));

    QCOMPARE(reported("updateLocalAVQuality").at(0).at(1).value<AVQuality>().quality, 2);
}

void tst_TRtcEngineEventHandler::stalls_data()
{
    QTest::addColumn<QVector<uint>>("audioTotals");
    QTest::addColumn<QVector<uint>>("videoTotals");
    QTest::addColumn<bool>("subStream");
    // The stalls reported, in ms, after the last totals.
    QTest::addColumn<QVector<int>>("audioStalls");
    QTest::addColumn<QVector<int>>("videoStalls");

    using Totals = QVector<uint>;
    using Stalls = QVector<int>;
    QTest::newRow("grown by 200") << Totals{1000, 1200} << Totals{0, 0} << false << Stalls{}
                                  << Stalls{};
    QTest::newRow("grown by 201") << Totals{1000, 1201} << Totals{0, 0} << false << Stalls{201}
                                  << Stalls{};
    QTest::newRow("grown by 6000")
            << Totals{1000, 7000} << Totals{0, 0} << false << Stalls{} << Stalls{};
    QTest::newRow("grown by 5999")
            << Totals{0, 0} << Totals{1000, 6999} << false << Stalls{} << Stalls{5999};
    QTest::newRow("first total compared with 0")
            << Totals{300} << Totals{0} << false << Stalls{300} << Stalls{};
    QTest::newRow("restarted count")
            << Totals{3000, 100, 400} << Totals{0, 0, 0} << false << Stalls{300} << Stalls{};
    QTest::newRow("sub stream") << Totals{0, 0} << Totals{0, 250} << true << Stalls{}
                                << Stalls{250};
}

void tst_TRtcEngineEventHandler::stalls()
{
    QFETCH(QVector<uint>, audioTotals);
    QFETCH(QVector<uint>, videoTotals);
    QFETCH(bool, subStream);
    QFETCH(QVector<int>, audioStalls);
    QFETCH(QVector<int>, videoStalls);
    const auto type = subStream ? trtc::TRTCVideoStreamTypeSub : trtc::TRTCVideoStreamTypeBig;
    const QString streamId = subStream ? QStringLiteral("u2_4") : QStringLiteral("u2_1");
    m_handler->onEnterRoom(1);

    // Only the stalls after the last totals count.
    for (int i = 0; i < audioTotals.size(); ++i) {
        m_reports->clear();
        Statistics statis;
        statis.remote = {remoteEntry("u2", type, audioTotals.at(i), videoTotals.at(i))};
        QVERIFY(feedUntilReported(statis.get()));
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();

    QCOMPARE(reported("updateRemoteAVQuality").at(0).at(0).toString(), streamId);
    const auto check = [&](const char *name, const QVector<int> &expected) {
        const QList<QVariantList> stalls = reported(name);
        QCOMPARE(stalls.size(), expected.size());
        for (int i = 0; i < stalls.size(); ++i) {
            const QVariantList &stall = stalls.at(i);
            QCOMPARE(stall.mid(0, 3), (QVariantList{"u1", "u2", streamId}));
            QCOMPARE(stall.at(4).toLongLong() - stall.at(3).toLongLong(), qint64(expected.at(i)));
            QVERIFY(stall.at(4).toLongLong() <= after);
        }
    };
    check("updateRemoteAudioCaton", audioStalls);
    check("updateRemoteVideoCaton", videoStalls);
}

void tst_TRtcEngineEventHandler::snapshotIsAnOwnedCopy()
{
    std::unique_ptr<QImage> image;
    int index = -1;
    connect(m_handler->signalObject(),
            &TRtcSignalObject::signal_reviewSnapshot,
            this,
            [&](QImage *picture, int type) {
                image.reset(picture);
                index = type;
            });
    quint32 pixels[4] = {0xff112233, 0xff445566, 0xff778899, 0xffaabbcc};

    m_handler->onSnapshotComplete("",
                                  trtc::TRTCVideoStreamTypeSub,
                                  reinterpret_cast<char *>(pixels),
                                  sizeof pixels,
                                  2,
                                  2,
                                  trtc::TRTCVideoPixelFormat_BGRA32);
    // The kit takes its buffer back after the call.
    pixels[0] = 0;

    QVERIFY(image);
    QCOMPARE(index, int(trtc::TRTCVideoStreamTypeSub));
    QCOMPARE(image->size(), QSize(2, 2));
    QCOMPARE(image->format(), QImage::Format_ARGB32);
    QCOMPARE(image->pixel(0, 0), QRgb(0xff112233));
    QCOMPARE(image->pixel(1, 1), QRgb(0xffaabbcc));
}

void tst_TRtcEngineEventHandler::shortSnapshotBufferGivesNothing()
{
    int snapshots = 0;
    connect(m_handler->signalObject(),
            &TRtcSignalObject::signal_reviewSnapshot,
            this,
            [&](QImage *picture, int) {
                delete picture;
                ++snapshots;
            });
    char pixels[8] = {};

    m_handler->onSnapshotComplete("",
                                  trtc::TRTCVideoStreamTypeBig,
                                  pixels,
                                  sizeof pixels,
                                  2,
                                  2,
                                  trtc::TRTCVideoPixelFormat_BGRA32);
    m_handler->onSnapshotComplete(
            "", trtc::TRTCVideoStreamTypeBig, nullptr, 16, 2, 2, trtc::TRTCVideoPixelFormat_BGRA32);

    QCOMPARE(snapshots, 0);
}

void tst_TRtcEngineEventHandler::eventsArePassedOn()
{
    // Texts come as the kit's characters: read them inside the delivery.
    TRtcSignalObject *events = m_handler->signalObject();
    QStringList seen;
    const auto text = [](const char *characters) {
        return characters ? QString::fromUtf8(characters) : QStringLiteral("null");
    };
    connect(events, &TRtcSignalObject::signal_onEnterRoom, this, [&](int result) {
        seen << QStringLiteral("enter %1").arg(result);
    });
    connect(events, &TRtcSignalObject::signal_onExitRoom, this, [&](int reason) {
        seen << QStringLiteral("exit %1").arg(reason);
    });
    connect(events,
            &TRtcSignalObject::signal_onRemoteUserLeaveRoom,
            this,
            [&](const char *user, int reason) {
                seen << QStringLiteral("left %1 %2").arg(text(user)).arg(reason);
            });
    connect(events,
            &TRtcSignalObject::signal_onAudioDeviceCaptureVolumeChanged,
            this,
            [&](int volume, bool muted) {
                seen << QStringLiteral("capture %1 %2").arg(volume).arg(muted);
            });
    connect(events,
            &TRtcSignalObject::signal_onDeviceChange,
            this,
            [&](const char *id, trtc::TXMediaDeviceType type, trtc::TRTCDeviceState state) {
                seen << QStringLiteral("device %1 %2 %3").arg(text(id)).arg(type).arg(state);
            });
    connect(events,
            &TRtcSignalObject::signal_onUserSubStreamAvailable,
            this,
            [&](const char *user, bool available) {
                seen << QStringLiteral("sub %1 %2").arg(text(user)).arg(available);
            });

    m_handler->onEnterRoom(25);
    m_handler->onExitRoom(1);
    m_handler->onRemoteUserLeaveRoom("u2", 3);
    m_handler->onAudioDeviceCaptureVolumeChanged(70, true);
    m_handler->onDeviceChange("cam-1", trtc::TXMediaDeviceTypeCamera, trtc::TRTCDeviceStateRemove);
    m_handler->onUserSubStreamAvailable(nullptr, true);
    // Handled inside the handler or only logged.
    m_handler->onUserAudioAvailable("u2", true);
    m_handler->onTryToReconnect();

    QCOMPARE(seen,
             (QStringList{"enter 25",
                          "exit 1",
                          "left u2 3",
                          "capture 70 1",
                          "device cam-1 2 1",
                          "sub null 1"}));
}

void tst_TRtcEngineEventHandler::testVolumesLogEveryThirtiethCall()
{
    QSignalSpy mic(m_handler->signalObject(), &TRtcSignalObject::signal_onTestMicVolume);
    for (uint volume = 1; volume <= 61; ++volume)
        m_handler->onTestMicVolume(volume);

    QCOMPARE(mic.count(), 61);
    const QByteArray log = EngineLogFile::stopAndRead();
    QCOMPARE(log.count("TRTC callback onTestMicVolume"), 2);
    QVERIFY(log.contains("volume=31"));
    QVERIFY(log.contains("volume=61"));
    QVERIFY(!log.contains("volume=30"));
}

QTEST_MAIN(tst_TRtcEngineEventHandler)
#include "tst_trtcengineeventhandler.moc"
