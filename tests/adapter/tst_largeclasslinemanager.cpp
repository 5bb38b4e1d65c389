#include "adapter/largeclasslinemanager.h"
#include "businesstestbed.h"
#include "clientcontext.h"
#include "reportrecorder.h"
#include "testengine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

// Watchdogs of 50, 20 and 80 ms in place of 5000, 2000 and 8000.
const double kTimeScale = 0.01;
const int kWaitMs = 10000;

const QString kLastLineKey = QStringLiteral("lastPlayCdnForLargeClass");
const QString kAutoChange = QStringLiteral("ReportAVKeyEvent::reportAutoChangeLiveLine");

const int kConnected = 2004;
const int kBufferingBegan = 2012;
const int kBufferingEnded = 2013;
const int kFirstFrame = 2014;

struct Line
{
    QString url;
    int supplier = 0;
    int weight = 0;
};

// A large-class configuration text with these lines, named after their
// addresses.
QString configWith(const QList<Line> &lines)
{
    QJsonArray list;
    int id = 0;
    for (const Line &line : lines) {
        list.append(QJsonObject{{"lineid", ++id},
                                {"url", line.url},
                                {"supplier", line.supplier},
                                {"weight", line.weight},
                                {"type", "rtmp"},
                                {"name", "name of " + line.url}});
    }
    return QString::fromUtf8(
            QJsonDocument(QJsonObject{{"new_pull_list", list}, {"roomId", "r1"}}).toJson());
}

// Three lines of supplier 0, heaviest "a", then "b", then "c".
const QString kThreeLines = configWith({{"rtmp://a/live/{sid}", 0, 30},
                                        {"rtmp://b/live/{sid}", 0, 20},
                                        {"rtmp://c/live/{sid}", 0, 10}});

using Status = QPair<int, int>; // status code, line index
using Statuses = QList<Status>;
using Changes = QList<QVariantList>; // from supplier, to supplier, reason text

} // namespace

// The playback lines of a large class: line order, the first line and the
// remembered one, the watch of a player that emits the engine's codes, line
// changes, buffering statistics, and addresses resolved by DNS services on the
// loopback.
class tst_LargeClassLineManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void lineOrder();
    void defaultServer_data();
    void defaultServer();
    void rememberedLine_data();
    void rememberedLine();
    void resolution();
    void playTwice();
    void withoutPlayer();
    void manualChange();
    void watchdogs_data();
    void watchdogs();
    void changeCount();
    void dataStall();
    void errorMode_data();
    void errorMode();
    void bufferingTips();
    void seriousBuffering_data();
    void seriousBuffering();
    void interruptedPreparation_data();
    void interruptedPreparation();

private:
    // A fresh player playing stream "s1" on the lines of the configuration.
    void playOn(const QString &config);
    void emitStatus(int code) { emit m_player->signal_playerStatusChanged(m_player.get(), code); }
    void emitError(int code) { emit m_player->signal_playerError(m_player.get(), code, "failed"); }
    void emitStart() { emit m_player->signal_playerStart(m_player.get()); }
    Statuses statuses() const;
    Changes changes() const { return m_reports->arguments(kAutoChange); }
    QString lastLine() const { return m_bed.context()->getLocalData(kLastLineKey); }

    BusinessTestBed m_bed;
    std::unique_ptr<ReportRecorder> m_reports;
    std::unique_ptr<LargeClassLineManager> m_lines;
    std::unique_ptr<TestPlayerAdapter> m_player;
    std::unique_ptr<QSignalSpy> m_status;
    qint64 m_now = 0;
};

void tst_LargeClassLineManager::initTestCase()
{
    QVERIFY(m_bed.start());
}

void tst_LargeClassLineManager::init()
{
    m_bed.reset();
    m_bed.context()->setParameter("wsHttpDnsUrl", m_bed.backup().url().toString());
    m_bed.context()->setParameter("aliHttpDnsUrl", m_bed.backup().url().toString());
    m_bed.context()->setParameter("streamServerUrl", "rtmp://o/live/");
    m_reports = std::make_unique<ReportRecorder>();
    m_lines = std::make_unique<LargeClassLineManager>();
    m_lines->setTimeScale(kTimeScale);
    m_now = QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toMSecsSinceEpoch();
    m_lines->setClock([this] { return m_now; });
    m_status = std::make_unique<QSignalSpy>(m_lines.get(),
                                            &LargeClassLineManager::signal_playStatus);
    m_player = std::make_unique<TestPlayerAdapter>(StreamType_Video);
}

