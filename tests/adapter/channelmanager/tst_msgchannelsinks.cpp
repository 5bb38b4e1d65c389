#include "adapter/channelmanager/msgchannelmemebersnofify.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/channelmanager/msgchannelnofify.h"
#include "channelpeer.h"
#include "logcapture.h"
#include "mosquittobroker.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

class tst_MsgChannelSinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classOperateKeepsWholeSeconds_data();
    void classOperateKeepsWholeSeconds();
    void pongIsDecimalText();
    void loginFailureGoesOnlyToTheChannel();
    void loginAndDisconnectReachBothSignalsInOrder();
    void textsArriveIntactAsUtf8();
    void messagesAreBoundToTheirSender_data();
    void messagesAreBoundToTheirSender();
    void memberEventsReachTheChannel();
    void notificationsBeforeTheChannelAreDropped();
    void libraryThreadToGuiThreadUntilRelease();

private:
    struct Sinks
    {
        MsgChannelNative channel;
        MsgChannelNofify notify;
        MsgChannelMemebersNofify members;
        Sinks()
        {
            notify.setChannel(&channel);
            members.setChannel(&channel);
        }
    };
};

void tst_MsgChannelSinks::classOperateKeepsWholeSeconds_data()
{
    QTest::addColumn<QByteArray>("time");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("fraction") << QByteArray("1700000000.250") << "1700000000";
    QTest::newRow("whole-seconds") << QByteArray("1700000000") << "1700000000";
    QTest::newRow("begins-with-point") << QByteArray(".5") << "";
    QTest::newRow("empty") << QByteArray("") << "";
}

void tst_MsgChannelSinks::classOperateKeepsWholeSeconds()
{
    QFETCH(QByteArray, time);
    QFETCH(QString, emitted);
    Sinks sinks;
    QSignalSpy operate(&sinks.channel, &MsgChannelBase::signal_onDisplayClassOperate);
    sinks.notify.onDisplayClassOperate("start", time.constData());
    QCOMPARE(operate.count(), 1);
    QCOMPARE(operate.first(), (QVariantList{"start", emitted}));
}

void tst_MsgChannelSinks::pongIsDecimalText()
{
    Sinks sinks;
    QSignalSpy pong(&sinks.channel, &MsgChannelBase::signal_onPong);
    sinks.notify.onPong(42);
    QCOMPARE(pong.count(), 1);
    QCOMPARE(pong.first().first().toString(), QStringLiteral("42"));
}

void tst_MsgChannelSinks::loginFailureGoesOnlyToTheChannel()
{
    Sinks sinks;
    QSignalSpy inner(&sinks.channel, &MsgChannelNative::signal_innerLoginFailed);
    QSignalSpy outer(&sinks.channel, &MsgChannelBase::signal_loginFailed);
    sinks.notify.loginFailed(3);
    QCOMPARE(inner.count(), 1);
    QCOMPARE(inner.first().first().toInt(), 3);
    QCOMPARE(outer.count(), 0);
}

void tst_MsgChannelSinks::loginAndDisconnectReachBothSignalsInOrder()
{
    Sinks sinks;
    QStringList order;
    connect(&sinks.channel, &MsgChannelBase::signal_loginResponse, this, [&] {
        order << "loginResponse";
    });
    connect(&sinks.channel, &MsgChannelNative::signal_innerLoginResponse, this, [&] {
        order << "innerLoginResponse";
    });
    connect(&sinks.channel, &MsgChannelBase::signal_disconnect, this, [&] {
        order << "disconnect";
    });
    connect(&sinks.channel, &MsgChannelNative::signal_innerDisconnect, this, [&] {
        order << "innerDisconnect";
    });
    QSignalSpy started(&sinks.channel, &MsgChannelBase::signal_startConnect);
    sinks.notify.onStartConnect();
    sinks.notify.onConnectSucess();
    sinks.notify.loginResponse();
    sinks.notify.disconnect();
    QCOMPARE(started.count(), 1);
    QCOMPARE(order,
             (QStringList{"loginResponse", "innerLoginResponse", "disconnect", "innerDisconnect"}));
}

