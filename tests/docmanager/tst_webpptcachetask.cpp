#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "docmanager/pptcachemanager/webpptcachetask.h"
#include "httpserver.h"
#include "testenvironment.h"
#include "utils/utility.h"
#include "ziparchives.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// What the task leaves of its "done" record.
enum Record { NoRecord, RecordWithoutPage, RecordOfPage };

const QString kIndex = QStringLiteral("index.html");

QByteArray goodPackage()
{
    return ZipArchives::make({ZipArchives::file(QStringLiteral("index.html"), "<html>"),
                              ZipArchives::file(QStringLiteral("png/1.png"), "png")});
}

HttpServer::Response zipAnswer(const QByteArray &body)
{
    HttpServer::Response response;
    response.body = body;
    response.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/zip"));
    return response;
}

QJsonObject readDone(const QString &folder)
{
    return QJsonDocument::fromJson(TestEnvironment::readFile(folder + QStringLiteral("/done")))
            .object();
}

} // namespace

/*
 * One courseware cached by its task from a web server on 127.0.0.1: the
 * manifest or the given package, the digest, the unpacking and the "done"
 * record, with the failures of each step; the progress figures; stopping.
 */
class tst_WebPPTCacheTask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void cachesCourseware_data();
    void cachesCourseware();
    void progressStaysInItsBand();
    void stalledTransferFails();
    void stoppingEndsTheThread();
    void percentOfTransfer_data();
    void percentOfTransfer();
    void totalPercent_data();
    void totalPercent();
    void indexPageIsShortestMatch_data();
    void indexPageIsShortestMatch();

private:
    // The task's result once it has ended.
    int runTask(WebPPTCacheTask &task);
    std::unique_ptr<WebPPTCacheTask> makeTask(const QString &packagePath);
    QString remoteDir() const { return m_http->url(QStringLiteral("/course/a")).toString(); }

    std::unique_ptr<HttpServer> m_http;
    QString m_cacheRoot;
    QString m_cacheFolder;
};

void tst_WebPPTCacheTask::init()
{
    m_http = std::make_unique<HttpServer>();
    QVERIFY(m_http->listen());
    m_cacheRoot = TestEnvironment::freshDir(QStringLiteral("webppt"));
    m_cacheFolder = m_cacheRoot + QStringLiteral("/entry");
}

void tst_WebPPTCacheTask::cleanup()
{
    WebPPTCacheTaskBackend::setTransferTimeoutMs(30000);
    m_http.reset();
}

std::unique_ptr<WebPPTCacheTask> tst_WebPPTCacheTask::makeTask(const QString &packagePath)
{
    const QString packageUrl
            = packagePath.isEmpty() ? QString() : m_http->url(packagePath).toString();
    return std::make_unique<WebPPTCacheTask>(
            7, remoteDir(), packageUrl, kIndex, QStringLiteral("Lesson one"), m_cacheFolder);
}

int tst_WebPPTCacheTask::runTask(WebPPTCacheTask &task)
{
    QSignalSpy done(WebPPTCacheManager::Instance(), &WebPPTCacheManager::signal_cachedone);
    task.doTask();
    if (!done.wait(20000))
        return -1;
    return done.constFirst().at(1).toInt();
}

