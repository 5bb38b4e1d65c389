#include "adapter/defaultbusinessservice.h"
#include "aimanager.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "model/classentry.h"
#include "model/usermanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <tuple>

// The interaction client against an interaction service on the loopback; the
// media position and state are handed in by the test.
class tst_AiManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void strToTimes_data();
    void strToTimes();
    void serviceAddress_data();
    void serviceAddress();
    void initReadsMoments();
    void startWindow_data();
    void startWindow();
    void startRequest();
    void leavingMoment_data();
    void leavingMoment();
    void resultFetchSendsRewards();
    void nextMomentClosesPrevious();
    void stopEndsInteraction();

private:
    struct Reward
    {
        QString roomId;
        QString token;
        QList<QString> targets;
        int points;
        bool all;
        bool operator==(const Reward &other) const
        {
            return std::tie(roomId, token, targets, points, all)
                   == std::tie(other.roomId, other.token, other.targets, other.points, other.all);
        }
    };

    // Records the rewards the interaction client asks for.
    class RewardRecorder : public DefaultBusinessService
    {
    public:
        bool sendClassReward(const QString &roomId,
                             const QString &token,
                             const QList<QString> &targets,
                             const int &points,
                             bool all) override
        {
            rewards.append({roomId, token, targets, points, all});
            return true;
        }
        QList<Reward> rewards;
    };

    // A manager holding one moment from 10 s to 12 s, already started.
    std::unique_ptr<aiManager> startedManager();
    QTimer *resultTimer(aiManager &manager) const { return manager.findChild<QTimer *>(); }
    int count(const QString &kind) const
    {
        return m_server.requests("/api/interaction/" + kind).size();
    }
    QJsonObject body(const HttpServer::Request &request) const
    {
        return QJsonDocument::fromJson(request.body).object();
    }

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    RewardRecorder *m_business = nullptr;
    int m_nextInteractionId = 0;
};

namespace {

const char kAddIns[] = R"({
    "c1": {"radioTimes": ["00:00:10:000", "00:00:12:000"], "words": [{"word": "苹果"}, {"word": "x"}]},
    "c2": {"radioTimes": ["00:00:20:000", "00:00:20:000"], "words": [{"word": "same"}]},
    "c3": {"radioTimes": ["00:00:31:000", "00:00:30:000"], "words": [{"word": "reversed"}]},
    "c4": {"radioTimes": ["00:00:40:000", "late"], "words": [{"word": "bad end"}]},
    "c5": {"radioTimes": ["00:00:50:000", "00:00:52:000"]},
    "c6": {"radioTimes": "00:01:00:000", "words": [{"word": "no array"}]},
    "c7": {"radioTimes": ["soon", "00:01:12:000"], "words": [{"word": "bad begin"}]},
    "c8": {"radioTimes": ["00:01:20:000", "00:01:21:500"], "words": [{"word": "last"}]}
})";
const char kComponents[]
        = R"([{"cid":"c8"},{"cid":"c2"},{"cid":"c1"},{"cid":"c3"},{"cid":"c4"},{"cid":"c5"},)"
          R"({"cid":"c6"},{"cid":"c7"},{"cid":"missing"}])";

// One moment, from 10 s to 12 s.
const char kOneAddIn[]
        = R"({"m": {"radioTimes": ["00:00:10:000", "00:00:12:000"], "words": [{"word": "sun"}]}})";
const char kOneComponent[] = R"([{"cid": "m"}])";

} // namespace

void tst_AiManager::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.route("/api/interaction/start", [this](const HttpServer::Request &) {
        const QJsonObject data{{"interaction_id", ++m_nextInteractionId}};
        return HttpServer::Response{200, QJsonDocument(QJsonObject{{"data", data}}).toJson(), {}};
    });
    m_server.route("/api/interaction/stop", 200, R"({"status":1})");
    m_server.route(
            "/api/interaction/process",
            200,
            R"({"data":{"info":[{"student_id":11,"point":3},{"student_id":12,"point":5}]}})");
    m_server.route("/addins.json", 200, kAddIns);
    m_server.route("/components.json", 200, kComponents);
}

void tst_AiManager::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_business = new RewardRecorder;
    m_business->setParent(m_context.get());
    m_context->businessService = m_business;
    m_context->setParameter("aiTestServerUrl", m_server.url().toString());
    m_context->currentUser = UserManager::soleInstance->addSelf(
            R"({"id":"t1","type":"teacher","name":"T","token":"tok-9"})");
    m_context->currentClass = new ClassEntry(R"({"id":"lesson-5","roomid":"room-8"})");
    m_nextInteractionId = 6;
    m_server.clearRequests();
}

