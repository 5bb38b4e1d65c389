#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "testenvironment.h"
#include "utils/utility.h"
#include "view/smallblackboard/smallblackboarddownloader.h"
#include "view/smallblackboard/smallblackboardfiledownloader.h"
#include "view/smallblackboard/smallblackboardmanager.h"
#include "ziparchives.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QString kListPath = QStringLiteral("/commweb/list");
const QString kToken = QStringLiteral("offline-token");
constexpr qint64 kDayMs = qint64(24) * 60 * 60 * 1000;

// Every signal of the downloader, in the order raised, as "name:args" texts;
// progress only by name, since how often it comes depends on the network.
class SignalTrail : public QObject
{
public:
    explicit SignalTrail(SmallBlackBoardDownloader *downloader)
    {
        using D = SmallBlackBoardDownloader;
        const auto plain = [this, downloader](void (D::*signal)(), const char *name) {
            connect(downloader, signal, this, [this, name] { m_steps << name; });
        };
        const auto named
                = [this, downloader](void (D::*signal)(const QString &), const char *name) {
                      connect(downloader, signal, this, [this, name](const QString &step) {
                          m_steps << QString(name) + ':' + step;
                      });
                  };
        const auto failed
                = [this, downloader](void (D::*signal)(const QString &, int, const QString &),
                                     const char *name) {
                      connect(downloader,
                              signal,
                              this,
                              [this, name](const QString &step, int code, const QString &text) {
                                  m_steps << QStringLiteral("%1:%2,%3,%4")
                                                     .arg(name, step, QString::number(code), text);
                              });
                  };
        plain(&D::signal_isNewest, "isNewest");
        plain(&D::signal_getFileListFail, "listFail");
        plain(&D::signal_downLoadBegin, "batchBegin");
        plain(&D::signal_downLoaded, "batchDone");
        named(&D::signal_fileDownLoadTimeOut, "timeout");
        named(&D::signal_fileDownLoadBegin, "begin");
        named(&D::signal_fileDownLoadSuc, "fetched");
        named(&D::signal_unZipfileBegin, "unpacking");
        named(&D::signal_unZipfileSuc, "unpacked");
        failed(&D::signal_fileDownLoadFail, "fail");
        failed(&D::signal_unZipfileFail, "unpackFail");
        connect(downloader,
                &D::signal_fileDownloadProgess,
                this,
                [this](const QString &step, const QString &speed, const QString &percent) {
                    m_progress << QStringList{step, speed, percent};
                });
    }

    QStringList steps() const { return m_steps; }
    QList<QStringList> progress() const { return m_progress; }
    // A batch is over once it reported its end.
    bool ended() const
    {
        for (const QString &step : m_steps) {
            if (step == "batchDone" || step == "isNewest" || step == "listFail"
                || step.startsWith("fail:") || step.startsWith("timeout:"))
                return true;
        }
        return false;
    }

private:
    QStringList m_steps;
    QList<QStringList> m_progress;
};

QByteArray zipOf(const QString &folder)
{
    return ZipArchives::make({ZipArchives::file(folder + "/index.html", "<p>" + folder.toUtf8()),
                              ZipArchives::file(folder + "/js/app.js", "var x = 1;")});
}

// One file fetched and unpacked, as a batch reports it.
QStringList fileSteps(const QString &step)
{
    return {"begin:" + step, "fetched:" + step, "unpacking:" + step, "unpacked:" + step};
}

HttpServer::Response answer(const QByteArray &body)
{
    HttpServer::Response response;
    response.body = body;
    response.headers = {{"Content-Type", "application/zip"}};
    return response;
}

} // namespace

// The offline copy of the common web bundle and of courseware packages,
// against a business server and a file host on the loopback, into a fresh
// folder per test.
class tst_SmallBlackBoardDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newerPartsAreFetchedUnpackedAndRecorded();
    void listedPartsAgainstTheRecord_data();
    void listedPartsAgainstTheRecord();
    void unusableListFails_data();
    void unusableListFails();
    void attemptsPerFile_data();
    void attemptsPerFile();
    void filesLeftFromEarlierRuns_data();
    void filesLeftFromEarlierRuns();
    void stallTimesOutAndStops();
    void coursewarePackage();
    void coursewareWithoutPackageNameIsRefused();
    void queuedCoursewareWaitsForTheCurrentFile();
    void coursewareQueuedWhileListingIsKept();
    void stopDropsTheListOnItsWay();
    void progressSpeedAndPercent_data();
    void progressSpeedAndPercent();
    void transformSpeed_data();
    void transformSpeed();
    void clearOldCourseware();
    void managerForwardsThePageRequests();

