#include "businessreplies.h"
#include "clientcontext.h"
#include "controller/LessonCoursewareDownloader.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "testenvironment.h"
#include "utils/download/bigfiledownloader.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QtTest>

namespace {

const QString kListPath = QStringLiteral("/file/get/clilistlessondoc");
const QString kToken = QStringLiteral("courseware-token");

// A body that takes far longer than any test, until the client lets go.
HttpServer::Response endlessBody()
{
    HttpServer::Response response;
    response.body = QByteArray(1024, 'e');
    response.repeat = 1000000;
    response.chunkDelayMs = 20;
    response.headers = {{"Content-Type", "application/octet-stream"}};
    return response;
}

} // namespace

// The prefetch of a lesson's media files against a business server and a file
// host on the loopback, into the real media folder of the test's home.
class tst_LessonCoursewareDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fetchesMediaFilesOneAfterAnother_data();
    void fetchesMediaFilesOneAfterAnother();
    void completeFileIsNotFetchedAgain();
    void secondStartSendsNoSecondListRequest();
    void failedFileIsLoggedAndSkipped();
    void stopWithoutClearEndsAfterTheCurrentFile();
    void stopWithClearDropsTheDownloadAtOnce();
    void fileLockedByAnotherDownloadIsLeftAlone();

private:
    LessonCoursewareDownloader *downloader() { return LessonCoursewareDownloader::instance(); }
    HttpServer &server() { return m_loopback.server(); }
    // The list the business server answers with.
    void listFiles(const QStringList &names);
    QString url(const QString &name);
    // The file's body: its name, many times over.
    static QByteArray content(const QString &name);
    void serve(const QString &name);
    QString writingPath(const QString &name);
    QString completePath(const QString &name);
    QStringList fileRequests();
    bool waitIdle();

    LoopbackContext m_loopback;
    QString m_mediaFolder;
    QStringList m_startedAfterPrevious;
};

void tst_LessonCoursewareDownloader::initTestCase()
{
    // The data folder's parent, as a user's home has it.
    QVERIFY(QDir().mkpath(TestEnvironment::root() + "/home/.local/share"));
    QVERIFY(m_loopback.listen());
    ClientContext *context = m_loopback.reset();
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"t1","type":"teacher","token":"%1"})").arg(kToken));
    QVERIFY(context->currentUser);
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"L7"})"));
    context->currentClass->setParent(context);
    // The one instance hears the business client of this context.
    QVERIFY(downloader());
    BigFileDownloader::setStopWaitMs(10000);
}

void tst_LessonCoursewareDownloader::init()
{
    QVERIFY(StandardPath::getAppDataSubDir(QStringLiteral("media"), m_mediaFolder));
    QVERIFY(QDir(m_mediaFolder).removeRecursively());
    QVERIFY(QDir().mkpath(m_mediaFolder));
    server().clearRequests();
}

void tst_LessonCoursewareDownloader::cleanup()
{
    downloader()->stop(true);
}

void tst_LessonCoursewareDownloader::listFiles(const QStringList &names)
{
    QJsonArray documents;
    for (const QString &name : names)
        documents.append(QJsonObject{{"attach_convert_url", url(name)}});
    const QByteArray body = QJsonDocument(QJsonObject{{"status", 1}, {"data", documents}})
                                    .toJson(QJsonDocument::Compact);
    server().route(kListPath, 200, body);
}

QString tst_LessonCoursewareDownloader::url(const QString &name)
{
    return server().url(QStringLiteral("/media/") + name).toString();
}

QByteArray tst_LessonCoursewareDownloader::content(const QString &name)
{
    return name.toUtf8().repeated(5000);
}

void tst_LessonCoursewareDownloader::serve(const QString &name)
{
    server().route(
            QStringLiteral("/media/") + name, 200, content(name), "application/octet-stream");
}

QString tst_LessonCoursewareDownloader::writingPath(const QString &name)
{
    return QStringLiteral("%1/%2.%3")
            .arg(m_mediaFolder, computeMD5(url(name)), QFileInfo(name).suffix());
}

