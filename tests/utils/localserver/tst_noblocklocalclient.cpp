#include "localsocketpeers.h"
#include "testtiming.h"

#include "utils/localserver/noblocklocalclient.h"

#include <QElapsedTimer>
#include <QtTest>

class tst_NonBlockLocalClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void callerNeverWaits();
    void sendsWithoutServerFailOneAfterAnother();
    void framesAreIndexedPerConnection();
    void resetDropsWaitingSends();
    void textTravelsAsUtf8();
    void foreignServerIsRefused();
};

namespace {

using Result = QPair<QString, int>;

// Collects results in arrival order on the test's thread.
class ResultLog : public QObject
{
public:
    explicit ResultLog(NonBlockLocalClient &client)
    {
        connect(&client,
                &NonBlockLocalClient::signal_sendresult,
                this,
                [this](const QString &data, int result) {
                    results.append({data, result});
                });
    }
    QList<Result> results;
};

// More than a local socket buffers for a peer that does not read.
QString bigMessage(char fill)
{
    return QString(2 * 1024 * 1024, QLatin1Char(fill));
}

} // namespace

void tst_NonBlockLocalClient::initTestCase()
{
    // Failed writes log the whole message, megabytes here.
    QLoggingCategory::setFilterRules(QStringLiteral("classdesk.localsocket.debug=false"));
}

void tst_NonBlockLocalClient::callerNeverWaits()
{
    // A frame larger than the socket buffers holds the worker until its
    // write time-out.
    DeafListener deaf(LocalSocketPeers::uniqueName("deaf"));
    QVERIFY(deaf.isValid());
    NonBlockLocalClient client;
    // Long enough that a loaded machine's slowest caller (two queued copies
    // of 4 MB, milliseconds) stays far below it; each frame holds the worker
    // this long, so the test waits twice that. Scaled: under the thread
    // checker the first call alone took 0.4 to 0.7 s beside the worker's
    // encoding, and over a second on a machine at load 90.
    constexpr int kWriteTimeoutMs = TestTiming::scaledMs(1500);
    client.setTimeouts(1000, kWriteTimeoutMs);
    ResultLog log(client);

    const QString first = bigMessage('1');
    const QString second = bigMessage('2');
    QElapsedTimer clock;
    clock.start();
    client.sendDataToServer(deaf.name(), first);
    client.sendDataToServer(deaf.name(), second);
    // Well below the worker's time-out, with room for a slow (sanitized,
    // loaded) machine: a caller that waited would take at least that long.
    QVERIFY2(clock.elapsed() < kWriteTimeoutMs * 3 / 4, "the caller waited for the worker");

    QTRY_COMPARE_WITH_TIMEOUT(log.results.size(), 2, 4 * kWriteTimeoutMs + 5000);
    QCOMPARE(log.results, QList<Result>({{first, 1}, {second, 1}}));
}

void tst_NonBlockLocalClient::sendsWithoutServerFailOneAfterAnother()
{
    const QString name = LocalSocketPeers::uniqueName("absent");
    NonBlockLocalClient client;
    ResultLog log(client);

    QElapsedTimer clock;
    clock.start();
    for (const char *data : {"a", "b", "c"})
        client.sendDataToServer(name, QString::fromLatin1(data));
    QTRY_COMPARE(log.results.size(), 3);
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(log.results, QList<Result>({{"a", 2}, {"b", 2}, {"c", 2}}));
}

void tst_NonBlockLocalClient::framesAreIndexedPerConnection()
{
    const QString name = LocalSocketPeers::uniqueName("indexed");
    NonBlockLocalClient client;
    ResultLog log(client);

    // Sends that get no connection, or have nothing to send, use no index.
    client.sendDataToServer(name, QStringLiteral("unheard"));
    QTRY_COMPARE(log.results.size(), 1);
    FrameServer server;
    QVERIFY(server.listen(name));
    client.sendDataToServer(name, QString());
    client.sendDataToServer(QString(), QStringLiteral("nameless"));
    for (const char *data : {"a", "b", "c"})
        client.sendDataToServer(name, QString::fromLatin1(data));

    QTRY_COMPARE(log.results.size(), 6);
    QCOMPARE(log.results,
             QList<Result>(
                     {{"unheard", 2}, {"", 3}, {"nameless", 3}, {"a", 0}, {"b", 0}, {"c", 0}}));
    QTRY_COMPARE(server.frames(),
                 QStringList({R"({"data":"a","index":0,"needAck":0})",
                              R"({"data":"b","index":1,"needAck":0})",
                              R"({"data":"c","index":2,"needAck":0})"}));
    QCOMPARE(server.connections(), 3);
}

void tst_NonBlockLocalClient::resetDropsWaitingSends()
{
    DeafListener deaf(LocalSocketPeers::uniqueName("stuck"));
    QVERIFY(deaf.isValid());

    auto client = std::make_unique<NonBlockLocalClient>();
    // Longer than reset's own wait: the worker is still busy when it returns.
    client->setTimeouts(1000, 2500);
    ResultLog log(*client);
    client->sendDataToServer(deaf.name(), bigMessage('u'));
    client->sendDataToServer(deaf.name(), QStringLiteral("waiting 1"));
    client->sendDataToServer(deaf.name(), QStringLiteral("waiting 2"));
    QTRY_VERIFY(deaf.hasConnection()); // the first send is under way

    QVERIFY(!client->reset());
    client.reset(); // waits for the busy worker instead of destroying it running
    QCoreApplication::processEvents();
    QCOMPARE(log.results.size(), 1);
    QCOMPARE(log.results.at(0).second, int(NonBlockLocalClient::NotWritten));
}

void tst_NonBlockLocalClient::textTravelsAsUtf8()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("utf8")));
    NonBlockLocalClient client;
    ResultLog log(client);

    const QString text = QStringLiteral("上传日志 ✓");
    client.sendDataToServer(server.name(), text);
    QTRY_COMPARE(server.frames().size(), 1);
    QCOMPARE(server.frames().at(0),
             QStringLiteral(R"({"data":"上传日志 ✓","index":0,"needAck":0})"));
    QTRY_COMPARE(log.results, QList<Result>({{text, 0}}));
}

void tst_NonBlockLocalClient::foreignServerIsRefused()
{
    if (!ForeignUserScope::available())
        QSKIP("needs root to listen as another user");
    FrameServer server;
    const QString path = LocalSocketPeers::sharedSocketPath("foreign");
    {
        ForeignUserScope foreign;
        QVERIFY(server.listen(path));
    }
    NonBlockLocalClient client;
    ResultLog log(client);
    client.sendDataToServer(server.name(), QStringLiteral("guid and user id"));

    QTRY_COMPARE(log.results, QList<Result>({{"guid and user id", 2}}));
    QCoreApplication::processEvents();
    QVERIFY(server.frames().isEmpty());
}

QTEST_GUILESS_MAIN(tst_NonBlockLocalClient)
#include "tst_noblocklocalclient.moc"