private:
    SmallBlackBoardDownloader *downloader() { return SmallBlackBoardDownloader::instance(); }
    HttpServer &server() { return m_loopback.server(); }
    QString url(const QString &path) { return server().url(path).toString(); }
    QJsonObject part(int type, const QString &version, const QString &path, qint64 zipSize);
    void listParts(const QJsonArray &parts);
    void serveZip(const QString &path, const QByteArray &zip);
    // The list's part 2: the zip of "common_web", served at /zip/common2.zip.
    QJsonObject servedPart2(const QString &version = "3");
    QString staticDir() const { return m_folder + "/localserver/static/"; }
    QString writingPath(const QString &fileUrl) const;
    QString completePath(const QString &fileUrl) const;
    QJsonObject record() const;
    void writeRecord(const QJsonObject &record);
    // Requests to that path wait until the test answers them.
    using HeldAnswer = std::shared_ptr<std::unique_ptr<HttpServer::Responder>>;
    HeldAnswer hold(const QString &path);
    // The same for the list, at a path of the test's own.
    HeldAnswer holdList();
    QStringList fileRequests();
    bool waitForEnd(const SignalTrail &trail);

    LoopbackContext m_loopback;
    QString m_folder;
};

void tst_SmallBlackBoardDownloader::initTestCase()
{
    QVERIFY(QDir().mkpath(TestEnvironment::root() + "/home/.local/share"));
    QVERIFY(m_loopback.listen());
    m_loopback.reset();
    // As in the program: the manager creates the downloader and gives it its
    // folder; each test then gives a fresh one.
    QVERIFY(smallblackBoardManager::instance());
    QVERIFY(QFileInfo(downloader()->getPath()).isDir());
    QVERIFY(downloader()->getPath().endsWith("/smallblackBoard"));
}

void tst_SmallBlackBoardDownloader::init()
{
    // Made with its parents.
    m_folder = TestEnvironment::freshDir("offline") + "/data/smallblackBoard";
    downloader()->setPath(m_folder);
    server().clearRequests();
}

void tst_SmallBlackBoardDownloader::cleanup()
{
    downloader()->stop(true);
    downloader()->setClock(nullptr);
    SmallBlackBoardDownloader::setTimeScale(1);
}

QJsonObject tst_SmallBlackBoardDownloader::part(int type,
                                                const QString &version,
                                                const QString &path,
                                                qint64 zipSize)
{
    return QJsonObject{{"type", type},
                       {"version", version},
                       {"url", url(path)},
                       {"modifyTime", 1700000000123.0 + type},
                       {"zipSize", double(zipSize)}};
}

void tst_SmallBlackBoardDownloader::listParts(const QJsonArray &parts)
{
    server().route(
            kListPath, 200, QJsonDocument(QJsonObject{{"code", 0}, {"data", parts}}).toJson());
    downloader()->setCommonData(server().url().toString(), kListPath, kToken);
}

void tst_SmallBlackBoardDownloader::serveZip(const QString &path, const QByteArray &zip)
{
    server().route(path, [zip](const HttpServer::Request &) { return answer(zip); });
}

QJsonObject tst_SmallBlackBoardDownloader::servedPart2(const QString &version)
{
    const QByteArray zip = zipOf("common_web");
    serveZip("/zip/common2.zip", zip);
    return part(2, version, "/zip/common2.zip", zip.size());
}

QString tst_SmallBlackBoardDownloader::writingPath(const QString &fileUrl) const
{
    return m_folder + '/' + computeMD5(fileUrl) + ".zip";
}

QString tst_SmallBlackBoardDownloader::completePath(const QString &fileUrl) const
{
    return m_folder + "/s_" + computeMD5(fileUrl) + ".zip";
}

QJsonObject tst_SmallBlackBoardDownloader::record() const
{
    return QJsonDocument::fromJson(TestEnvironment::readFile(m_folder + "/smallblackboard.json"))
            .object();
}