void tst_AiManager::cleanup()
{
    m_context.reset();
    ClientContext::clientContext = nullptr;
    UserManager::soleInstance->reset();
}

std::unique_ptr<aiManager> tst_AiManager::startedManager()
{
    auto manager = std::make_unique<aiManager>();
    manager->parseJson(kOneAddIn, kOneComponent);
    manager->start();
    return manager;
}

void tst_AiManager::strToTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("minutes and seconds") << "00:01:02:003" << 62003;
    QTest::newRow("hours") << "02:00:00:010" << 7200010;
    QTest::newRow("not a time") << "bad" << -3661001;
    QTest::newRow("empty") << "" << -3661001;
    QTest::newRow("no milliseconds") << "00:01:02" << -3661001;
    QTest::newRow("hour out of range") << "24:00:00:000" << -3661001;
}

void tst_AiManager::strToTimes()
{
    QFETCH(QString, text);
    QFETCH(int, milliseconds);
    QCOMPARE(aiManager::strToTimes(text), milliseconds);
}

void tst_AiManager::serviceAddress_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("online") << "online"
                            << "start"
                            << "https://prod.test/api/interaction/start";
    QTest::newRow("test") << "test"
                          << "process"
                          << "https://qa.test/api/interaction/process";
    QTest::newRow("unset") << ""
                           << "stop"
                           << "https://qa.test/api/interaction/stop";
    QTest::newRow("other kind") << "online"
                                << "record"
                                << "";
}

void tst_AiManager::serviceAddress()
{
    QFETCH(QString, environment);
    QFETCH(QString, kind);
    QFETCH(QString, expected);

    m_context->setParameter("evniornment", environment);
    m_context->setParameter("aiServerUrl", "https://prod.test/");
    m_context->setParameter("aiTestServerUrl", "https://qa.test");
    QCOMPARE(aiManager().getAIServerUrl(kind), expected);
}

void tst_AiManager::initReadsMoments()
{
    aiManager manager;
    manager.init(m_server.url("/addins.json").toString(),
                 m_server.url("/components.json").toString());

    // Equal or reversed times, an unreadable end, no words, no array and an
    // unknown component are skipped; an unreadable begin is kept.
    QStringList cids;
    for (const _AIRecord &record : manager.records())
        cids.append(record.cid);
    QCOMPARE(cids, QStringList({"c8", "c1", "c7"}));
    const _AIRecord &first = manager.records().at(1);
    QCOMPARE(first.begin, 10000);
    QCOMPARE(first.end, 12000);
    QCOMPARE(first.duration, 2000);
    QCOMPARE(first.word, QStringLiteral("苹果"));
    QCOMPARE(manager.records().at(2).begin, -3661001);

    manager.start();
    for (qint64 position : {0, 59000, 71000, 81000})
        manager.slot_timechange(position);
    QCOMPARE(count("start"), 1); // only the last moment, at 80 s
}

void tst_AiManager::startWindow_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("starts");

    QTest::newRow("1001 ms before") << qint64(8999) << false;
    QTest::newRow("1000 ms before") << qint64(9000) << true;
    QTest::newRow("at begin") << qint64(10000) << true;
    QTest::newRow("1000 ms after") << qint64(11000) << true;
    QTest::newRow("1001 ms after") << qint64(11001) << false;
}

void tst_AiManager::startWindow()
{
    QFETCH(qint64, position);
    QFETCH(bool, starts);

    auto manager = startedManager();
    QSignalSpy started(manager.get(), &aiManager::signal_aiStart);
    manager->slot_timechange(position);
    QCOMPARE(count("start"), starts ? 1 : 0);
    QCOMPARE(started.count(), starts ? 1 : 0);
}

void tst_AiManager::startRequest()
{
    aiManager manager;
    manager.parseJson(kOneAddIn, kOneComponent);
    QSignalSpy started(&manager, &aiManager::signal_aiStart);
    manager.slot_timechange(10000);
    QCOMPARE(count("start"), 0); // not started yet

    manager.start();
    manager.slot_timechange(10000);
    manager.slot_timechange(10500); // running: no second start
    QCOMPARE(count("start"), 1);
    const HttpServer::Request request = m_server.requests("/api/interaction/start").at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.headers.value("authorization"), QByteArray("tok-9"));
    QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(body(request),
             QJsonObject({{"type", 1},
                          {"lesson_id", "lesson-5"},
                          {"course_id", "room-8"},
                          {"is_Ai", 1}}));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0), QVariantList({"7", "sun", 2000, 10000}));
}