void tst_LargeClassLineManager::cleanup()
{
    m_status.reset();
    m_lines.reset();
    m_player.reset();
    m_reports.reset();
}

void tst_LargeClassLineManager::cleanupTestCase()
{
    QCOMPARE(m_bed.finish({}), QStringList());
}

void tst_LargeClassLineManager::playOn(const QString &config)
{
    m_lines->parseBackupLines(config);
    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s1");
}

Statuses tst_LargeClassLineManager::statuses() const
{
    Statuses seen;
    for (const QList<QVariant> &emitted : qAsConst(*m_status))
        seen << Status(emitted.at(0).toInt(), emitted.at(1).toInt());
    return seen;
}

void tst_LargeClassLineManager::lineOrder()
{
    m_lines->parseBackupLines(configWith({{"rtmp://w10/{sid}", 1, 10},
                                          {"rtmp://a30/{sid}", 2, 30},
                                          {"rtmp://b30/{sid}", 0, 30}}));

    const QStringList order = {"rtmp://a30/{sid}", "rtmp://b30/{sid}", "rtmp://w10/{sid}"};
    QCOMPARE(m_lines->backupLines.getLineSrcUrls(), order);
    QCOMPARE(m_lines->backupLines.getLineNames(),
             QStringList({"name of " + order[0], "name of " + order[1], "name of " + order[2]}));
    QCOMPARE(m_lines->backupLines.getDefaultLine()->url, order[0]);
    QCOMPARE(m_lines->getLineSupplierBySrcUrl(order[0]), 2);
    QCOMPARE(m_lines->getLineSupplierBySrcUrl(order[2]), 1);
    QCOMPARE(m_lines->getLineSupplierBySrcUrl("rtmp://none/{sid}"), 0);

    const BLine *first = m_lines->backupLines.lineList.front().get();
    QCOMPARE(first->lineid, 2);
    QCOMPARE(first->type, QString("rtmp"));
    m_lines->backupLines.updateUrl(order[1], "rtmp://resolved/b");
    QCOMPARE(m_lines->backupLines.getLineByUrl(order[1])->playUrl, QString("rtmp://resolved/b"));
    m_bed.log().clear();
    m_lines->backupLines.updateUrl("rtmp://none", "x");
    QVERIFY(m_bed.log().contains("updateUrl find rtmp://none failed!!!"));

    // A new configuration replaces the lines, whatever it holds.
    m_lines->parseBackupLines(R"({"new_pull_list":[{"url":"rtmp://n/x","weight":"heavy"}]})");
    QCOMPARE(m_lines->backupLines.getLineSrcUrls(), QStringList({"rtmp://n/x"}));
    QCOMPARE(m_lines->backupLines.lineList.front()->weight, 0);
}

void tst_LargeClassLineManager::defaultServer_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("originUrl");

    QTest::newRow("no-json") << "{new_pull_list"
                             << "rtmp://o/live/"
                             << "rtmp://o/live/s1"
                             << "rtmp://o/live/";
    QTest::newRow("no-final-slash") << R"({"new_pull_list":[]})"
                                    << "rtmp://o/live"
                                    << "rtmp://o/live/s1"
                                    << "rtmp://o/live/";
    QTest::newRow("no-list") << R"({"roomId":"r1"})"
                             << "rtmp://o/live/"
                             << "rtmp://o/live/s1"
                             << "rtmp://o/live/";
    QTest::newRow("list-not-array") << R"({"new_pull_list":"rtmp://x/{sid}"})"
                                    << "rtmp://o/"
                                    << "rtmp://o/s1"
                                    << "rtmp://o/";
}

void tst_LargeClassLineManager::defaultServer()
{
    QFETCH(QString, config);
    QFETCH(QString, server);
    m_bed.context()->setParameter("streamServerUrl", server);
    // Lines of an earlier configuration go whatever the new text holds.
    m_lines->parseBackupLines(kThreeLines);

    playOn(config);

    QVERIFY(m_lines->backupLines.lineList.empty());
    QTEST(m_player->streams.value(0), "address");
    QCOMPARE(m_player->streams.size(), 1);
    QCOMPARE(m_player->streamType(), StreamType_Video);
    QCOMPARE(m_player->plays, 1);
    QTEST(m_lines->backupLines.getOriginalUrl(), "address");
    QTEST(m_lines->backupLines.originLine->url, "originUrl");
    // Without lines the watch has nothing to change to.
    emitError(1006);
    QCOMPARE(m_player->streams.size(), 1);
    QVERIFY(changes().isEmpty());
}