void tst_SmallBlackBoardDownloader::writeRecord(const QJsonObject &record)
{
    TestEnvironment::writeFile(m_folder + "/smallblackboard.json", QJsonDocument(record).toJson());
    downloader()->setPath(m_folder);
}

tst_SmallBlackBoardDownloader::HeldAnswer tst_SmallBlackBoardDownloader::hold(const QString &path)
{
    auto held = std::make_shared<std::unique_ptr<HttpServer::Responder>>();
    server().routeDeferred(
            path, [held](const HttpServer::Request &, const HttpServer::Responder &responder) {
                *held = std::make_unique<HttpServer::Responder>(responder);
            });
    return held;
}

tst_SmallBlackBoardDownloader::HeldAnswer tst_SmallBlackBoardDownloader::holdList()
{
    const QString path = QStringLiteral("/commweb/held/") + QTest::currentTestFunction();
    downloader()->setCommonData(server().url().toString(), path, kToken);
    return hold(path);
}

QStringList tst_SmallBlackBoardDownloader::fileRequests()
{
    QStringList paths;
    for (const HttpServer::Request &request : server().requests()) {
        if (!request.path.startsWith("/commweb/"))
            paths << request.path;
    }
    return paths;
}

bool tst_SmallBlackBoardDownloader::waitForEnd(const SignalTrail &trail)
{
    return QTest::qWaitFor([&trail] { return trail.ended(); }, 30000);
}

void tst_SmallBlackBoardDownloader::newerPartsAreFetchedUnpackedAndRecorded()
{
    QVERIFY(QDir().mkpath(staticDir() + "common_web"));
    writeRecord({{"CoursewarePath", m_folder}, {"4", QJsonObject{{"version", "5"}}}});
    const QJsonObject part2 = servedPart2();
    listParts({QJsonObject{{"type", 1}, {"version", "9"}, {"url", url("/zip/one.zip")}},
               part2,
               part(4, "5", "/zip/common4.zip", 10),
               QJsonObject{{"type", 7}, {"version", "1"}, {"url", url("/zip/seven.zip")}},
               QJsonObject{{"type", "3"}, {"version", "1"}, {"url", url("/zip/three.zip")}}});
    SignalTrail trail(downloader());
    LogCapture log;

    downloader()->start();

    QVERIFY(waitForEnd(trail));
    QCOMPARE(trail.steps(),
             QStringList{"batchBegin"} + fileSteps("package2") + QStringList{"batchDone"});
    QCOMPARE(fileRequests(), QStringList{"/zip/common2.zip"});
    const QList<HttpServer::Request> lists = server().requests(kListPath);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first().headers.value("authorization"), kToken.toUtf8());
    QVERIFY(log.contains("un defin type"));

    QCOMPARE(TestEnvironment::readFile(staticDir() + "common_web/index.html"), "<p>common_web");
    QCOMPARE(TestEnvironment::readFile(staticDir() + "common_web/js/app.js"), "var x = 1;");
    // The archive goes once unpacked.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{"smallblackboard.json"});
    QCOMPARE(record().value("2").toObject(),
             (QJsonObject{{"version", "3"},
                          {"url", url("/zip/common2.zip")},
                          {"size", QString::number(part2.value("zipSize").toInt())},
                          {"updatetime", "1700000000125"},
                          {"name", ""}}));
    QCOMPARE(record().value("CoursewarePath").toString(), m_folder);
}

void tst_SmallBlackBoardDownloader::listedPartsAgainstTheRecord_data()
{
    QTest::addColumn<bool>("commonWebThere");
    QTest::addColumn<QString>("listedVersion");
    QTest::addColumn<QStringList>("trail");

    const QStringList fetched
            = QStringList{"batchBegin"} + fileSteps("package2") + QStringList{"batchDone"};
    QTest::newRow("same version") << true << "7" << QStringList{"isNewest"};
    QTest::newRow("older version") << true << "6" << QStringList{"isNewest"};
    QTest::newRow("newer version") << true << "8" << fetched;
    // Whatever the record says, a bundle that is not on disk is fetched.
    QTest::newRow("common_web gone") << false << "7" << fetched;
}