void tst_AiManager::leavingMoment_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("stops");
    QTest::addColumn<bool>("fetches");

    QTest::newRow("1000 ms after end") << "13000" << false << false;
    QTest::newRow("1001 ms after end") << "13001" << true << true;
    QTest::newRow("1001 ms before begin") << "8999" << true << true;
    QTest::newRow("pause") << "pause" << true << true;
    QTest::newRow("stop media") << "stop media" << true << false;
    QTest::newRow("play") << "play" << false << false;
}

void tst_AiManager::leavingMoment()
{
    QFETCH(QString, event);
    QFETCH(bool, stops);
    QFETCH(bool, fetches);

    auto manager = startedManager();
    manager->slot_timechange(10000);
    QSignalSpy stopped(manager.get(), &aiManager::signal_aiStop);

    if (event == "pause")
        manager->slot_playStateChanged(QMediaPlayer::PausedState, QMediaPlayer::PlayingState);
    else if (event == "stop media")
        manager->slot_playStateChanged(QMediaPlayer::StoppedState, QMediaPlayer::PlayingState);
    else if (event == "play")
        manager->slot_playStateChanged(QMediaPlayer::PlayingState, QMediaPlayer::PausedState);
    else
        manager->slot_timechange(event.toLongLong());

    QCOMPARE(count("stop"), stops ? 1 : 0);
    QCOMPARE(stopped.count(), stops ? 1 : 0);
    if (stops) {
        QCOMPARE(body(m_server.requests("/api/interaction/stop").at(0)),
                 QJsonObject({{"interaction_id", 7}}));
        QCOMPARE(stopped.at(0), QVariantList({"7", "sun", 2000}));
    }
    QCOMPARE(resultTimer(*manager)->isActive(), fetches);
    if (fetches)
        QCOMPARE(resultTimer(*manager)->interval(), 3000);
    QCOMPARE(count("process"), 0);
}

void tst_AiManager::resultFetchSendsRewards()
{
    auto manager = startedManager();
    manager->setResultDelayMs(1);
    QSignalSpy results(manager.get(), &aiManager::signal_aiGetReslut);
    manager->slot_timechange(10000);
    manager->slot_playStateChanged(QMediaPlayer::PausedState, QMediaPlayer::PlayingState);

    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(count("process"), 1);
    QCOMPARE(body(m_server.requests("/api/interaction/process").at(0)),
             QJsonObject({{"type", 1}, {"interaction_id", 7}}));
    QCOMPARE(QJsonDocument::fromJson(results.at(0).at(0).toString().toUtf8()).object(),
             QJsonObject({{"type", 1}, {"interaction_id", 7}, {"start", 0}}));
    QCOMPARE(m_business->rewards,
             QList<Reward>({{"lesson-5", "tok-9", {"11"}, 3, false},
                            {"lesson-5", "tok-9", {"12"}, 5, false}}));
    QVERIFY(!resultTimer(*manager)->isActive()); // once per start
}

void tst_AiManager::nextMomentClosesPrevious()
{
    aiManager manager;
    manager.parseJson(
            R"({"a": {"radioTimes": ["00:00:05:000", "00:00:06:000"], "words": [{"word": "one"}]},)"
            R"( "b": {"radioTimes": ["00:00:05:500", "00:00:07:000"], "words": [{"word": "two"}]}})",
            R"([{"cid": "a"}, {"cid": "b"}])");
    manager.start();
    QSignalSpy started(&manager, &aiManager::signal_aiStart);
    QSignalSpy stopped(&manager, &aiManager::signal_aiStop);

    manager.slot_timechange(5200);
    QStringList paths;
    for (const HttpServer::Request &request : m_server.requests())
        paths.append(request.path.section('/', -1));
    QCOMPARE(paths, QStringList({"start", "stop", "start"}));
    QCOMPARE(body(m_server.requests("/api/interaction/stop").at(0)),
             QJsonObject({{"interaction_id", 7}}));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0), QVariantList({"7", "one", 1000}));
    QCOMPARE(started.at(1), QVariantList({"8", "two", 1500, 5500}));

    manager.stop(); // the second one is the one left open
    QCOMPARE(body(m_server.requests("/api/interaction/stop").at(1)),
             QJsonObject({{"interaction_id", 8}}));
}

void tst_AiManager::stopEndsInteraction()
{
    auto manager = startedManager();
    manager->slot_timechange(10000);
    manager->stop();
    QCOMPARE(count("stop"), 1);
    QVERIFY(!resultTimer(*manager)->isActive());

    // Stopped: positions and states are ignored.
    manager->slot_timechange(20000);
    manager->slot_timechange(10000);
    manager->slot_playStateChanged(QMediaPlayer::PausedState, QMediaPlayer::PlayingState);
    QCOMPARE(count("start"), 1);
    QCOMPARE(count("stop"), 1);
}

QTEST_GUILESS_MAIN(tst_AiManager)
#include "tst_aimanager.moc"