void tst_LargeClassLineManager::rememberedLine_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("index");

    QTest::newRow("second-line") << "rtmp://b/live/{sid}"
                                 << "rtmp://b/live/s1" << 1;
    QTest::newRow("third-line") << "rtmp://c/live/{sid}"
                                << "rtmp://c/live/s1" << 2;
    // Remembered with the stream id put in: not the line's own address.
    QTest::newRow("substituted") << "rtmp://b/live/s1"
                                 << "rtmp://a/live/s1" << 0;
    QTest::newRow("unknown") << "rtmp://gone/{sid}"
                             << "rtmp://a/live/s1" << 0;
    QTest::newRow("none") << QString() << "rtmp://a/live/s1" << 0;
}

void tst_LargeClassLineManager::rememberedLine()
{
    QFETCH(QString, remembered);
    QFETCH(QString, address);
    QFETCH(int, index);
    if (!remembered.isNull())
        m_bed.context()->localData.insert(kLastLineKey, remembered);

    playOn(kThreeLines);

    QCOMPARE(m_player->streams, QStringList({address}));
    QCOMPARE(m_lines->backupLines.currentIndex, index);
    // The remembered value keeps "{sid}", so it matches for every stream.
    QCOMPARE(lastLine(), m_lines->backupLines.getLineSrcUrls().at(index));
    emitStart();
    emitStatus(kConnected);
    emitStatus(kFirstFrame);
    QCOMPARE(statuses(), Statuses({{8, index}, {7, index}}));
}

void tst_LargeClassLineManager::resolution()
{
    HttpServer &dns = m_bed.backup();
    BusinessTestBed::answer(dns, "/dns_resolve_stream", R"({"host":"R","ips":["127.0.0.2"]})");
    m_lines->parseBackupLines(configWith({{"rtmp://src1/live/{sid}/{sid}", 1, 40},
                                          {"rtmp://src2/live/{sid}", 2, 30},
                                          {"rtmp://src3/live/{sid}", 3, 20},
                                          {"rtmp://src1/bad/{SID}", 1, 10}}));
    // The service answers with the address asked about, on a host of its
    // own; for the last line it answers with no address, and that line
    // keeps its own.
    dns.route("/", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        const QByteArray asked = request.headers.value("ws_url");
        response.body = asked.contains("bad")
                                ? "<html>busy</html>"
                                : QByteArray(asked).replace("rtmp://src", "rtmp://ws");
        return response;
    });

    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s7");

    const QList<HttpServer::Request> asked = dns.requests("/");
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).headers.value("ws_url"), QByteArray("rtmp://src1/live/s7/s7"));
    QCOMPARE(dns.requests("/dns_resolve_stream").first().query.queryItemValue("stream"),
             QString("s7"));
    QStringList played;
    for (const auto &line : m_lines->backupLines.lineList)
        played << line->playUrl;
    QCOMPARE(played,
             QStringList({"rtmp://ws1/live/s7/s7",
                          "rtmp://127.0.0.2/R/live/s7",
                          "rtmp://src3/live/s7",
                          "rtmp://src1/bad/{SID}"}));
    QCOMPARE(m_player->streams, QStringList({"rtmp://ws1/live/s7/s7"}));
    QCOMPARE(lastLine(), QString("rtmp://src1/live/{sid}/{sid}"));
}

void tst_LargeClassLineManager::playTwice()
{
    playOn(kThreeLines);
    m_lines->playStream("s1");
    QCOMPARE(m_player->plays, 1);

    // Another player plays the same stream again, and so does the first one
    // once it is attached again.
    TestPlayerAdapter other(StreamType_Video);
    m_lines->attachPlayer(&other);
    m_lines->playStream("s1");
    QCOMPARE(other.plays, 1);
    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s1");
    QCOMPARE(m_player->plays, 2);

    // The player left behind no longer reaches the watch.
    emit other.signal_playerStatusChanged(&other, kFirstFrame);
    QVERIFY(m_status->isEmpty());

    // After a reset the same player plays again, and is watched once.
    m_lines->reset();
    emitStatus(kFirstFrame);
    QVERIFY(m_status->isEmpty());
    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s1");
    QCOMPARE(m_player->plays, 3);
    emitStatus(kFirstFrame);
    QCOMPARE(statuses(), Statuses({{8, 0}, {7, 0}}));
}