void tst_SmallBlackBoardDownloader::listedPartsAgainstTheRecord()
{
    QFETCH(bool, commonWebThere);
    QFETCH(QString, listedVersion);
    QFETCH(QStringList, trail);

    if (commonWebThere)
        QVERIFY(QDir().mkpath(staticDir() + "common_web"));
    writeRecord({{"2", QJsonObject{{"version", "7"}}}});
    listParts({servedPart2(listedVersion)});
    SignalTrail signalTrail(downloader());

    downloader()->start();

    QVERIFY(waitForEnd(signalTrail));
    QCOMPARE(signalTrail.steps(), trail);
    QCOMPARE(fileRequests().size(), trail.size() > 1 ? 1 : 0);
    QCOMPARE(record().value("2").toObject().value("version").toString(),
             trail.size() > 1 ? listedVersion : QString("7"));
}

void tst_SmallBlackBoardDownloader::unusableListFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("not json") << 200 << QByteArray("<html>");
    QTest::newRow("no data array") << 200 << QByteArray(R"({"data":{"type":2}})");
    QTest::newRow("empty") << 200 << QByteArray();
    QTest::newRow("server error") << 500 << QByteArray(R"({"data":[]})");
}

void tst_SmallBlackBoardDownloader::unusableListFails()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    server().route(kListPath, status, body);
    downloader()->setCommonData(server().url().toString(), kListPath, kToken);
    SignalTrail trail(downloader());

    downloader()->start();
    QVERIFY(waitForEnd(trail));
    QCOMPARE(trail.steps(), QStringList{"listFail"});

    // Not running any more: the next start asks again.
    downloader()->start();
    QTRY_COMPARE(server().requests(kListPath).size(), 2);
    QTRY_COMPARE(trail.steps().size(), 2);
}

void tst_SmallBlackBoardDownloader::attemptsPerFile_data()
{
    QTest::addColumn<QString>("answers"); // per attempt of part 2: ok, broken, 404, short, notzip
    QTest::addColumn<QStringList>("trail");

    const QStringList begins{"batchBegin", "begin:package2", "begin:package2", "begin:package2"};
    const QStringList ok = fileSteps("package2").mid(1);
    const QStringList part3 = fileSteps("package3");

    QTest::newRow("broken twice, then whole")
            << "broken,broken,ok" << begins + ok + part3 + QStringList{"batchDone"};
    QTest::newRow("not found thrice")
            << "404,404,404" << begins + part3 + QStringList{"fail:package2,0,"};
    // A body shorter than the list said is no whole file.
    QTest::newRow("short thrice") << "short,short,short"
                                  << begins + part3 + QStringList{"fail:package2,0,"};
    QTest::newRow("redirected") << "redirect"
                                << QStringList{"batchBegin", "begin:package2"} + ok + part3
                                           + QStringList{"batchDone"};
    QTest::newRow("no archive") << "notzip"
                                << QStringList{"batchBegin"} + fileSteps("package2").mid(0, 3)
                                           + QStringList{"unpackFail:package2,0,error"} + part3
                                           + QStringList{"batchDone"};
}

void tst_SmallBlackBoardDownloader::attemptsPerFile()
{
    QFETCH(QString, answers);
    QFETCH(QStringList, trail);

    const QByteArray zip = zipOf("common_web");
    const QByteArray notZip = QByteArray("not an archive").leftJustified(zip.size(), '.');
    const QStringList plan = answers.split(',');
    auto attempt = std::make_shared<int>(0);
    server().route("/zip/common2.zip", [=](const HttpServer::Request &) {
        const QString kind = plan.value((*attempt)++, "ok");
        HttpServer::Response response = answer(kind == "notzip" ? notZip : zip);
        if (kind == "broken")
            response.breakAfterBytes = zip.size() / 2;
        else if (kind == "404")
            response.status = 404;
        else if (kind == "short")
            response.body = zip.left(zip.size() - 10);
        else if (kind == "redirect")
            return HttpServer::Response{302, "moved", {{"Location", "../zip/moved.zip"}}, 0};
        return response;
    });
    serveZip("/zip/moved.zip", zip);
    const QByteArray zip3 = zipOf("common_web3");
    serveZip("/zip/common3.zip", zip3);
    listParts({part(2, "1", "/zip/common2.zip", zip.size()),
               part(3, "1", "/zip/common3.zip", zip3.size())});
    SignalTrail signalTrail(downloader());

    downloader()->start();

    QVERIFY(waitForEnd(signalTrail));
    QCOMPARE(signalTrail.steps(), trail);
    const bool unpacked = trail.contains("unpacked:package2");
    QCOMPARE(QFileInfo::exists(staticDir() + "common_web/index.html"), unpacked);
    QCOMPARE(record().contains("2"), unpacked);
    QVERIFY(QFileInfo::exists(staticDir() + "common_web3/index.html"));
    // Nothing half-written is left to be taken for whole later: only an
    // archive that would not unpack stays, complete, for the next batch.
    QVERIFY(!QFileInfo::exists(writingPath(url("/zip/common2.zip"))));
    QCOMPARE(QFileInfo::exists(completePath(url("/zip/common2.zip"))), answers == "notzip");
}