void tst_WebPPTCacheTask::cachesCourseware_data()
{
    QTest::addColumn<QString>("givenPackage"); // path of the URL the task is given
    QTest::addColumn<int>("manifestStatus");   // 0: no manifest at all (404)
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QString>("packageRoute");
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("indexFolder"); // below the cache folder

    const QByteArray package = goodPackage();
    const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex().toUpper());
    const QString defaultName = "/course/a/" + computeMD5(QStringLiteral("course/a")) + ".zip";
    const QByteArray manifest
            = QJsonDocument(
                      QJsonObject{{"package", "p.zip"}, {"package_md5", digest}, {"other", 1}})
                      .toJson();

    QTest::newRow("given-package-skips-manifest")
            << "/files/given.zip" << 0 << QByteArray() << "/files/given.zip" << package << 0
            << QStringList{"/files/given.zip"} << int(RecordOfPage) << "";
    QTest::newRow("manifest-names-package-and-digest")
            << "" << 200 << manifest << "/course/a/p.zip" << package << 0
            << QStringList{"/course/a/manifest", "/course/a/p.zip"} << int(RecordOfPage) << "";
    QTest::newRow("digest-mismatch")
            << "" << 200 << QByteArray(manifest).replace(digest.toLatin1(), QByteArray(32, '0'))
            << "/course/a/p.zip" << package << int(eCacheMD5CheckError)
            << QStringList{"/course/a/manifest", "/course/a/p.zip"} << int(NoRecord) << "";
    QTest::newRow("manifest-not-json")
            << "" << 200 << QByteArray("<html>no</html>") << "/course/a/p.zip" << package
            << int(eCacheManifestError) << QStringList{"/course/a/manifest"} << int(NoRecord) << "";
    QTest::newRow("manifest-missing-falls-back-to-default-name")
            << "" << 0 << QByteArray() << defaultName << package << 0
            << QStringList{"/course/a/manifest", defaultName} << int(RecordOfPage) << "";
    QTest::newRow("manifest-without-package")
            << "" << 200 << QByteArray("{\"other\":1}") << "/course/a/p.zip" << package
            << int(eCacheDownloadError) << QStringList{"/course/a/manifest", "/course/a/"}
            << int(NoRecord) << "";
    QTest::newRow("package-missing")
            << "/files/gone.zip" << 0 << QByteArray() << "/files/given.zip" << package
            << int(eCacheDownloadError) << QStringList{"/files/gone.zip"} << int(NoRecord) << "";
    QTest::newRow("package-moved")
            << "/files/moved.zip" << 0 << QByteArray() << "/files/given.zip" << package << 0
            << QStringList{"/files/moved.zip", "/files/given.zip"} << int(RecordOfPage) << "";
    QTest::newRow("package-in-its-own-folder")
            << "/files/given.zip" << 0 << QByteArray() << "/files/given.zip"
            << ZipArchives::make({ZipArchives::file("course/index.html", "<html>"),
                                  ZipArchives::file("course/png/1.png", "png")})
            << 0 << QStringList{"/files/given.zip"} << int(RecordOfPage) << "/course";
    // Refused as a whole: the index page is then nowhere.
    QTest::newRow("package-escaping-its-folder")
            << "/files/given.zip" << 0 << QByteArray() << "/files/given.zip"
            << ZipArchives::make({ZipArchives::file("index.html", "<html>"),
                                  ZipArchives::file("../../escaped.html", "x")})
            << int(eCachePathError) << QStringList{"/files/given.zip"} << int(RecordWithoutPage)
            << "";
    QTest::newRow("package-empty")
            << "/files/given.zip" << 0 << QByteArray() << "/files/given.zip"
            << ZipArchives::make({}) << int(eCachePathError) << QStringList{"/files/given.zip"}
            << int(RecordWithoutPage) << "";
    QTest::newRow("package-not-a-zip")
            << "/files/given.zip" << 0 << QByteArray() << "/files/given.zip"
            << QByteArray("<html>error page</html>") << int(eCachePathError)
            << QStringList{"/files/given.zip"} << int(RecordWithoutPage) << "";
}

