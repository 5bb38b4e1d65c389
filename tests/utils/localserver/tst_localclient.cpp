#include "localsocketpeers.h"

#include "utils/localserver/localclient.h"
#include "utils/localserver/localserver.h"
#include "utils/localserver/socketfolder.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QtTest>

#include <atomic>
#include <thread>

class tst_LocalClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frameText_data();
    void frameText();
    void frameFromJson_data();
    void frameFromJson();
    void wireTextStopsAtNul();

    void serverConfirmsOnlyWhenAsked_data();
    void serverConfirmsOnlyWhenAsked();
    void serverStartStop();

    void queuedFramesGoOneConnectionEachInOrder();
    void wrongIndexKeepsHeadFrame();
    void noServerKeepsFrameCached();
    void silentServerTimesOutAndResends();
    void indexesAfterResetAndForEmptyInput();
    void synchronousSend();
    void foreignServerIsRefused();
};

namespace {

// Runs work on a thread of its own while the test's event loop turns (the
// server under test answers there) and joins it: what the work wrote is then
// the test's to read, as ThreadSanitizer sees it too.
template<typename Work>
bool runAside(Work work)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    const bool finished = QTest::qWaitFor([&done] { return done.load(); }, 30000);
    worker.join();
    return finished;
}

QString sendRaw(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(ns_localsocket::socketPath(serverName));
    if (!socket.waitForConnected(2000))
        return QStringLiteral("<no connection>");
    socket.write(bytes);
    socket.flush();
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    answer += socket.readAll();
    return QString::fromUtf8(answer);
}

} // namespace

void tst_LocalClient::frameText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("needAck");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << 1 << 1 << "hello"
                           << R"({"data":"hello","index":1,"needAck":1})";
    QTest::newRow("nested-json") << 0 << 0 << R"({"cmdType":"ping"})"
                                 << R"({"data":"{\"cmdType\":\"ping\"}","index":0,"needAck":0})";
    QTest::newRow("chinese") << 7 << 0 << QStringLiteral("课堂日志")
                             << QStringLiteral(R"({"data":"课堂日志","index":7,"needAck":0})");
}

void tst_LocalClient::frameText()
{
    QFETCH(int, index);
    QFETCH(int, needAck);
    QFETCH(QString, data);
    QFETCH(QString, expected);

    const LocalSendData frame{index, needAck, data};
    QCOMPARE(frame.toJsonStr(), expected);
    QCOMPARE(LocalSendData::toWire(expected), expected.toUtf8());

    LocalSendData readBack;
    readBack.fromJson(expected);
    QCOMPARE(readBack.index, index);
    QCOMPARE(readBack.needAck, needAck);
    QCOMPARE(readBack.data, data);
}

void tst_LocalClient::frameFromJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("needAck");
    QTest::addColumn<QString>("data");

    QTest::newRow("missing-keys") << "{}" << 0 << 0 << "";
    QTest::newRow("numbers-as-text")
            << R"({"index":"12","needAck":"1","data":"x"})" << 12 << 1 << "x";
    QTest::newRow("no-json") << "hello" << 0 << 0 << "";
}

void tst_LocalClient::frameFromJson()
{
    QFETCH(QString, text);
    LocalSendData frame{5, 5, QStringLiteral("old")};
    frame.fromJson(text);
    QTEST(frame.index, "index");
    QTEST(frame.needAck, "needAck");
    QTEST(frame.data, "data");
}

void tst_LocalClient::wireTextStopsAtNul()
{
    QCOMPARE(LocalSendData::fromWire(QByteArray("{\"a\":1}\0junk", 12)),
             QStringLiteral("{\"a\":1}"));
    QCOMPARE(LocalSendData::fromWire(QStringLiteral("日志").toUtf8()), QStringLiteral("日志"));
}

void tst_LocalClient::serverConfirmsOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("expectedAnswer");
    QTest::addColumn<QString>("expectedData");

    const QString asking = R"({"data":"hello","index":1,"needAck":1})";
    QTest::newRow("needAck-1") << asking << asking << "hello";
    QTest::newRow("needAck-0") << R"({"data":"hello","index":2,"needAck":0})"
                               << ""
                               << "hello";
    QTest::newRow("no-frame") << "not json"
                              << ""
                              << "";
    const QString chinese = QStringLiteral(R"({"data":"上课了","index":3,"needAck":1})");
    QTest::newRow("utf-8") << chinese << chinese << QStringLiteral("上课了");
}