void tst_SmallBlackBoardDownloader::filesLeftFromEarlierRuns_data()
{
    QTest::addColumn<bool>("complete"); // s_ file, else the writing path
    QTest::addColumn<int>("sizeChange");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<int>("requests");

    QTest::newRow("complete") << true << 0 << 3600 << 0;
    QTest::newRow("complete, other size") << true << 1 << 0 << 1;
    QTest::newRow("written just now") << false << 0 << 0 << 0;
    QTest::newRow("written just now, other size") << false << -1 << 0 << 1;
    QTest::newRow("written a minute ago") << false << 0 << 60 << 1;
}

void tst_SmallBlackBoardDownloader::filesLeftFromEarlierRuns()
{
    QFETCH(bool, complete);
    QFETCH(int, sizeChange);
    QFETCH(int, ageSeconds);
    QFETCH(int, requests);

    const QJsonObject part2 = servedPart2();
    listParts({part2});
    const QByteArray zip = zipOf("common_web");
    const QString fileUrl = part2.value("url").toString();
    const QString left = complete ? completePath(fileUrl) : writingPath(fileUrl);
    TestEnvironment::writeFile(left,
                               sizeChange >= 0 ? zip + QByteArray(sizeChange, 'x')
                                               : zip.left(zip.size() + sizeChange));
    QFile file(left);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    file.close();
    SignalTrail trail(downloader());

    downloader()->start();

    QVERIFY(waitForEnd(trail));
    QCOMPARE(trail.steps().last(), QString("batchDone"));
    QCOMPARE(fileRequests().size(), requests);
    QCOMPARE(TestEnvironment::readFile(staticDir() + "common_web/index.html"), "<p>common_web");
    QCOMPARE(QDir(m_folder).entryList(QDir::Files), QStringList{"smallblackboard.json"});
}

void tst_SmallBlackBoardDownloader::stallTimesOutAndStops()
{
    SmallBlackBoardDownloader::setTimeScale(0.01); // 300 ms without progress
    // The file host takes the request and never answers.
    server().routeDeferred("/zip/stall.zip",
                           [](const HttpServer::Request &, const HttpServer::Responder &) {});
    servedPart2();
    listParts({part(2, "1", "/zip/stall.zip", 1000), part(3, "1", "/zip/common2.zip", 10)});
    SignalTrail trail(downloader());

    downloader()->start();

    QVERIFY(waitForEnd(trail));
    QCOMPARE(trail.steps(), (QStringList{"batchBegin", "begin:package2", "timeout:package2"}));
    // The batch is over: the rest of it is dropped, and a new start asks
    // again.
    QVERIFY(!downloader()->downloader());
    QCOMPARE(downloader()->getStepName(0), QString("error"));
    QCOMPARE(fileRequests(), QStringList{"/zip/stall.zip"});
    // The list held: a batch let on to its files would send a request the
    // next test's server could still hear.
    const HeldAnswer list = holdList();
    downloader()->start();
    QTRY_VERIFY(*list);
}