void tst_LargeClassLineManager::withoutPlayer()
{
    m_lines->parseBackupLines(kThreeLines);
    m_lines->playStream("s1");
    QCOMPARE(m_lines->backupLines.lineList.front()->playUrl, QString("rtmp://a/live/s1"));
    QVERIFY(lastLine().isEmpty());

    // A line picked by hand is still taken and remembered.
    m_lines->manualChangeLine("rtmp://c/live/{sid}");
    QCOMPARE(statuses(), Statuses({{4, 2}}));
    QCOMPARE(lastLine(), QString("rtmp://c/live/{sid}"));
    m_lines->reconnectForReason(LargeClassLineManager::ChangeReason_NotConnected);
    QCOMPARE(m_lines->backupLines.currentIndex, 2);
    QVERIFY(changes().isEmpty());

    // The stream was never played: attached, it plays the remembered line.
    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s1");
    QCOMPARE(m_player->streams, QStringList({"rtmp://c/live/s1"}));
}

void tst_LargeClassLineManager::manualChange()
{
    playOn(kThreeLines);
    m_lines->manualChangeLine("rtmp://nowhere/{sid}");
    QVERIFY(m_status->isEmpty());

    m_lines->manualChangeLine("rtmp://b/live/{sid}");
    QCOMPARE(m_player->streams.last(), QString("rtmp://b/live/s1"));
    QCOMPARE(statuses(), Statuses({{4, 1}}));
    QCOMPARE(lastLine(), QString("rtmp://b/live/{sid}"));
    QVERIFY(changes().isEmpty());
}

void tst_LargeClassLineManager::watchdogs_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("reason");

    // The codes between connecting and buffering change nothing.
    QTest::newRow("not-connected") << QList<int>{2005, 2006, 2007, 2008, 2009, 2010, 2011} << "1";
    QTest::newRow("no-first-frame") << QList<int>{kConnected, 2005} << "2";
    QTest::newRow("still-buffering")
            << QList<int>{kConnected, kFirstFrame, kBufferingBegan, 2011} << "4";
}

void tst_LargeClassLineManager::watchdogs()
{
    QFETCH(QList<int>, codes);
    QFETCH(QString, reason);
    m_player->receivedBitrate = 800;
    playOn(kThreeLines);
    emitStart();
    for (int code : codes)
        emitStatus(code);

    QTRY_COMPARE_WITH_TIMEOUT(m_player->streams.size(), 2, kWaitMs);
    QCOMPARE(m_player->streams.last(), QString("rtmp://b/live/s1"));
    QCOMPARE(changes(), Changes({{0, 0, reason}}));
    QCOMPARE(statuses().last(), Status(1, 1));
    QCOMPARE(lastLine(), QString("rtmp://b/live/{sid}"));
    // The watch ended with the change: the next one waits for the player's
    // new start.
    QCOMPARE(m_player->plays, 1);
}

void tst_LargeClassLineManager::changeCount()
{
    m_lines->parseBackupLines(configWith(
            {{"rtmp://a/{sid}", 1, 30}, {"rtmp://b/{sid}", 2, 20}, {"rtmp://c/{sid}", 3, 10}}));
    // The suppliers' services give nothing: the lines play their own
    // addresses.
    m_bed.context()->setParameter("wsHttpDnsUrl", QString());
    m_bed.context()->setParameter("aliHttpDnsUrl", QString());
    m_lines->attachPlayer(m_player.get());
    m_lines->playStream("s1");
    const auto changeOnce = [this] {
        const int before = m_player->streams.size();
        emitStart();
        QTRY_COMPARE_WITH_TIMEOUT(m_player->streams.size(), before + 1, kWaitMs);
    };

    changeOnce();
    changeOnce();
    QCOMPARE(statuses(), Statuses({{1, 1}, {1, 2}}));
    // The third in a row says so; after the last line comes the first.
    changeOnce();
    QCOMPARE(statuses().mid(2), Statuses({{3, 0}, {1, 0}}));
    QCOMPARE(m_player->streams,
             QStringList({"rtmp://a/s1", "rtmp://b/s1", "rtmp://c/s1", "rtmp://a/s1"}));
    QCOMPARE(changes(), Changes({{1, 2, "1"}, {2, 3, "1"}, {3, 1, "1"}}));

    // A change by hand starts the count again.
    m_status->clear();
    changeOnce();
    m_lines->manualChangeLine("rtmp://a/{sid}");
    changeOnce();
    changeOnce();
    QCOMPARE(statuses(), Statuses({{1, 1}, {4, 0}, {1, 1}, {1, 2}}));
    changeOnce();
    QCOMPARE(statuses().mid(4), Statuses({{3, 0}, {1, 0}}));
}