void tst_WebPPTCacheTask::cachesCourseware()
{
    QFETCH(QString, givenPackage);
    QFETCH(int, manifestStatus);
    QFETCH(QByteArray, manifest);
    QFETCH(QString, packageRoute);
    QFETCH(QByteArray, package);
    QFETCH(int, result);
    QFETCH(QStringList, requested);
    QFETCH(int, record);
    QFETCH(QString, indexFolder);
    if (manifestStatus)
        m_http->route("/course/a/manifest", manifestStatus, manifest, "application/json");
    m_http->redirect("/files/moved.zip", "/files/given.zip");
    m_http->route(packageRoute,
                  [package](const HttpServer::Request &) { return zipAnswer(package); });
    const std::unique_ptr<WebPPTCacheTask> task = makeTask(givenPackage);

    QCOMPARE(runTask(*task), result);

    // The network layer sends a request again, once, when the server closed
    // the connection it was reusing just then: that repeat is one request.
    QStringList paths;
    for (const HttpServer::Request &request : m_http->requests()) {
        if (paths.isEmpty() || paths.last() != request.path)
            paths << request.path;
    }
    QVERIFY2(paths == requested, qPrintable(QStringLiteral("requested: ") + paths.join(", ")));
    QVERIFY(!QFile::exists(m_cacheFolder + "/all.zip") || result == eCacheDownloadError
            || result == eCacheMD5CheckError);
    // Nothing lands beside the courseware's folder.
    const QStringList besides
            = QDir(m_cacheRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY(besides.isEmpty() || besides == QStringList{"entry"});
    QVERIFY(!QFile::exists(TestEnvironment::root() + "/escaped.html"));
    QCOMPARE(QFile::exists(m_cacheFolder + "/done"), record != NoRecord);
    const QJsonObject done = readDone(m_cacheFolder);
    if (record != RecordOfPage) {
        // A failed unpacking still leaves its record, naming no page.
        QVERIFY(done.value("dirpath").toString().isEmpty());
        return;
    }
    const QString docFolder = m_cacheFolder + indexFolder;
    QCOMPARE(task->localIndexPagePath(), docFolder + "/index.html");
    QCOMPARE(TestEnvironment::readFile(task->localIndexPagePath()), QByteArray("<html>"));
    QCOMPARE(done.keys(),
             QStringList({"dirpath", "docname", "indexfilename", "remoteurl", "time"}));
    QCOMPARE(done.value("dirpath").toString(), docFolder);
    QCOMPARE(done.value("docname").toString(), QStringLiteral("Lesson one"));
    QCOMPARE(done.value("indexfilename").toString(), kIndex);
    QCOMPARE(done.value("remoteurl").toString(), remoteDir() + "/index.html");
    const qint64 written = done.value("time").toString().toLongLong();
    QVERIFY(qAbs(written - QDateTime::currentSecsSinceEpoch()) < 60);
}

void tst_WebPPTCacheTask::progressStaysInItsBand()
{
    // A body of known length that comes in many pieces.
    m_http->route("/files/slow.zip", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = QByteArray(16 * 1024, 'z');
        response.repeat = 64;
        response.chunkDelayMs = 2;
        return response;
    });
    QSignalSpy progress(WebPPTCacheManager::Instance(), &WebPPTCacheManager::signal_cacheprogress);
    const std::unique_ptr<WebPPTCacheTask> task = makeTask("/files/slow.zip");

    QCOMPARE(runTask(*task), int(eCachePathError));

    QList<int> percents;
    for (const QList<QVariant> &report : qAsConst(progress)) {
        QCOMPARE(report.at(0).toInt(), 7);
        percents << report.at(1).toInt();
    }
    // At least one report of the package between the start and the end.
    QVERIFY2(percents.size() >= 3, qPrintable(QString::number(percents.size())));
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);
    for (int i = 1; i + 1 < percents.size(); ++i) {
        QVERIFY2(percents.at(i) >= 10 && percents.at(i) <= 95, qPrintable(QString::number(i)));
        QVERIFY(percents.at(i) >= percents.at(i - 1));
    }
}

void tst_WebPPTCacheTask::stalledTransferFails()
{
    WebPPTCacheTaskBackend::setTransferTimeoutMs(300);
    m_http->routeDeferred("/files/stalled.zip",
                          [](const HttpServer::Request &, const HttpServer::Responder &) {});
    const std::unique_ptr<WebPPTCacheTask> task = makeTask("/files/stalled.zip");

    QCOMPARE(runTask(*task), int(eCacheDownloadError));
}