void tst_SmallBlackBoardDownloader::coursewarePackage()
{
    const QByteArray zip = zipOf("b");
    serveZip("/pkg/b.zip", zip);
    const QString packageUrl = url("/pkg/b.zip?sign=1.5");
    SignalTrail trail(downloader());

    downloader()->addDownCourseware(
            "Lesson B", packageUrl, "42", "1700000000999", QString::number(zip.size()));
    QCOMPARE(downloader()->getStepName(0), QString("Lesson B"));
    QCOMPARE(downloader()->getStepName(1), QString("error"));
    QCOMPARE(downloader()->getStepName(-1), QString("error"));
    // Queued once, however often the page asks.
    downloader()->addDownCourseware("Lesson B", packageUrl, "42", "1700000000999", "1");
    QVERIFY(waitForEnd(trail));

    QCOMPARE(trail.steps(), fileSteps("Lesson B") + QStringList{"batchDone"});
    QCOMPARE(fileRequests(), QStringList{"/pkg/b.zip"});
    QCOMPARE(TestEnvironment::readFile(staticDir() + "b/index.html"), "<p>b");
    QCOMPARE(record().value("b").toObject(),
             (QJsonObject{{"version", "42"},
                          {"url", packageUrl},
                          {"size", QString::number(zip.size())},
                          {"updatetime", "1700000000999"},
                          {"name", "Lesson B"}}));
    QCOMPARE(downloader()->getCoursewareLastUpdateTime("b"), QString("1700000000999"));
    QCOMPARE(downloader()->getCoursewareLastUpdateTime("never"), QString("0"));
    // The content folder's setting is no courseware, and stays.
    QCOMPARE(downloader()->getCoursewareLastUpdateTime("CoursewarePath"), QString("0"));

    // Its folder deleted by hand: forgotten, in the file at the next save.
    QVERIFY(QDir(staticDir() + "b").removeRecursively());
    QCOMPARE(downloader()->getCoursewareLastUpdateTime("b"), QString("0"));
    downloader()->saveData();
    QVERIFY(!record().contains("b"));
    QCOMPARE(record().value("CoursewarePath").toString(), m_folder);
}

// A package without a name of its own would unpack straight into "static",
// which a later clean-up would delete whole.
void tst_SmallBlackBoardDownloader::coursewareWithoutPackageNameIsRefused()
{
    SignalTrail trail(downloader());
    downloader()->addDownCourseware("Nameless", url("/pkg/.zip"), "1", "1", "10");
    QCOMPARE(trail.steps(), QStringList{"fail:Nameless,0,"});
    QVERIFY(!downloader()->downloader());
    QCOMPARE(downloader()->getStepName(0), QString("error"));
}

void tst_SmallBlackBoardDownloader::queuedCoursewareWaitsForTheCurrentFile()
{
    const QByteArray first = zipOf("first");
    server().route("/pkg/first.zip", [first](const HttpServer::Request &) {
        HttpServer::Response response = answer(first);
        response.delayMs = 500;
        return response;
    });
    const QByteArray next = zipOf("next");
    serveZip("/pkg/next.zip", next);
    SignalTrail trail(downloader());

    downloader()->addDownCourseware(
            "First", url("/pkg/first.zip"), "1", "1", QString::number(first.size()));
    QTRY_COMPARE(fileRequests().size(), 1);
    downloader()->addDownCourseware(
            "Next", url("/pkg/next.zip"), "1", "1", QString::number(next.size()));
    QVERIFY(waitForEnd(trail));

    // The first goes on as it was, and the next follows it.
    QCOMPARE(fileRequests(), (QStringList{"/pkg/first.zip", "/pkg/next.zip"}));
    QCOMPARE(trail.steps(), fileSteps("First") + fileSteps("Next") + QStringList{"batchDone"});
}

void tst_SmallBlackBoardDownloader::coursewareQueuedWhileListingIsKept()
{
    const QJsonObject part2 = servedPart2();
    const HeldAnswer listAnswer = holdList();
    const HeldAnswer packageAnswer = hold("/pkg/held-b.zip");
    const QByteArray zip = zipOf("b");
    SignalTrail trail(downloader());

    downloader()->start();
    QTRY_VERIFY(*listAnswer);
    downloader()->addDownCourseware(
            "Lesson B", url("/pkg/held-b.zip"), "1", "1", QString::number(zip.size()));
    QTRY_VERIFY(*packageAnswer);
    // The list comes while the package is on its way.
    (*listAnswer)->send(answer(QJsonDocument(QJsonObject{{"data", QJsonArray{part2}}}).toJson()));
    QTRY_VERIFY(trail.steps().contains("batchBegin"));
    (*packageAnswer)->send(answer(zip));
    QVERIFY(waitForEnd(trail));

    QStringList expected = fileSteps("Lesson B") + fileSteps("package2") + QStringList{"batchDone"};
    expected.insert(1, "batchBegin");
    QCOMPARE(trail.steps(), expected);
    QCOMPARE(fileRequests(), (QStringList{"/pkg/held-b.zip", "/zip/common2.zip"}));
    QVERIFY(QFileInfo::exists(staticDir() + "b/index.html"));
    QVERIFY(QFileInfo::exists(staticDir() + "common_web/index.html"));
}

