#include "httpserver.h"
#include "logcapture.h"
#include "testenvironment.h"
#include "trustedtls.h"
#include "utils/download/bigfiledownloader.h"

#include <QtTest>

// Streamed downloads on the worker thread, from the fixture servers on
// 127.0.0.1 (plain, and TLS with a certificate the test trusts).
class tst_BigFileDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void download_data();
    void download();
    void refusedAtStart_data();
    void refusedAtStart();
    void startTwiceRequestsOnce();
    void oldFileSurvivesFailedDownload();
    void largeBodyStreamsToDisk();
    void destroyMidTransfer();
    void threadOutlivingTheWaitIsLeftToEnd();

private:
    QString expand(QString url) const;

    QString m_dir;
    HttpServer m_http;
    HttpServer m_https;
};

namespace {

const QByteArray body = "the whole file";

HttpServer::Response slowEndlessBody()
{
    HttpServer::Response response;
    response.body = QByteArray(64 * 1024, 's');
    response.repeat = 1000000;
    response.chunkDelayMs = 20;
    return response;
}

// Resident memory of this process in bytes.
qint64 residentBytes()
{
    QFile status("/proc/self/statm");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toLongLong() * 4096;
}

} // namespace

void tst_BigFileDownloader::initTestCase()
{
    QVERIFY(TrustedTls::listen(m_https));
    QVERIFY(m_http.listen());

    for (HttpServer *server : {&m_http, &m_https})
        server->route("/file", 200, body, "application/octet-stream");
    m_http.redirect("/first", "/second");
    m_http.redirect("/second", "/file");
    m_http.redirect("/loop", "/loop");
    m_http.route("/slow", [](const HttpServer::Request &) { return slowEndlessBody(); });
    m_https.redirect("/downgrade", m_http.url("/file").toString());
}

void tst_BigFileDownloader::init()
{
    m_dir = TestEnvironment::freshDir("downloads");
    m_http.clearRequests();
    m_https.clearRequests();
}

QString tst_BigFileDownloader::expand(QString url) const
{
    return url.replace("{http}", m_http.url().toString())
            .replace("{https}", m_https.url().toString());
}

void tst_BigFileDownloader::download_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("localName");
    QTest::addColumn<int>("error"); // 0: downloaded
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("countedPath"); // on the plain server
    QTest::addColumn<int>("requests");

    QTest::newRow("plain") << "{http}/file"
                           << "f.bin" << 0 << ""
                           << "/file" << 1;
    QTest::newRow("two redirects") << "{http}/first"
                                   << "f.bin" << 0 << ""
                                   << "/file" << 1;
    QTest::newRow("https in capitals") << "HTTPS://127.0.0.1:{port}/file"
                                       << "f.bin" << 0 << ""
                                       << "/file" << 0;
    QTest::newRow("not found") << "{http}/nothing"
                               << "f.bin" << 1 << "Not Found"
                               << "/nothing" << 1;
    QTest::newRow("redirect loop") << "{http}/loop"
                                   << "f.bin" << 1 << "too many redirects"
                                   << "/loop" << 11;
    QTest::newRow("https to http") << "{https}/downgrade"
                                   << "f.bin" << 1 << "less secure"
                                   << "/file" << 0;
    QTest::newRow("missing folder") << "{http}/file"
                                    << "none/f.bin" << 2 << "failed to open local file"
                                    << "/file" << 0;
}

void tst_BigFileDownloader::download()
{
    QFETCH(QString, url);
    QFETCH(QString, localName);
    QFETCH(int, error);
    QFETCH(QString, errorText);
    QFETCH(QString, countedPath);
    QFETCH(int, requests);

    const QString target = m_dir + '/' + localName;
    BigFileDownloader downloader(expand(url).replace("{port}", QString::number(m_https.port())),
                                 target);
    QSignalSpy downloaded(&downloader, &BigFileDownloader::signal_downloaded);
    QSignalSpy failed(&downloader, &BigFileDownloader::signal_downloadError);
    downloader.start();
    QTRY_COMPARE(downloaded.size() + failed.size(), 1);
    if (error == 0) {
        QCOMPARE(downloaded.first().first().toString(), target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    } else {
        QCOMPARE(failed.first().at(0).toInt(), error);
        QVERIFY2(failed.first().at(1).toString().contains(errorText),
                 qPrintable(failed.first().at(1).toString()));
        QVERIFY(!QFileInfo::exists(target));
    }
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), error == 0 ? QStringList{"f.bin"} : QStringList());
    QCOMPARE(m_http.requests(countedPath).size(), requests);
}

void tst_BigFileDownloader::refusedAtStart_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("localPath");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("errorText");

    QTest::newRow("ftp") << "ftp://x"
                         << "f.bin" << 3 << "ftp://x";
    QTest::newRow("no scheme") << "127.0.0.1/file"
                               << "f.bin" << 3 << "127.0.0.1/file";
    QTest::newRow("empty path") << "http://127.0.0.1/file"
                                << "" << 2 << "";
}

void tst_BigFileDownloader::refusedAtStart()
{
    QFETCH(QString, url);
    QFETCH(QString, localPath);
    QFETCH(int, error);
    QFETCH(QString, errorText);

    BigFileDownloader downloader(url, localPath);
    QSignalSpy failed(&downloader, &BigFileDownloader::signal_downloadError);
    downloader.start();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first(), QVariantList({error, errorText}));
    QVERIFY(downloader.findChildren<QThread *>().isEmpty());
}