void tst_LargeClassLineManager::dataStall()
{
    playOn(kThreeLines);
    // The check runs every 5000 ms after the first frame; it is driven here
    // by hand, as the count it waits for is that of 5000 checks.
    const auto check = [this](int times) {
        for (int i = 0; i < times; ++i)
            m_lines->dataUpdateTimeout();
    };

    check(4999);
    m_player->receivedBitrate = 1;
    check(1);
    m_player->receivedBitrate = 0;
    check(4999);
    QCOMPARE(m_player->streams.size(), 1);
    check(1);
    QCOMPARE(m_player->streams.last(), QString("rtmp://b/live/s1"));
    QCOMPARE(changes(), Changes({{0, 0, "3"}}));

    // A player that does not play is not checked.
    m_player->stop();
    check(5000);
    QCOMPARE(m_player->streams.size(), 2);
}

void tst_LargeClassLineManager::errorMode_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");

    QTest::newRow("1006") << 1006 << "7";
    QTest::newRow("1001") << 1001 << "6";
    QTest::newRow("1007") << 1007 << "6";
    QTest::newRow("other") << 3001 << QString();
}

void tst_LargeClassLineManager::errorMode()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    playOn(kThreeLines);
    emitStart();

    // The first error changes at once; one while the change timer runs
    // changes nothing, and the line changes again with the timer.
    emitError(error);
    QCOMPARE(m_player->streams.size(), 2);
    QCOMPARE(changes(), Changes({{0, 0, reason}}));
    emitError(error);
    QCOMPARE(m_player->streams.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->streams.size() >= 4, kWaitMs);
    QCOMPARE(changes().last(), QVariantList({0, 0, reason}));

    // Meanwhile the watchdogs only log, even when the player still owes
    // every step.
    m_bed.log().clear();
    emitStart();
    const int before = m_player->streams.size();
    m_lines->requestServerTimeOut();
    m_lines->firstFrameTimeOut();
    m_lines->bufferNullTimeOut();
    QCOMPARE(m_player->streams.size(), before);
    QVERIFY(m_bed.log().contains(
            "LargeClassLineManager::requestServerTimeOut changeLineTimer->isActive()"));
    QVERIFY(m_bed.log().contains(
            "LargeClassLineManager::bufferNullTimeOut changeLineTimer->isActive()"));

    // The first frame ends error mode: the next error changes at once again.
    m_status->clear();
    emitStatus(kFirstFrame);
    const int index = m_lines->backupLines.currentIndex;
    QCOMPARE(statuses(), Statuses({{8, index}, {7, index}}));
    const int changed = m_player->streams.size();
    emitError(error);
    QCOMPARE(m_player->streams.size(), changed + 1);
}

void tst_LargeClassLineManager::bufferingTips()
{
    // Real intervals: the tip comes 500 ms after buffering began.
    m_lines->setTimeScale(1.0);
    playOn(kThreeLines);
    emitStart();
    emitStatus(kConnected);
    emitStatus(kFirstFrame);
    m_status->clear();

    // Over before the tip: the tip says it is over too.
    emitStatus(kBufferingBegan);
    emitStatus(kBufferingEnded);
    QCOMPARE(statuses(), Statuses({{6, 0}}));
    QTRY_COMPARE_WITH_TIMEOUT(statuses(), Statuses({{6, 0}, {6, 0}}), kWaitMs);

    m_status->clear();
    emitStatus(kBufferingBegan);
    QTRY_COMPARE_WITH_TIMEOUT(statuses(), Statuses({{5, 0}}), kWaitMs);
    emitStatus(kBufferingEnded);
    QCOMPARE(statuses(), Statuses({{5, 0}, {6, 0}}));
}

using Periods = QList<QPair<qint64, int>>; // ms before it began, its length