void tst_WebPPTCacheTask::stoppingEndsTheThread()
{
    m_http->routeDeferred("/files/stalled.zip",
                          [](const HttpServer::Request &, const HttpServer::Responder &) {});
    QSignalSpy done(WebPPTCacheManager::Instance(), &WebPPTCacheManager::signal_cachedone);
    const std::unique_ptr<WebPPTCacheTask> task = makeTask("/files/stalled.zip");
    task->doTask();
    QTRY_COMPARE(m_http->requests().size(), 1);
    QCOMPARE(task->findChildren<QThread *>().size(), 1);

    task->stopTask();

    QTRY_VERIFY(task->findChildren<QThread *>().isEmpty());
    QCOMPARE(done.size(), 0);
}

void tst_WebPPTCacheTask::percentOfTransfer_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("no-total") << qint64(10) << qint64(0) << 0;
    QTest::newRow("total-one") << qint64(1) << qint64(1) << 0;
    QTest::newRow("total-unknown") << qint64(500) << qint64(-1) << 0;
    QTest::newRow("half") << qint64(50) << qint64(100) << 50;
    QTest::newRow("truncated") << qint64(2) << qint64(3) << 66;
    QTest::newRow("more-than-announced") << qint64(300) << qint64(100) << 100;
}

void tst_WebPPTCacheTask::percentOfTransfer()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(int, percent);
    QCOMPARE(WebPPTCacheTaskBackend::caculatePercent(received, total), percent);
}

void tst_WebPPTCacheTask::totalPercent_data()
{
    QTest::addColumn<int>("manifest");
    QTest::addColumn<int>("package");
    QTest::addColumn<int>("unzip");
    QTest::addColumn<int>("percent");
    QTest::newRow("start") << 0 << 0 << 0 << 0;
    QTest::newRow("manifest-half") << 50 << 0 << 0 << 5;
    QTest::newRow("manifest-done") << 100 << 0 << 0 << 10;
    QTest::newRow("package-half") << 100 << 50 << 0 << 52;
    QTest::newRow("package-done") << 100 << 100 << 0 << 95;
    QTest::newRow("all-done") << 100 << 100 << 100 << 100;
    QTest::newRow("clamped") << 1000 << 1000 << 0 << 100;
}

void tst_WebPPTCacheTask::totalPercent()
{
    QFETCH(int, manifest);
    QFETCH(int, package);
    QFETCH(int, unzip);
    QFETCH(int, percent);
    QCOMPARE(WebPPTCacheTask::caculateTotalPercent(manifest, package, unzip), percent);
}

void tst_WebPPTCacheTask::indexPageIsShortestMatch_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("index");
    const QString tooLong = "/c/" + QString(65000, 'd') + "/index.html";
    QTest::newRow("name-ending-wins-when-shorter")
            << QStringList{"/c/a/index.html", "/c/a/b/index.html", "/c/xindex.html"}
            << "/c/xindex.html";
    QTest::newRow("shallowest") << QStringList{"/c/a/b/index.html", "/c/a/index.html"}
                                << "/c/a/index.html";
    QTest::newRow("first-of-equal")
            << QStringList{"/c/b/index.html", "/c/a/index.html"} << "/c/b/index.html";
    QTest::newRow("case-sensitive") << QStringList{"/c/INDEX.HTML"} << "";
    QTest::newRow("too-long-ignored")
            << QStringList{tooLong, "/c/d/e/f/index.html"} << "/c/d/e/f/index.html";
    QTest::newRow("none") << QStringList{"/c/main.html"} << "";
}

void tst_WebPPTCacheTask::indexPageIsShortestMatch()
{
    QFETCH(QStringList, files);
    QFETCH(QString, index);
    QCOMPARE(WebPPTCacheTaskBackend::getDocIndexPageWhenExtract(files, kIndex), index);
}

QTEST_GUILESS_MAIN(tst_WebPPTCacheTask)
#include "tst_webpptcachetask.moc"