void tst_BigFileDownloader::startTwiceRequestsOnce()
{
    BigFileDownloader downloader(m_http.url("/file").toString(), m_dir + "/f.bin");
    QSignalSpy downloaded(&downloader, &BigFileDownloader::signal_downloaded);
    downloader.start();
    downloader.start();
    QVERIFY(downloaded.wait());
    BigFileDownloader marker(m_http.url("/file").toString(), m_dir + "/marker.bin");
    QSignalSpy markerDone(&marker, &BigFileDownloader::signal_downloaded);
    marker.start();
    QVERIFY(markerDone.wait());
    // The marker's request came after any second one would have.
    QCOMPARE(m_http.requests("/file").size(), 2);
    QCOMPARE(downloaded.size(), 1);
}

void tst_BigFileDownloader::oldFileSurvivesFailedDownload()
{
    const QString target = TestEnvironment::writeFile(m_dir + "/f.bin", "old content");
    {
        BigFileDownloader failing(m_http.url("/nothing").toString(), target);
        QSignalSpy failed(&failing, &BigFileDownloader::signal_downloadError);
        failing.start();
        QVERIFY(failed.wait());
    }
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old content"));
    file.close();

    BigFileDownloader replacing(m_http.url("/file").toString(), target);
    QSignalSpy downloaded(&replacing, &BigFileDownloader::signal_downloaded);
    replacing.start();
    QVERIFY(downloaded.wait());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), body);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList{"f.bin"});
}

void tst_BigFileDownloader::largeBodyStreamsToDisk()
{
    const qint64 copyBytes = 256 * 1024;
    const qint64 copies = 800; // 200 MiB
    m_http.route("/large", [=](const HttpServer::Request &) {
        HttpServer::Response response;
        response.body = QByteArray(copyBytes, 'L');
        response.repeat = copies;
        response.chunkDelayMs = 1;
        return response;
    });
    const QString target = m_dir + "/large.bin";
    BigFileDownloader downloader(m_http.url("/large").toString(), target);
    QSignalSpy downloaded(&downloader, &BigFileDownloader::signal_downloaded);

    // The caller's thread stays free: its timer keeps ticking throughout.
    const qint64 baseline = residentBytes();
    qint64 peak = baseline;
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
        longestGapMs = qMax(longestGapMs, sinceTick.restart());
        peak = qMax(peak, residentBytes());
    });
    ticker.start(10);
    sinceTick.start();
    downloader.start();
    QVERIFY(downloaded.wait(120000));
    ticker.stop();

    const qint64 growth = peak - baseline;
    qInfo("200 MiB download: resident memory grew by %lld KiB at most; longest timer gap %lld ms",
          growth / 1024,
          longestGapMs);
    QCOMPARE(QFileInfo(target).size(), copyBytes * copies);
#ifndef __SANITIZE_ADDRESS__
    // AddressSanitizer keeps freed memory aside (its quarantine), so resident
    // memory tells nothing about the download's own buffers there.
    QVERIFY2(growth < 32 * 1024 * 1024, qPrintable(QString::number(growth)));
#endif
    QVERIFY2(longestGapMs < 1000, qPrintable(QString::number(longestGapMs)));
    QFile::remove(target);
}

void tst_BigFileDownloader::destroyMidTransfer()
{
    const QString target = m_dir + "/slow.bin";
    auto downloader = std::make_unique<BigFileDownloader>(m_http.url("/slow").toString(), target);
    QSignalSpy downloaded(downloader.get(), &BigFileDownloader::signal_downloaded);
    QSignalSpy failed(downloader.get(), &BigFileDownloader::signal_downloadError);
    LogCapture log;
    downloader->start();
    QTRY_COMPARE(m_http.requests("/slow").size(), 1);

    QElapsedTimer destroying;
    destroying.start();
    downloader.reset();
    QVERIFY(destroying.elapsed() < 2500);
    QVERIFY(log.contains("BigFileDownloader:: download thread stopped"));
    QVERIFY(log.contains("BigFileDownloadThreadRunner::release"));
    QCoreApplication::processEvents();
    QCOMPARE(downloaded.size() + failed.size(), 0);
    QCOMPARE(QDir(m_dir).entryList(QDir::Files), QStringList());
}

void tst_BigFileDownloader::threadOutlivingTheWaitIsLeftToEnd()
{
    // Given no time to stop, the thread is not destroyed while it runs: it
    // deletes itself once it has ended.
    BigFileDownloader::setStopWaitMs(0);
    auto downloader = std::make_unique<BigFileDownloader>(m_http.url("/slow").toString(),
                                                          m_dir + "/slow.bin");
    downloader->start();
    QTRY_COMPARE(m_http.requests("/slow").size(), 1);
    const QPointer<QThread> thread = downloader->findChild<QThread *>();
    QVERIFY(thread);
    downloader.reset();
    BigFileDownloader::setStopWaitMs(2000);
    QTRY_VERIFY(thread.isNull());
    QTRY_COMPARE(QDir(m_dir).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(tst_BigFileDownloader)
#include "tst_bigfiledownloader.moc"