void tst_LargeClassLineManager::seriousBuffering_data()
{
    QTest::addColumn<Periods>("periods");
    QTest::addColumn<int>("serious");

    const qint64 gap = 1500;
    const qint64 spacing = 300000;
    const qint64 window = 30000LL * 1000;
    // The first period after the start of the watch is never recorded.
    QTest::newRow("first-skipped") << Periods{{gap, 9000}} << 0;
    QTest::newRow("sum-5100")
            << Periods{{gap, 100}, {gap, 600}, {gap, 450}, {gap, 3000}, {gap, 1500}} << 1;
    QTest::newRow("short-ones-left-out") << Periods{{gap, 100},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450},
                                                    {gap, 450}}
                                         << 0;
    QTest::newRow("older-than-window") << Periods{{gap, 100}, {gap, 3000}, {window, 2500}} << 0;
    QTest::newRow("within-window") << Periods{{gap, 100}, {gap, 3000}, {window - 10000, 2500}} << 1;
    QTest::newRow("one-tip-per-spacing")
            << Periods{{gap, 100}, {gap, 5000}, {gap, 5000}, {spacing - 20000, 5000}} << 1;
    QTest::newRow("tip-after-spacing") << Periods{{gap, 100}, {gap, 5000}, {spacing, 5000}} << 2;
    // A serious finding clears the records: 4000 alone is not serious.
    QTest::newRow("records-cleared")
            << Periods{{gap, 100}, {gap, 4000}, {gap, 1000}, {spacing, 4000}} << 1;
}

void tst_LargeClassLineManager::seriousBuffering()
{
    QFETCH(Periods, periods);
    playOn(kThreeLines);
    emitStart();
    emitStatus(kConnected);
    emitStatus(kFirstFrame);

    // No event is processed in between: no watchdog can end the watch.
    for (const auto &[before, lengthMs] : periods) {
        m_now += before;
        emitStatus(kBufferingBegan);
        m_now += lengthMs;
        emitStatus(kBufferingEnded);
    }

    QTEST(int(statuses().count(Status(2, 0))), "serious");
}

void tst_LargeClassLineManager::interruptedPreparation_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::addColumn<QStringList>("played");
    QTest::addColumn<QStringList>("lines");

    // The newest configuration is prepared and played.
    QTest::newRow("new-configuration")
            << "configuration" << QStringList{"rtmp://dns-x/live/s1"}
            << QStringList{"rtmp://dns-x/live/s1", "rtmp://dns-y/live/s1"};
    // The later request decides what plays; the first gives up.
    QTest::newRow("other-stream") << "stream" << QStringList{"rtmp://dns-a/live/s2"}
                                  << QStringList{"rtmp://dns-a/live/s2", "rtmp://dns-b/live/s2"};
    QTest::newRow("reset") << "reset" << QStringList() << QStringList{QString(), QString()};
    // Without a player the lines are prepared, and nothing plays.
    QTest::newRow("player-gone") << "player" << QStringList()
                                 << QStringList{"rtmp://dns-a/live/s1", "rtmp://dns-b/live/s1"};
    QTest::newRow("manager-gone") << "manager" << QStringList() << QStringList();
}

void tst_LargeClassLineManager::interruptedPreparation()
{
    QFETCH(QString, interruption);
    HttpServer &dns = m_bed.backup();
    dns.route("/", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body
                = QByteArray(request.headers.value("ws_url")).replace("rtmp://src-", "rtmp://dns-");
        response.delayMs = 100;
        return response;
    });
    // While the first address is being resolved, once.
    bool interrupted = false;
    QObject scope;
    connect(
            &dns,
            &HttpServer::requestReceived,
            &scope,
            [&] {
                if (std::exchange(interrupted, true))
                    return;
                if (interruption == "configuration")
                    m_lines->parseBackupLines(configWith({{"rtmp://src-x/live/{sid}", 1, 9},
                                                          {"rtmp://src-y/live/{sid}", 1, 8}}));
                else if (interruption == "stream")
                    m_lines->playStream("s2");
                else if (interruption == "reset")
                    m_lines->reset();
                else if (interruption == "player")
                    m_player.reset();
                else if (interruption == "manager")
                    m_lines.reset();
            },
            Qt::QueuedConnection);
    m_lines->parseBackupLines(
            configWith({{"rtmp://src-a/live/{sid}", 1, 9}, {"rtmp://src-b/live/{sid}", 1, 8}}));
    m_lines->attachPlayer(m_player.get());

    m_lines->playStream("s1");

    QVERIFY(interrupted);
    if (m_player)
        QTEST(m_player->streams, "played");
    if (!m_lines)
        return;
    QStringList lines;
    for (const auto &line : m_lines->backupLines.lineList)
        lines << line->playUrl;
    QTEST(lines, "lines");
}

QTEST_MAIN(tst_LargeClassLineManager)
#include "tst_largeclasslinemanager.moc"