void tst_MsgChannelSinks::textsArriveIntactAsUtf8()
{
    Sinks sinks;
    QSignalSpy stream(&sinks.channel, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy push(&sinks.channel, &MsgChannelBase::signal_onServerPushMessage);
    QSignalSpy key(&sinks.channel, &MsgChannelBase::signal_onKeyMessageSent);
    const QString content = QStringLiteral("{\"name\":\"Zoë 张三 ✓\"}");
    LogCapture log;
    sinks.notify.onReciveStream("class", content.toUtf8().constData());
    QCOMPARE(stream.count(), 1);
    QCOMPARE(stream.first(), (QVariantList{"class", content}));
    QVERIFY2(log.messages().isEmpty(), "a received stream message is not logged");

    sinks.notify.onServerPushMessage("award", content.toUtf8().constData());
    sinks.notify.onKeyMessageSent("startClass", "true");
    QCOMPARE(push.first(), (QVariantList{"award", content}));
    QCOMPARE(key.first(), (QVariantList{"startClass", "true"}));
    QVERIFY(log.contains("channellog::MsgChannelNofify::onServerPushMessage:type:award,message:"
                         + content));
    QVERIFY(log.contains("channellog::MsgChannelNofify::onKeyMessageSent:startClass,sendStr:true"));
}

// The channel names each message's sender from its login: a text naming
// another sender is dropped, one naming none is given the sender, the rest
// of the text kept as it came.
void tst_MsgChannelSinks::messagesAreBoundToTheirSender_data()
{
    QTest::addColumn<bool>("lowQuality");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("forwarded"); // empty: dropped
    QTest::newRow("names-its-sender") << false << "stream"
                                      << "u2"
                                      << R"({"msg_sender":"u2","n":1.50})"
                                      << R"({"msg_sender":"u2","n":1.50})";
    QTest::newRow("names-nobody")
            << false << "stream"
            << "u2"
            << R"( {"api":"timer","command":{"userid":"t1"}})"
            << R"( {"msg_sender":"u2","api":"timer","command":{"userid":"t1"}})";
    QTest::newRow("empty-object") << false << "stream"
                                  << "u2"
                                  << "{}"
                                  << R"({"msg_sender":"u2"})";
    QTest::newRow("empty-sender-field") << false << "stream"
                                        << "u2"
                                        << R"({"msg_sender":"","a":1})"
                                        << R"({"a":1,"msg_sender":"u2"})";
    QTest::newRow("names-another") << false << "stream"
                                   << "u2"
                                   << R"({"msg_sender":"t1"})"
                                   << "";
    QTest::newRow("class-end-of-another") << false << "class"
                                          << "u2"
                                          << R"({"cmdtype":"end","userId":"t1"})"
                                          << "";
    QTest::newRow("own-class-end") << false << "class"
                                   << "t1"
                                   << R"({"cmdtype":"end","userId":"t1"})"
                                   << R"({"msg_sender":"t1","cmdtype":"end","userId":"t1"})";
    QTest::newRow("user-id-outside-class-control") << false << "stream"
                                                   << "u2"
                                                   << R"({"userId":"t1"})"
                                                   << R"({"msg_sender":"u2","userId":"t1"})";
    QTest::newRow("sender-escaped") << false << "stream"
                                    << R"(a"b\)"
                                    << R"({"x":0})"
                                    << R"({"msg_sender":"a\"b\\","x":0})";
    QTest::newRow("not-json") << false << "stream"
                              << "u2"
                              << "plain"
                              << "plain";
    QTest::newRow("json-array") << false << "stream"
                                << "u2"
                                << "[1]"
                                << "[1]";
    QTest::newRow("low-quality") << true << "netquality"
                                 << "u2"
                                 << R"({"q":1})"
                                 << R"({"msg_sender":"u2","q":1})";
    QTest::newRow("low-quality-naming-another") << true << "netquality"
                                                << "u2"
                                                << R"({"msg_sender":"t1"})"
                                                << "";
}

void tst_MsgChannelSinks::messagesAreBoundToTheirSender()
{
    QFETCH(bool, lowQuality);
    QFETCH(QString, type);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(QString, forwarded);
    Sinks sinks;
    QSignalSpy stream(&sinks.channel, &MsgChannelBase::signal_onReciveStream);
    QSignalSpy low(&sinks.channel, &MsgChannelBase::signal_onReciveLowQualityMsg);
    LogCapture log;
    const QByteArray t = type.toUtf8();
    const QByteArray s = sender.toUtf8();
    const QByteArray x = text.toUtf8();
    if (lowQuality)
        sinks.notify.onReciveLowQualityMsgFrom(s.constData(), t.constData(), x.constData());
    else
        sinks.notify.onReciveStreamFrom(s.constData(), t.constData(), x.constData());
    const QList<QVariantList> expected
            = forwarded.isEmpty() ? QList<QVariantList>() : QList<QVariantList>{{type, forwarded}};
    QCOMPARE(QList<QVariantList>(lowQuality ? low : stream), expected);
    QCOMPARE((lowQuality ? stream : low).count(), 0);
    QCOMPARE(log.count("naming another sender, dropped"), forwarded.isEmpty() ? 1 : 0);
}

void tst_MsgChannelSinks::memberEventsReachTheChannel()
{
    Sinks sinks;
    QSignalSpy count(&sinks.channel, &MsgChannelBase::signal_onMemberChanged);
    QSignalSpy list(&sinks.channel, &MsgChannelBase::signal_onRecvOnlineMemberData);
    QSignalSpy state(&sinks.channel, &MsgChannelBase::signal_onRecvMemberStateChange);
    QSignalSpy search(&sinks.channel, &MsgChannelBase::signal_onRecvSearchResultData);
    sinks.members.onMemberChanged(2);
    sinks.members.onRecvOnlineMemberData("{\"from\":0}");
    sinks.members.onRecvMemberStateChange("{\"online\":\"login\"}");
    sinks.members.onRecvSearchResult("{\"keyword\":\"é\"}");
    QCOMPARE(count.first().first().toInt(), 2);
    QCOMPARE(list.first().first().toString(), QStringLiteral("{\"from\":0}"));
    QCOMPARE(state.first().first().toString(), QStringLiteral("{\"online\":\"login\"}"));
    QCOMPARE(search.first().first().toString(), QStringLiteral("{\"keyword\":\"é\"}"));
}

