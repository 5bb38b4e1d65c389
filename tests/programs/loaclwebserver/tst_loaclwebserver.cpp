#include "rawhttpclient.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

const int kStartBoundMs = 60000;

// A port nothing listens on right now.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray get(const QByteArray &method, const QByteArray &target)
{
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

} // namespace

// The local courseware server, run as the client runs it: "-d <folder>
// -l <address>", probed over loopback with raw requests.
class tst_LoaclWebServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void servesOnlyFilesUnderItsRoot_data();
    void servesOnlyFilesUnderItsRoot();
    void acceptsOnlyGetAndHead();
    void streamsLargeFilesFromDisk();
    void servesTheBytesARangeAsks_data();
    void servesTheBytesARangeAsks();
    void refusesWhatItCannotServe_data();
    void refusesWhatItCannotServe();

private:
    std::unique_ptr<QProcess> start(const QStringList &arguments);
    bool waitUntilServing(QProcess &process);

    QString m_root;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_server;
};

std::unique_ptr<QProcess> tst_LoaclWebServer::start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(qEnvironmentVariable("CLASSDESK_LOACLWEBSERVER"), arguments);
    return process;
}

bool tst_LoaclWebServer::waitUntilServing(QProcess &process)
{
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("serving on") && process.state() != QProcess::NotRunning
           && clock.elapsed() < kStartBoundMs) {
        process.waitForReadyRead(1000);
        output += process.readAllStandardOutput();
    }
    return output.contains("serving on");
}

void tst_LoaclWebServer::initTestCase()
{
    const QString base = TestEnvironment::freshDir(QStringLiteral("site"));
    m_root = base + "/localserver";
    TestEnvironment::writeFile(m_root + "/static/common_web/index.html", "<html>home</html>");
    TestEnvironment::writeFile(m_root + "/static/lesson/app.js", "var a = 1;");
    TestEnvironment::writeFile(base + "/secret.txt", "secret");
    TestEnvironment::writeFile(m_root + "/inside.txt", "inside");
    QVERIFY(QFile::link(base + "/secret.txt", m_root + "/static/out.txt"));
    QVERIFY(QFile::link(base, m_root + "/static/outdir"));
    QVERIFY(QFile::link(m_root + "/inside.txt", m_root + "/static/in.txt"));
    QDir(m_root + "/static").mkpath("empty");

    m_port = freePort();
    m_server = start({"-d", m_root, "-l", QStringLiteral("http://127.0.0.1:%1").arg(m_port)});
    QVERIFY(waitUntilServing(*m_server));
}

void tst_LoaclWebServer::cleanupTestCase()
{
    if (m_server)
        TestEnvironment::stopProcess(*m_server);
}

void tst_LoaclWebServer::servesOnlyFilesUnderItsRoot_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("file") << QByteArray("/static/lesson/app.js") << 200 << QByteArray("var a = 1;");
    QTest::newRow("folder index") << QByteArray("/static/common_web/") << 200
                                  << QByteArray("<html>home</html>");
    QTest::newRow("query ignored")
            << QByteArray("/static/lesson/app.js?lang=en&") << 200 << QByteArray("var a = 1;");
    QTest::newRow("link inside") << QByteArray("/static/in.txt") << 200 << QByteArray("inside");
    QTest::newRow("missing") << QByteArray("/static/none.js") << 404 << QByteArray();
    QTest::newRow("no listing") << QByteArray("/static/empty/") << 404 << QByteArray();
    QTest::newRow("dot dot") << QByteArray("/../secret.txt") << 404 << QByteArray();
    QTest::newRow("dot dot inside")
            << QByteArray("/static/../../secret.txt") << 404 << QByteArray();
    QTest::newRow("encoded dot dot") << QByteArray("/%2e%2e/secret.txt") << 404 << QByteArray();
    QTest::newRow("encoded slash")
            << QByteArray("/static%2f..%2f..%2fsecret.txt") << 404 << QByteArray();
    QTest::newRow("backslash") << QByteArray("/static/..%5c..%5csecret.txt") << 404 << QByteArray();
    QTest::newRow("link to a file outside") << QByteArray("/static/out.txt") << 404 << QByteArray();
    QTest::newRow("link to a folder outside")
            << QByteArray("/static/outdir/secret.txt") << 404 << QByteArray();
}

void tst_LoaclWebServer::servesOnlyFilesUnderItsRoot()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    const RawHttpClient::Answer answer = RawHttpClient::request(m_port, get("GET", target));
    QCOMPARE(answer.status, status);
    if (status == 200)
        QCOMPARE(answer.body, body);
    QVERIFY(!answer.body.contains("secret"));
    QVERIFY(!answer.headers.contains("access-control-allow-origin"));
}

void tst_LoaclWebServer::acceptsOnlyGetAndHead()
{
    const RawHttpClient::Answer head
            = RawHttpClient::request(m_port, get("HEAD", "/static/lesson/app.js"));
    QCOMPARE(head.status, 200);
    QVERIFY(head.body.isEmpty());
    QCOMPARE(head.headers.value("content-length"), "10");
    QVERIFY(head.headers.value("content-type").contains("javascript"));

    for (const QByteArray method : {"PUT", "DELETE", "POST", "OPTIONS"}) {
        const RawHttpClient::Answer refused = RawHttpClient::request(
                m_port,
                method
                        + " /static/lesson/app.js HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Length: 3\r\nConnection: close\r\n\r\nabc");
        QCOMPARE(refused.status, 405);
    }
    QCOMPARE(TestEnvironment::readFile(m_root + "/static/lesson/app.js"), "var a = 1;");
}