void tst_SmallBlackBoardDownloader::stopDropsTheListOnItsWay()
{
    const QJsonObject part2 = servedPart2();
    const HeldAnswer listAnswer = holdList();
    SignalTrail trail(downloader());
    LogCapture log;

    downloader()->start();
    QTRY_VERIFY(*listAnswer);
    // One list request at a time.
    downloader()->start();
    QVERIFY(log.contains("is running"));
    downloader()->stop(false);
    (*listAnswer)->send(answer(QJsonDocument(QJsonObject{{"data", QJsonArray{part2}}}).toJson()));
    QTRY_VERIFY(log.contains("stopped, list dropped"));

    QCOMPARE(trail.steps(), QStringList());
    QCOMPARE(fileRequests(), QStringList());
    QCOMPARE(server().requests().size(), 1);
    QVERIFY(!downloader()->downloader());
}

void tst_SmallBlackBoardDownloader::progressSpeedAndPercent_data()
{
    QTest::addColumn<QList<qint64>>("samples"); // time ms, bytes received, ...
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QStringList>("last"); // speed, percent; empty: no report

    QTest::newRow("kilobytes") << QList<qint64>{0, 0, 500, 10 * 1024} << qint64(100 * 1024)
                               << QStringList{"10.00KB/S", "10"};
    QTest::newRow("tens of kilobytes") << QList<qint64>{0, 0, 900, 512 * 1024}
                                       << qint64(1024 * 1024) << QStringList{"512KB/S", "50"};
    QTest::newRow("megabytes") << QList<qint64>{0, 0, 600, 2560 * 1024} << qint64(10 << 20)
                               << QStringList{"2.50MB/S", "25"};
    QTest::newRow("gigabytes") << QList<qint64>{0, 0, 999, qint64(3) << 30} << (qint64(4) << 30)
                               << QStringList{"3.00GB/S", "75"};
    // Only the last second counts.
    QTest::newRow("older sample dropped") << QList<qint64>{0, 0, 1500, 5000, 1800, 5000 + 20 * 1024}
                                          << qint64(1 << 20) << QStringList{"20KB/S", "2"};
    QTest::newRow("percent rounds down")
            << QList<qint64>{0, 999} << qint64(1000) << QStringList{"0.00KB/S", "99"};
    QTest::newRow("no total") << QList<qint64>{0, 10} << qint64(0) << QStringList();
    QTest::newRow("unknown total") << QList<qint64>{0, 10} << qint64(-1) << QStringList();
}

void tst_SmallBlackBoardDownloader::progressSpeedAndPercent()
{
    QFETCH(QList<qint64>, samples);
    QFETCH(qint64, total);
    QFETCH(QStringList, last);

    qint64 now = 1700000000000;
    const qint64 start = now;
    downloader()->setClock([&now] { return now; });
    SignalTrail trail(downloader());
    for (int i = 0; i + 1 < samples.size(); i += 2) {
        now = start + samples.at(i);
        downloader()->slot_downloadProgess("u", samples.at(i + 1), total);
    }
    if (last.isEmpty()) {
        QVERIFY(trail.progress().isEmpty());
        return;
    }
    QCOMPARE(trail.progress().size(), samples.size() / 2);
    QCOMPARE(trail.progress().last().mid(1), last);
}

void tst_SmallBlackBoardDownloader::transformSpeed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("above ten") << 12.0 << "12";
    QTest::newRow("above ten, rounded") << 10.6 << "11";
    QTest::newRow("ten") << 10.0 << "10.00";
    QTest::newRow("fraction") << 3.5 << "3.50";
    QTest::newRow("zero") << 0.0 << "0.00";
}

void tst_SmallBlackBoardDownloader::transformSpeed()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SmallBlackBoardDownloader::transformSpeed(value), text);
}

