#include "httpserver.h"
#include "logcapture.h"
#include "testenvironment.h"
#include "utils/download/downloadmanager.h"

#include <QtTest>

// Pictures downloaded to named paths from the fixture server on 127.0.0.1.
class tst_DownloadManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void download_data();
    void download();
    void sameUrlToTwoPaths();
    void failureKeepsExistingFile();
    void fallbackName_data();
    void fallbackName();
    void downloadWithoutNamedPath();
    void destroyedWhileDownloading();

private:
    QString m_dir;
    HttpServer m_http;
    HttpServer m_https;
};

namespace {
const QByteArray picture = "\xff\xd8 picture bytes \xff\xd9";
}

void tst_DownloadManager::initTestCase()
{
    QCoreApplication::setApplicationName("classdesk");
    QVERIFY(m_http.listen());
    QVERIFY(m_https.listenTls(
            HttpServer::makeSelfSignedIdentity(TestEnvironment::freshDir("tls"))));
    for (HttpServer *server : {&m_http, &m_https})
        server->route("/pic.jpg", 200, picture, "image/jpeg");
    m_http.route("/missing.jpg", 404, "no such picture", "text/plain");
    m_http.redirect("/moved.jpg", "/pic.jpg");
    m_http.route("/late.jpg", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = picture;
        response.delayMs = 300;
        return response;
    });
}

void tst_DownloadManager::init()
{
    m_dir = TestEnvironment::freshDir("downloads");
}

void tst_DownloadManager::download_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("localPath"); // below the test's folder
    QTest::addColumn<bool>("success");

    QTest::newRow("picture") << false << "/pic.jpg"
                             << "pic.jpg" << true;
    QTest::newRow("redirected") << false << "/moved.jpg"
                                << "pic.jpg" << true;
    QTest::newRow("not found") << false << "/missing.jpg"
                               << "pic.jpg" << false;
    QTest::newRow("missing folder") << false << "/pic.jpg"
                                    << "nofolder/pic.jpg" << false;
    QTest::newRow("self-signed certificate") << true << "/pic.jpg"
                                             << "pic.jpg" << false;
}

void tst_DownloadManager::download()
{
    QFETCH(bool, tls);
    QFETCH(QString, path);
    QFETCH(QString, localPath);
    QFETCH(bool, success);

    LogCapture log;
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    const QString target = m_dir + '/' + localPath;
    manager.downloadfile((tls ? m_https : m_http).url(path).toString(), target);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first(), QVariantList({"pic.jpg", success}));
    QCOMPARE(log.contains("DownloadManager::handleSslErrors: "), tls);
    QCOMPARE(QFileInfo::exists(target), success);
    if (success) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), picture);
    }
}

void tst_DownloadManager::sameUrlToTwoPaths()
{
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    const QString url = m_http.url("/pic.jpg").toString();
    manager.downloadfile(url, m_dir + "/first.jpg");
    manager.downloadfile(url, m_dir + "/second.jpg");
    QCOMPARE(manager.getLocalpath(QUrl(url)), m_dir + "/second.jpg");
    QTRY_COMPARE(finished.size(), 2);
    QSet<QString> names;
    for (const QVariantList &signal : qAsConst(finished)) {
        names.insert(signal.at(0).toString());
        QVERIFY(signal.at(1).toBool());
    }
    QCOMPARE(names, QSet<QString>({"first.jpg", "second.jpg"}));
    for (const QString &name : names)
        QCOMPARE(QFileInfo(m_dir + '/' + name).size(), picture.size());
    QVERIFY(manager.getLocalpath(QUrl(url)).isEmpty());
}

void tst_DownloadManager::failureKeepsExistingFile()
{
    // A failed transfer writes nothing; a full disk is a failure, not a
    // success with a short file.
    const QString existing = TestEnvironment::writeFile(m_dir + "/pic.jpg", "old picture");
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    manager.downloadfile(m_http.url("/missing.jpg").toString(), existing);
    manager.downloadfile(m_http.url("/pic.jpg").toString(), "/dev/full");
    QTRY_COMPARE(finished.size(), 2);
    QSet<QString> failed;
    for (const QVariantList &signal : qAsConst(finished)) {
        QVERIFY(!signal.at(1).toBool());
        failed.insert(signal.at(0).toString());
    }
    QCOMPARE(failed, QSet<QString>({"pic.jpg", "full"}));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old picture"));
}

void tst_DownloadManager::fallbackName_data()
{
    QTest::addColumn<QString>("urlPath");
    QTest::addColumn<QString>("name");

    QTest::newRow("file") << "/a/b/pic.jpg"
                          << "pic.jpg";
    QTest::newRow("folder") << "/a/b/"
                            << "download";
    QTest::newRow("empty") << ""
                           << "download";
    QTest::newRow("dot") << "/a/."
                         << "download";
    QTest::newRow("dot dot") << "/a/.."
                             << "download";
    QTest::newRow("decoded slash") << "/a/..%2F../etc/passwd"
                                   << "passwd";
}

void tst_DownloadManager::fallbackName()
{
    QFETCH(QString, urlPath);
    QFETCH(QString, name);

    QDir(DownloadManager::downloadFolder()).removeRecursively();
    DownloadManager manager;
    const QString path = manager.saveFileName(QUrl(urlPath).path(QUrl::FullyDecoded));
    QCOMPARE(path, DownloadManager::downloadFolder() + '/' + name);
}

void tst_DownloadManager::downloadWithoutNamedPath()
{
    QDir(DownloadManager::downloadFolder()).removeRecursively();
    DownloadManager manager;
    QSignalSpy finished(&manager, &DownloadManager::finished);
    for (int i = 0; i < 3; ++i) {
        manager.doDownload(m_http.url("/pic.jpg"));
        QVERIFY(finished.wait());
    }
    QCOMPARE(finished.at(0), QVariantList({"pic.jpg", true}));
    QCOMPARE(finished.at(1), QVariantList({"pic.jpg.0", true}));
    QCOMPARE(finished.at(2), QVariantList({"pic.jpg.1", true}));
    QCOMPARE(QFileInfo(DownloadManager::downloadFolder() + "/pic.jpg.1").size(), picture.size());
}

void tst_DownloadManager::destroyedWhileDownloading()
{
    // Transfers end with the manager: nothing is written, nothing reported.
    auto manager = std::make_unique<DownloadManager>();
    QSignalSpy finished(manager.get(), &DownloadManager::finished);
    manager->downloadfile(m_http.url("/late.jpg").toString(), m_dir + "/late.jpg");
    QTRY_COMPARE(m_http.requests("/late.jpg").size(), 1);
    manager.reset();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(tst_DownloadManager)
#include "tst_downloadmanager.moc"
