#include "httpserver.h"
#include "testenvironment.h"
#include "trustedtls.h"
#include "view/smallblackboard/smallblackboardfiledownloader.h"

#include <QtTest>

// One offline file from the fixture servers on 127.0.0.1: TLS with a
// certificate the test trusts, and plain HTTP, which this installation's
// profile does not allow.
class tst_SmallBlackBoardFileDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void download_data();
    void download();
    void failedChecksRunAgain();

private:
    QString m_dir;
    HttpServer m_https;
    HttpServer m_http;
};

namespace {

// Large enough to arrive in several pieces.
const QByteArray body = QByteArray("offline page bundle ").repeated(20000);

} // namespace

void tst_SmallBlackBoardFileDownloader::initTestCase()
{
    QVERIFY(TrustedTls::listen(m_https));
    QVERIFY(m_http.listen());

    for (HttpServer *server : {&m_https, &m_http})
        server->route("/pkg/file.zip", 200, body, "application/zip");
    m_https.redirect("/pkg/first.zip", "file.zip");
    m_https.redirect("/old/file.zip", "/pkg/first.zip");
    m_https.redirect("/downgrade.zip", m_http.url("/pkg/file.zip").toString());
}

void tst_SmallBlackBoardFileDownloader::init()
{
    m_dir = TestEnvironment::freshDir("downloads");
    m_https.clearRequests();
    m_http.clearRequests();
}

void tst_SmallBlackBoardFileDownloader::download_data()
{
    QTest::addColumn<QString>("path"); // on the TLS server, unless a whole URL
    QTest::addColumn<QString>("localName");
    QTest::addColumn<int>("error"); // 0: downloaded
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<int>("plainRequests");

    QTest::newRow("https") << "/pkg/file.zip"
                           << "f.zip" << 0 << "" << 0;
    // Each step resolved against the address before it.
    QTest::newRow("relative redirects") << "/old/file.zip"
                                        << "f.zip" << 0 << "" << 0;
    QTest::newRow("not found") << "/pkg/none.zip"
                               << "f.zip" << 1 << "Not Found" << 0;
    QTest::newRow("https down to http") << "/downgrade.zip"
                                        << "f.zip" << 1 << "less secure" << 0;
    // Plain http from this machine only.
    QTest::newRow("plain http from this machine") << "{http}/pkg/file.zip"
                                                  << "f.zip" << 0 << "" << 1;
    QTest::newRow("plain http by the name localhost") << "{localhost}/pkg/file.zip"
                                                      << "f.zip" << 0 << "" << 1;
    QTest::newRow("plain http from elsewhere") << "http://192.0.2.1/pkg/file.zip"
                                               << "f.zip" << 3 << "{url}" << 0;
    QTest::newRow("ftp") << "ftp://127.0.0.1/pkg/file.zip"
                         << "f.zip" << 3 << "{url}" << 0;
    QTest::newRow("empty path") << "/pkg/file.zip"
                                << "" << 2 << "" << 0;
    QTest::newRow("folder missing") << "/pkg/file.zip"
                                    << "none/f.zip" << 2 << "failed to open local file" << 0;
}

void tst_SmallBlackBoardFileDownloader::download()
{
    QFETCH(QString, path);
    QFETCH(QString, localName);
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(int, plainRequests);

    QString url = path.startsWith('/') ? m_https.url(path).toString() : path;
    url.replace("{http}", m_http.url().toString());
    url.replace("{localhost}", QStringLiteral("http://localhost:%1").arg(m_http.port()));
    const QString target = localName.isEmpty() ? QString() : m_dir + '/' + localName;
    SmallBlackBoardFileDownloader downloader(url, target);
    QCOMPARE(downloader.getUrl(), url);
    QSignalSpy downloaded(&downloader, &SmallBlackBoardFileDownloader::signal_downloaded);
    QSignalSpy failed(&downloader, &SmallBlackBoardFileDownloader::signal_downloadError);
    QSignalSpy progress(&downloader, &SmallBlackBoardFileDownloader::signal_downloadProgess);
    downloader.start();
    QTRY_COMPARE(downloaded.size() + failed.size(), 1);

    if (error == 0) {
        QCOMPARE(downloaded.first(), QVariantList({url, target}));
        QCOMPARE(TestEnvironment::readFile(target), body);
        // Progress of the file's own body only, under the address asked for.
        QVERIFY(!progress.isEmpty());
        for (const QVariantList &report : qAsConst(progress)) {
            QCOMPARE(report.at(0).toString(), url);
            QCOMPARE(report.at(2).toLongLong(), qint64(body.size()));
        }
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(body.size()));
    } else {
        QCOMPARE(failed.first().at(0).toString(), url);
        QCOMPARE(failed.first().at(1).toInt(), error);
        const QString text = failed.first().at(2).toString();
        QVERIFY2(errorText.isEmpty() ? text.isEmpty()
                                     : text.contains(QString(errorText).replace("{url}", url)),
                 qPrintable(text));
        QVERIFY(target.isEmpty() || !QFileInfo::exists(target));
    }
    QCOMPARE(m_http.requests().size(), plainRequests);
    // Nothing but a whole file is left in the folder.
    QCOMPARE(QDir(m_dir).entryList(QDir::Files),
             error == 0 ? QStringList{localName} : QStringList());
}

// A start its checks refused starts no worker thread, and the next start
// checks again; one that started does nothing more.
void tst_SmallBlackBoardFileDownloader::failedChecksRunAgain()
{
    SmallBlackBoardFileDownloader refused("HTTP://192.0.2.1/pkg/file.zip", m_dir + "/f.zip");
    QSignalSpy refusals(&refused, &SmallBlackBoardFileDownloader::signal_downloadError);
    refused.start();
    refused.start();
    QCOMPARE(refusals.size(), 2);
    QVERIFY(refused.findChildren<QThread *>().isEmpty());

    const QString url = m_https.url("/pkg/file.zip").toString().replace("https:", "HTTPS:");
    SmallBlackBoardFileDownloader started(url, m_dir + "/f.zip");
    QSignalSpy downloaded(&started, &SmallBlackBoardFileDownloader::signal_downloaded);
    started.start();
    started.start();
    QVERIFY(downloaded.wait());
    QCOMPARE(m_https.requests("/pkg/file.zip").size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(downloaded.size(), 1);
}

QTEST_GUILESS_MAIN(tst_SmallBlackBoardFileDownloader)
#include "tst_smallblackboardfiledownloader.moc"