void tst_SmallBlackBoardDownloader::clearOldCourseware()
{
    constexpr qint64 now = 1760000000000;
    const qint64 keptMs = 30 * kDayMs;
    const auto entry = [](const QString &name, qint64 updatetime) {
        return QJsonObject{{"version", "1"},
                           {"url", "u"},
                           {"size", "1"},
                           {"updatetime", QString::number(updatetime)},
                           {"name", name}};
    };
    const QString outside = TestEnvironment::freshDir("outside");
    TestEnvironment::writeFile(outside + "/precious.txt", "keep");
    TestEnvironment::writeFile(m_folder + "/localserver/outside/precious.txt", "keep");
    for (const char *key : {"exact", "older", "fresh", "common_web"})
        TestEnvironment::writeFile(staticDir() + key + "/index.html", "x");
    QVERIFY(QFile::link(outside, staticDir() + "linked"));
    writeRecord({{"CoursewarePath", m_folder},
                 {"exact", entry("Exactly thirty days", now - keptMs)},
                 {"older", entry("One millisecond more", now - keptMs - 1)},
                 {"fresh", entry("Fresh", now)},
                 {"gone", entry("Folder gone", now)},
                 {"linked", entry("Link", now - keptMs - 1)},
                 {"../outside", entry("Outside", now - keptMs - 1)},
                 {"2", entry("", now - keptMs - 1)}});
    downloader()->setClock([] { return now; });

    downloader()->clearOldCourseware();

    QCOMPARE(record().keys(), (QStringList{"2", "CoursewarePath", "exact", "fresh"}));
    QVERIFY(QFileInfo::exists(staticDir() + "exact/index.html"));
    QVERIFY(!QFileInfo::exists(staticDir() + "older"));
    QVERIFY(QFileInfo::exists(staticDir() + "fresh/index.html"));
    QVERIFY(QFileInfo::exists(staticDir() + "common_web/index.html"));
    // A link in a courseware's place goes alone.
    QVERIFY(!QFileInfo(staticDir() + "linked").isSymLink());
    QCOMPARE(TestEnvironment::readFile(outside + "/precious.txt"), "keep");
    QCOMPARE(TestEnvironment::readFile(m_folder + "/localserver/outside/precious.txt"), "keep");
}

void tst_SmallBlackBoardDownloader::managerForwardsThePageRequests()
{
    smallblackBoardManager *manager = smallblackBoardManager::instance();
    listParts({servedPart2()});
    SignalTrail trail(downloader());
    LogCapture log;

    const QByteArray commonWeb = QJsonDocument(QJsonObject{{"host", server().url().toString()},
                                                           {"commwebUrl", kListPath},
                                                           {"token", kToken}})
                                         .toJson(QJsonDocument::Compact);
    manager->beginDownLoadCommonWeb(encodeUrl(QString::fromUtf8(commonWeb)));
    QVERIFY(waitForEnd(trail));
    QCOMPARE(trail.steps().last(), QString("batchDone"));
    QCOMPARE(server().requests(kListPath).first().headers.value("authorization"), kToken.toUtf8());
    QVERIFY(!log.contains(kToken));

    // Without a version or an update time, both are the moment of asking.
    const QByteArray zip = zipOf("c");
    serveZip("/pkg/c.zip", zip);
    const QByteArray courseware = QJsonDocument(QJsonObject{{"name", "Lesson C"},
                                                            {"coursewareUrl", url("/pkg/c.zip")},
                                                            {"size", zip.size()}})
                                          .toJson(QJsonDocument::Compact);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    manager->beginDownLoadCourseware(encodeUrl(QString::fromUtf8(courseware)));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QTRY_VERIFY(trail.steps().contains("unpacked:Lesson C"));
    const QJsonObject entry = record().value("c").toObject();
    QCOMPARE(entry.value("updatetime"), entry.value("version"));
    QVERIFY(entry.value("version").toString().toLongLong() >= before);
    QVERIFY(entry.value("version").toString().toLongLong() <= after);

    manager->getCoursewareLastUpdateTime("c");
    QVERIFY(log.contains(entry.value("updatetime").toString()));
    manager->stopDownload();
    QVERIFY(log.contains("SmallBlackBoardDownloader::stop: false"));
}

QTEST_MAIN(tst_SmallBlackBoardDownloader)
#include "tst_smallblackboarddownloader.moc"