// A file past what one byte array holds, sparse on disk: answered with its
// whole length, and streamed from disk as the client takes it. A server that
// read it whole, or wrote it all to the socket at once, would hold it in
// memory before the first byte of the body left: reading the head and many
// stream windows of the body shows that as well as the whole transfer did.
void tst_LoaclWebServer::streamsLargeFilesFromDisk()
{
    const qint64 size = 2500LL * 1024 * 1024;
    const qint64 readBytes = 64LL * 1024 * 1024;
    QFile file(m_root + "/static/lesson/video.mp4");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("begin") == 5);
    QVERIFY(file.seek(size - 3));
    QVERIFY(file.write("end") == 3);
    file.close();

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(get("GET", "/static/lesson/video.mp4"));
    QByteArray head;
    QVERIFY(QTest::qWaitFor(
            [&] {
                head += socket.read(4096 - head.size());
                return head.contains("\r\n\r\n") || head.size() >= 4096;
            },
            10000));
    const int headEnd = head.indexOf("\r\n\r\n");
    QVERIFY(headEnd > 0);
    QVERIFY2(head.startsWith("HTTP/1.1 200"), head.constData());
    QVERIFY(head.toLower().contains("content-length: " + QByteArray::number(size) + "\r\n"));
    QByteArray body = head.mid(headEnd + 4);
    // Read as it comes, blocking on the socket: a wait that naps between
    // looks spends most of this transfer asleep.
    qint64 received = body.size();
    QElapsedTimer clock;
    clock.start();
    while (received < readBytes && clock.elapsed() < 60000) {
        while (socket.bytesAvailable() > 0) {
            const QByteArray piece = socket.read(4 * 1024 * 1024);
            received += piece.size();
            if (body.size() < 5)
                body += piece.left(5);
        }
        if (received < readBytes && !socket.waitForReadyRead(5000))
            break;
    }
    QVERIFY2(received >= readBytes, qPrintable(QString::number(received)));
    QVERIFY(body.startsWith("begin"));
    QFile status(QStringLiteral("/proc/%1/status").arg(m_server->processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    QByteArray peak;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            peak = line;
    }
    const qint64 peakKb = peak.mid(6).trimmed().split(' ').value(0).toLongLong();
    QVERIFY2(peakKb > 0 && peakKb < 200 * 1024, peak.constData());
    // A client that leaves in the middle costs the server nothing.
    socket.abort();
    const RawHttpClient::Answer next
            = RawHttpClient::request(m_port, get("GET", "/static/lesson/app.js"));
    QCOMPARE(next.status, 200);
    QCOMPARE(next.body, QByteArray("var a = 1;"));
    QVERIFY(QFile::remove(file.fileName()));
}

void tst_LoaclWebServer::servesTheBytesARangeAsks_data()
{
    // A player seeks in a film by asking for the bytes from there on.
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("whole") << QByteArray() << 200 << QByteArray() << QByteArray("0123456789");
    QTest::newRow("middle") << QByteArray("bytes=2-4") << 206 << QByteArray("bytes 2-4/10")
                            << QByteArray("234");
    QTest::newRow("from there on")
            << QByteArray("bytes=7-") << 206 << QByteArray("bytes 7-9/10") << QByteArray("789");
    QTest::newRow("last bytes") << QByteArray("bytes=-2") << 206 << QByteArray("bytes 8-9/10")
                                << QByteArray("89");
    QTest::newRow("beyond the end")
            << QByteArray("bytes=10-") << 416 << QByteArray("bytes */10") << QByteArray();
}

void tst_LoaclWebServer::servesTheBytesARangeAsks()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, body);
    TestEnvironment::writeFile(m_root + "/static/lesson/film.mp4", "0123456789");
    QByteArray request = "GET /static/lesson/film.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!range.isEmpty())
        request += "Range: " + range + "\r\n";
    const RawHttpClient::Answer answer
            = RawHttpClient::request(m_port, request + "Connection: close\r\n\r\n");
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.headers.value("content-range"), contentRange);
    QCOMPARE(answer.body, body);
}

void tst_LoaclWebServer::refusesWhatItCannotServe_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("address");

    QTest::newRow("missing folder") << "missing"
                                    << "http://127.0.0.1:%1";
    QTest::newRow("other host") << "root"
                                << "http://192.0.2.1:%1";
    QTest::newRow("all hosts") << "root"
                               << "http://0.0.0.0:%1";
    QTest::newRow("port taken") << "root"
                                << "taken";
}

// It ends at once, with a line saying why, rather than serving elsewhere.
void tst_LoaclWebServer::refusesWhatItCannotServe()
{
    QFETCH(QString, folder);
    QFETCH(QString, address);

    const QString root = folder == "root" ? m_root : m_root + "/" + folder;
    const QString listen = address == "taken" ? QStringLiteral("http://127.0.0.1:%1").arg(m_port)
                                              : address.arg(freePort());
    std::unique_ptr<QProcess> process = start({"-d", root, "-l", listen});
    QVERIFY(process->waitForFinished(kStartBoundMs));
    QVERIFY(process->exitCode() != 0);
    QVERIFY(!process->readAllStandardOutput().contains("serving on"));
}

QTEST_MAIN(tst_LoaclWebServer)
#include "tst_loaclwebserver.moc"