QString tst_LessonCoursewareDownloader::completePath(const QString &name)
{
    return QStringLiteral("%1/s_%2.%3")
            .arg(m_mediaFolder, computeMD5(url(name)), QFileInfo(name).suffix());
}

QStringList tst_LessonCoursewareDownloader::fileRequests()
{
    QStringList paths;
    for (const HttpServer::Request &request : server().requests()) {
        if (request.path.startsWith(QLatin1String("/media/")))
            paths << request.path.mid(7);
    }
    return paths;
}

bool tst_LessonCoursewareDownloader::waitIdle()
{
    // Until the run is over and its last file done.
    return QTest::qWaitFor(
            [this] {
                return !downloader()->isRunning() && downloader()->downloadingFile().isEmpty();
            },
            20000);
}

void tst_LessonCoursewareDownloader::fetchesMediaFilesOneAfterAnother_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("fetched");

    QTest::newRow("seven-videos")
            << QStringList{"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4", "6.mp4", "7.mp4"}
            << QStringList{"1.mp4", "2.mp4", "3.mp4", "4.mp4", "5.mp4"};
    QTest::newRow("media-by-suffix") << QStringList{"a.pdf", "b.MP3", "c.Mp4", "d.mp4.txt", "e.mp3"}
                                     << QStringList{"b.MP3", "c.Mp4", "e.mp3"};
    QTest::newRow("none") << QStringList{"a.pdf", "b.ppt"} << QStringList();
}

void tst_LessonCoursewareDownloader::fetchesMediaFilesOneAfterAnother()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, fetched);
    listFiles(listed);
    // Each file is asked for only once the one before it is complete.
    m_startedAfterPrevious.clear();
    for (const QString &name : qAsConst(listed)) {
        server().route(QStringLiteral("/media/") + name, [=](const HttpServer::Request &) {
            const int at = fetched.indexOf(name);
            if (at <= 0 || QFile::exists(completePath(fetched.at(at - 1))))
                m_startedAfterPrevious << name;
            return HttpServer::Response{200, content(name), {}, 0};
        });
    }

    downloader()->start();

    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), fetched);
    QCOMPARE(m_startedAfterPrevious, fetched);
    for (const QString &name : fetched) {
        QCOMPARE(TestEnvironment::readFile(completePath(name)), content(name));
        QVERIFY(!QFile::exists(writingPath(name)));
        QVERIFY(!QFile::exists(writingPath(name) + ".lock"));
    }
    QCOMPARE(QDir(m_mediaFolder).entryList(QDir::Files).size(), fetched.size());
    const QList<HttpServer::Request> lists = server().requests(kListPath);
    QCOMPARE(lists.size(), 1);
    const BusinessReplies::Fields fields = BusinessReplies::formFields(lists.first());
    QCOMPARE(fields.first(), qMakePair(QStringLiteral("lid"), QStringLiteral("L7")));
    QCOMPARE(lists.first().headers.value("authorization"), "Bearer " + kToken.toUtf8());
}

void tst_LessonCoursewareDownloader::completeFileIsNotFetchedAgain()
{
    listFiles({"kept.mp4", "new.mp4"});
    serve("kept.mp4");
    serve("new.mp4");
    TestEnvironment::writeFile(completePath("kept.mp4"), "already here");

    downloader()->start();

    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), QStringList{"new.mp4"});
    QCOMPARE(TestEnvironment::readFile(completePath("kept.mp4")), QByteArray("already here"));
    QCOMPARE(TestEnvironment::readFile(completePath("new.mp4")), content("new.mp4"));
}

void tst_LessonCoursewareDownloader::secondStartSendsNoSecondListRequest()
{
    listFiles({"only.mp3"});
    serve("only.mp3");

    downloader()->start();
    downloader()->start();
    QVERIFY(waitIdle());
    QCOMPARE(server().requests(kListPath).size(), 1);

    // The run is over: a new start asks again.
    downloader()->start();
    QTRY_COMPARE(server().requests(kListPath).size(), 2);
    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), QStringList{"only.mp3"});
}