void tst_LocalClient::serverConfirmsOnlyWhenAsked()
{
    QFETCH(QString, frame);
    QFETCH(QString, expectedAnswer);
    QFETCH(QString, expectedData);

    LocalServerWrapper server;
    const QString name = LocalSocketPeers::uniqueName("server");
    QVERIFY(server.startServer(name));
    QSignalSpy received(&server, &LocalServerWrapper::signal_recvdata);

    // The peer is a plain socket, so the answer is read byte for byte.
    QString answer;
    QVERIFY(runAside([&] { answer = sendRaw(name, frame.toUtf8()); }));

    QCOMPARE(answer, expectedAnswer);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), expectedData);
}

void tst_LocalClient::serverStartStop()
{
    LocalServerWrapper server;
    QVERIFY(!server.startServer(QString()));

    const QString name = LocalSocketPeers::uniqueName("owner");
    // A stale endpoint left by a dead process is replaced.
    QFile stale(ns_localsocket::socketPath(name));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(server.startServer(name));

    const QFileInfo endpoint(ns_localsocket::socketPath(name));
    QVERIFY(endpoint.exists());
    QCOMPARE(
            endpoint.permissions()
                    & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());

    // Already listening: true, and the first name stays.
    QVERIFY(server.startServer(LocalSocketPeers::uniqueName("other")));
    QLocalSocket probe;
    probe.connectToServer(ns_localsocket::socketPath(name));
    QVERIFY(probe.waitForConnected(2000));
    probe.abort();

    server.stopServer();
    probe.connectToServer(ns_localsocket::socketPath(name));
    QVERIFY(!probe.waitForConnected(500));
}

void tst_LocalClient::queuedFramesGoOneConnectionEachInOrder()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("order")));
    QStringList events;
    server.setPolicy([&events](const QString &frame, int) {
        LocalSendData received;
        received.fromJson(frame);
        events << QStringLiteral("server got %1").arg(received.data);
        return FrameServer::echo(frame, 0);
    });

    LocalClientWrapper client;
    connect(&client,
            &LocalClientWrapper::signal_sendresult,
            this,
            [&events](int index, int result) {
                events << QStringLiteral("result %1:%2").arg(index).arg(result);
            });

    QCOMPARE(client.asynchSendDataToServer(server.name(), QStringLiteral("a")), 1);
    QCOMPARE(client.asynchSendDataToServer(server.name(), QStringLiteral("b")), 2);
    QCOMPARE(client.asynchSendDataToServer(server.name(), QStringLiteral("c")), 3);

    QTRY_COMPARE(events.size(), 6);
    QCOMPARE(events,
             QStringList({"server got a",
                          "result 1:0",
                          "server got b",
                          "result 2:0",
                          "server got c",
                          "result 3:0"}));
    QCOMPARE(server.connections(), 3);
}

void tst_LocalClient::wrongIndexKeepsHeadFrame()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("wrongindex")));
    server.setPolicy([](const QString &frame, int frameNumber) {
        if (frameNumber > 1)
            return FrameServer::echo(frame, frameNumber);
        LocalSendData other;
        other.fromJson(frame);
        other.index += 100;
        return FrameServer::Reply{other.toJsonStr().toUtf8(), true};
    });

    LocalClientWrapper client;
    QSignalSpy results(&client, &LocalClientWrapper::signal_sendresult);
    client.asynchSendDataToServer(server.name(), QStringLiteral("head"));

    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(0), QVariantList({101, 0}));
    QCOMPARE(results.at(1), QVariantList({1, 0}));
    QCOMPARE(server.frames().size(), 2);
    QCOMPARE(server.frames().at(1), server.frames().at(0));
}