void tst_MsgChannelSinks::notificationsBeforeTheChannelAreDropped()
{
    MsgChannelNative channel;
    MsgChannelNofify notify;
    MsgChannelMemebersNofify members;
    QSignalSpy pong(&channel, &MsgChannelBase::signal_onPong);
    QSignalSpy count(&channel, &MsgChannelBase::signal_onMemberChanged);
    LogCapture log;
    notify.onPong(7);
    members.onMemberChanged(3);
    QVERIFY(log.contains("channellog::onPong: no channel yet, dropped"));
    QVERIFY(log.contains("channellog::onMemberChanged: no channel yet, dropped"));

    notify.setChannel(&channel);
    members.setChannel(&channel);
    notify.onPong(8);
    members.onMemberChanged(4);
    QCOMPARE(pong.count(), 1);
    QCOMPARE(pong.first().first().toString(), QStringLiteral("8"));
    QCOMPARE(count.count(), 1);
}

// The library calls the sinks from its own thread; the channel's receivers
// run on the GUI thread; after the library object is released nothing more
// arrives, though the room goes on talking.
void tst_MsgChannelSinks::libraryThreadToGuiThreadUntilRelease()
{
    MosquittoBroker broker;
    broker.addUser("u1", "token-1", {"R"});
    broker.addUser("u2", "token-2", {"R"});
    QVERIFY(broker.start());
    ChannelPeer peer;
    QVERIFY(peer.start());

    Sinks sinks;
    std::atomic<int> emittedOnGuiThread{0};
    std::atomic<int> emittedAfterRelease{0};
    std::atomic<bool> released{false};
    QThread *const guiThread = QThread::currentThread();
    auto watchEmission = [&] {
        if (QThread::currentThread() == guiThread)
            ++emittedOnGuiThread;
        if (released)
            ++emittedAfterRelease;
    };
    connect(&sinks.channel,
            &MsgChannelBase::signal_loginResponse,
            this,
            watchEmission,
            Qt::DirectConnection);
    connect(&sinks.channel,
            &MsgChannelBase::signal_onReciveStream,
            this,
            watchEmission,
            Qt::DirectConnection);
    connect(&sinks.channel,
            &MsgChannelBase::signal_onMemberChanged,
            this,
            watchEmission,
            Qt::DirectConnection);
    QList<bool> receivedOnGuiThread;
    connect(&sinks.channel, &MsgChannelBase::signal_onReciveStream, this, [&] {
        receivedOnGuiThread << (QThread::currentThread() == guiThread);
    });
    // Counted on the GUI thread: the sinks emit on the library's thread, and a
    // spy's direct connection would write its list there while this thread
    // reads it.
    int logins = 0;
    connect(&sinks.channel, &MsgChannelBase::signal_loginResponse, this, [&] { ++logins; });

    ChannelInterface *library = createChannelInterface();
    QVERIFY(library);
    library->setNotify(&sinks.notify);
    library->setMembersNotify(&sinks.members);
    library->enterRoom(MosquittoBroker::enterText(broker.httpAddress(), "u1", "token-1", "R")
                               .toUtf8()
                               .constData());
    QTRY_COMPARE_WITH_TIMEOUT(logins, 1, 15000);
    peer.enterRoom(MosquittoBroker::enterText(broker.httpAddress(), "u2", "token-2", "R"));
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("loginResponse"), 1, 15000);
    peer.sendStream("stream", "first", "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(receivedOnGuiThread, QList<bool>{true}, 15000);
    QCOMPARE(emittedOnGuiThread.load(), 0);

    releaseChannelInterface(library);
    released = true;

    // The peer sees this member gone, and its next message reaches the
    // broker: a live channel would have had it by now.
    QTRY_VERIFY_WITH_TIMEOUT(
            !peer.argsOf("onRecvMemberStateChange").isEmpty()
                    && peer.argsOf("onRecvMemberStateChange").last().first().contains("\"logout\""),
            15000);
    peer.sendStream("class", "{\"cmdtype\":\"start\"}", "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(
            peer.argsOf("onKeyMessageSent"), (QList<QStringList>{{"startClass", "true"}}), 15000);
    QCoreApplication::processEvents();
    QCOMPARE(emittedAfterRelease.load(), 0);
    QCOMPARE(receivedOnGuiThread.size(), 1);
}

QTEST_GUILESS_MAIN(tst_MsgChannelSinks)
#include "tst_msgchannelsinks.moc"