void tst_LessonCoursewareDownloader::failedFileIsLoggedAndSkipped()
{
    listFiles({"missing.mp4", "there.mp4"});
    server().route("/media/missing.mp4", 404, "no", "text/plain");
    serve("there.mp4");
    LogCapture log;

    downloader()->start();

    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), (QStringList{"missing.mp4", "there.mp4"}));
    QVERIFY(log.contains("LessonCoursewareDownloader::onFileDownloadError: code = 1, msg = "));
    QVERIFY(!QFile::exists(completePath("missing.mp4")));
    QVERIFY(!QFile::exists(writingPath("missing.mp4")));
    QCOMPARE(TestEnvironment::readFile(completePath("there.mp4")), content("there.mp4"));
}

void tst_LessonCoursewareDownloader::stopWithoutClearEndsAfterTheCurrentFile()
{
    const QStringList names{"1.mp4", "2.mp4", "3.mp4", "4.mp4"};
    listFiles(names);
    for (const QString &name : names)
        serve(name);
    // The second file comes slowly: a second or so.
    server().route("/media/2.mp4", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = content("2.mp4").left(1000);
        response.repeat = 20;
        response.chunkDelayMs = 50;
        return response;
    });

    downloader()->start();
    QTRY_COMPARE(fileRequests().size(), 2);
    QCOMPARE(downloader()->downloadingFile(), url("2.mp4"));
    downloader()->stop(false);
    QCOMPARE(downloader()->downloadingFile(), url("2.mp4"));

    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), (QStringList{"1.mp4", "2.mp4"}));
    QCOMPARE(TestEnvironment::readFile(completePath("2.mp4")).size(), 20000);
    QVERIFY(!QFile::exists(completePath("3.mp4")));
}

void tst_LessonCoursewareDownloader::stopWithClearDropsTheDownloadAtOnce()
{
    listFiles({"long.mp4", "next.mp4"});
    server().route("/media/long.mp4", [](const HttpServer::Request &) { return endlessBody(); });
    serve("next.mp4");

    downloader()->start();
    QTRY_COMPARE(fileRequests().size(), 1);
    QVERIFY(downloader()->downloader());
    downloader()->stop(true);

    QVERIFY(!downloader()->downloader());
    QCOMPARE(downloader()->downloadingFile(), QString());
    QVERIFY(!QFile::exists(writingPath("long.mp4")));
    QVERIFY(!QFile::exists(writingPath("long.mp4") + ".lock"));
    QVERIFY(!QFile::exists(completePath("long.mp4")));
    // Idle: a new run starts from a new list.
    server().route("/media/long.mp4", 200, "short now", "application/octet-stream");
    server().clearRequests();
    downloader()->start();
    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), (QStringList{"long.mp4", "next.mp4"}));
    QCOMPARE(TestEnvironment::readFile(completePath("long.mp4")), QByteArray("short now"));
}

// A file another download holds is neither fetched nor named complete; once
// let go, a file left behind at the writing path is fetched afresh.
void tst_LessonCoursewareDownloader::fileLockedByAnotherDownloadIsLeftAlone()
{
    listFiles({"shared.mp4", "other.mp4"});
    serve("shared.mp4");
    serve("other.mp4");
    TestEnvironment::writeFile(writingPath("shared.mp4"), "half");
    auto otherDownload = std::make_unique<QLockFile>(writingPath("shared.mp4") + ".lock");
    QVERIFY(otherDownload->tryLock(0));

    downloader()->start();

    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), QStringList{"other.mp4"});
    QCOMPARE(TestEnvironment::readFile(writingPath("shared.mp4")), QByteArray("half"));
    QVERIFY(!QFile::exists(completePath("shared.mp4")));

    otherDownload.reset();
    server().clearRequests();
    downloader()->start();
    QVERIFY(waitIdle());
    QCOMPARE(fileRequests(), QStringList{"shared.mp4"});
    QCOMPARE(TestEnvironment::readFile(completePath("shared.mp4")), content("shared.mp4"));
    QVERIFY(!QFile::exists(writingPath("shared.mp4")));
}

QTEST_MAIN(tst_LessonCoursewareDownloader)
#include "tst_lessoncoursewaredownloader.moc"