void tst_LocalClient::noServerKeepsFrameCached()
{
    const QString name = LocalSocketPeers::uniqueName("late");
    LocalClientWrapper client;
    QSignalSpy results(&client, &LocalClientWrapper::signal_sendresult);

    client.asynchSendDataToServer(name, QStringLiteral("first"));
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.takeFirst(), QVariantList({1, 2}));

    FrameServer server;
    server.setPolicy(&FrameServer::echo);
    QVERIFY(server.listen(name));
    client.asynchSendDataToServer(name, QStringLiteral("second"));

    QTRY_COMPARE(server.frames().size(), 2);
    QCOMPARE(server.frames(),
             QStringList({R"({"data":"first","index":1,"needAck":1})",
                          R"({"data":"second","index":2,"needAck":1})"}));
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(0), QVariantList({1, 0}));
    QCOMPARE(results.at(1), QVariantList({2, 0}));
}

void tst_LocalClient::silentServerTimesOutAndResends()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("silent")));
    server.setPolicy([](const QString &frame, int frameNumber) {
        return frameNumber == 1 ? FrameServer::silent(frame, frameNumber)
                                : FrameServer::echo(frame, frameNumber);
    });

    LocalClientWrapper client;
    client.setConfirmTimeoutMs(200);
    QSignalSpy results(&client, &LocalClientWrapper::signal_sendresult);
    client.asynchSendDataToServer(server.name(), QStringLiteral("x"));

    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(0), QVariantList({1, 1}));
    QCOMPARE(results.at(1), QVariantList({1, 0}));
    QCOMPARE(server.frames().size(), 2);
    QCOMPARE(server.connections(), 2);
}

void tst_LocalClient::indexesAfterResetAndForEmptyInput()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("reset")));
    LocalClientWrapper client;

    QCOMPARE(client.asynchSendDataToServer(QString(), QStringLiteral("x")), 1);
    QCOMPARE(client.asynchSendDataToServer(server.name(), QString()), 2);
    QCOMPARE(client.asynchSendDataToServer(server.name(), QStringLiteral("dropped")), 3);
    client.reset();
    server.setPolicy(&FrameServer::echo);
    QCOMPARE(client.asynchSendDataToServer(server.name(), QStringLiteral("fresh")), 1);

    QTRY_VERIFY(server.frames().contains(R"({"data":"fresh","index":1,"needAck":1})"));
    QVERIFY(!server.frames().join(QString()).contains(QLatin1String("dropped")));
}

void tst_LocalClient::synchronousSend()
{
    FrameServer server;
    QVERIFY(server.listen(LocalSocketPeers::uniqueName("synch")));
    LocalClientWrapper client;

    bool sent = false;
    QVERIFY(runAside([&] {
        sent = client.synchSendDataToServer(server.name(), QStringLiteral("first"), 2)
               && client.synchSendDataToServer(server.name(), QStringLiteral("second"), 2);
    }));
    QVERIFY(sent);
    QTRY_COMPARE(server.frames(),
                 QStringList({R"({"data":"first","index":0,"needAck":0})",
                              R"({"data":"second","index":1,"needAck":0})"}));

    QVERIFY(!client.synchSendDataToServer(server.name(), QString(), 1));
    QVERIFY(!client.synchSendDataToServer(
            LocalSocketPeers::uniqueName("absent"), QStringLiteral("x"), 1));
}

void tst_LocalClient::foreignServerIsRefused()
{
    if (!ForeignUserScope::available())
        QSKIP("needs root to listen as another user");
    FrameServer server;
    server.setPolicy(&FrameServer::echo);
    const QString path = LocalSocketPeers::sharedSocketPath("foreign");
    {
        ForeignUserScope foreign;
        QVERIFY(server.listen(path));
    }

    LocalClientWrapper client;
    QSignalSpy results(&client, &LocalClientWrapper::signal_sendresult);
    client.asynchSendDataToServer(server.name(), QStringLiteral("user id and mobile"));
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(results.at(0), QVariantList({1, 2}));
    QVERIFY(!client.synchSendDataToServer(server.name(), QStringLiteral("secret"), 1));
    QCoreApplication::processEvents();
    QVERIFY(server.frames().isEmpty());
}

QTEST_GUILESS_MAIN(tst_LocalClient)
#include "tst_localclient.moc"
