#include "adapter/channelmanager/bypasschannelmanager.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/user.h"
#include "testengine.h"
#include "uisupport.h"
#include "utils/utility.h"
#include "view/common/toasttipmanager.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// Stands for the channel manager's signal notifier.
class FakeChannelSignals : public QObject
{
    Q_OBJECT
signals:
    void streamComming(const QString &text);
};

QString headed(const QString &sender,
               const QString &key,
               int index,
               const QString &uuid,
               const QString &receiver = QStringLiteral("all"))
{
    return QStringLiteral(
                   R"({"actorId":"%1","api":"gather","msg_group_key":"%2","msg_index":%3,)"
                   R"("msg_receiver":"%4","msg_sender":"%1","msg_uuid":"%5","version":"1.0"})")
            .arg(sender, key, QString::number(index), receiver, uuid);
}

} // namespace

class tst_ChannelWithBypassAgent : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void engineThenChannelCopyEmittedOnce();
    void receive_data();
    void receive();
    void engineCopyMustNameItsPublisher();
    void emptyFieldToastsInTestEnvironment();
    void joinAndLeaveClearTheSendersIndexes();
    void generationsSwitchAfter3001Ids();
    void noCurrentUser();
    void resetStateRestartsCounters();
    void leaveStopsListening();
    void bypassSendGoesToTheRunningEngine();

private:
    ChannelWithBypassAgent *agent() { return ChannelWithBypassAgent::instance(); }
    void receiveAll(const QStringList &texts);

    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"u1","type":"student"})")};
    std::unique_ptr<LoopbackImSession> m_session;
    FakeChannelSignals m_channel;
};

void tst_ChannelWithBypassAgent::init()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = &m_user;
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("u1"));
    ImSession::imSession = m_session.get();
    agent()->enter(&m_channel);
}

void tst_ChannelWithBypassAgent::cleanup()
{
    agent()->leave();
    ImSession::imSession = nullptr;
    m_session.reset();
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
    gShowDetailLog = false;
}

void tst_ChannelWithBypassAgent::receiveAll(const QStringList &texts)
{
    for (const QString &text : texts)
        agent()->slot_recvStreamFromChannel(text);
}

void tst_ChannelWithBypassAgent::engineThenChannelCopyEmittedOnce()
{
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    const QString text = headed("u2", "gather", 0, "u2_1_0");
    StreamContext::deliverReceivedMessage(QStringLiteral("room_u2_main"), text);
    emit m_channel.streamComming(text);
    QCOMPARE(accepted.count(), 0); // both paths are queued
    const QString marker = QStringLiteral(R"({"api":"marker"})");
    emit m_channel.streamComming(marker);
    QTRY_COMPARE(accepted.count(), 2);
    QCOMPARE(accepted.at(0).at(0).toString(), text);
    QCOMPARE(accepted.at(1).at(0).toString(), marker);
}

void tst_ChannelWithBypassAgent::receive_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("emitted"); // positions in texts
    QTest::addColumn<QString>("logged");
    QTest::addColumn<int>("logCount");

    QTest::newRow("out of order") << QStringList{headed("u2", "g", 0, "a"),
                                                 headed("u2", "g", 2, "b"),
                                                 headed("u2", "g", 1, "c")}
                                  << QList<int>{0, 1}
                                  << "zego-channel:recvStream:disorder msg:" << 1;
    QTest::newRow("restart at 0 after 5")
            << QStringList{headed("u2", "g", 5, "a"),
                           headed("u2", "g", 0, "b"),
                           headed("u2", "g", 0, "c")}
            << QList<int>{0, 1} << "zego-channel:recvStream:disorder msg:" << 1;
    QTest::newRow("restart logged")
            << QStringList{headed("u2", "g", 5, "a"), headed("u2", "g", 0, "b")} << QList<int>{0, 1}
            << "zego-channel:recvStream:resetRecvUserIndexWithKey:" << 1;
    QTest::newRow("receivers") << QStringList{headed("u2", "g", 0, "a", "u3"),
                                              headed("u2", "g", 1, "b", "all"),
                                              headed("u2", "g", 2, "c", "u1"),
                                              headed("u2", "g", 3, "d", "U1")}
                               << QList<int>{1, 2} << "disorder" << 0;
    QTest::newRow("second copy dropped silently")
            << QStringList{headed("u2", "g", 0, "a"), headed("u2", "g", 0, "a")} << QList<int>{0}
            << "disorder" << 0;
    QTest::newRow("without msg_uuid every time")
            << QStringList{R"({"api":"x","msg_group_key":"g","msg_index":0})",
                           R"({"api":"x","msg_group_key":"g","msg_index":0})"}
            << QList<int>{0, 1} << "disorder" << 0;
    QTest::newRow("without msg_group_key every time")
            << QStringList{R"({"api":"x","msg_uuid":"a"})", R"({"api":"x","msg_uuid":"a"})"}
            << QList<int>{0, 1} << "disorder" << 0;
    QTest::newRow("not JSON but names the keys")
            << QStringList{"msg_uuid msg_group_key"} << QList<int>{}
            << "zego-channel:recvStream:empty param:" << 1;
    QTest::newRow("empty receiver") << QStringList{headed("u2", "g", 0, "a", "")} << QList<int>{}
                                    << "zego-channel:recvStream:empty param:" << 1;
    QTest::newRow("independent per sender and key") << QStringList{headed("u2", "g", 3, "a"),
                                                                   headed("u3", "g", 1, "b"),
                                                                   headed("u2", "h", 1, "c"),
                                                                   headed("u2", "g", 2, "d")}
                                                    << QList<int>{0, 1, 2} << "disorder" << 1;
    QTest::newRow("restart addressed elsewhere still resets")
            << QStringList{headed("u2", "g", 5, "a"),
                           headed("u2", "g", 0, "b", "u3"),
                           headed("u2", "g", 1, "c")}
            << QList<int>{0, 2} << "disorder" << 0;
}

void tst_ChannelWithBypassAgent::receive()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, emitted);
    QFETCH(QString, logged);
    LogCapture log;
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    receiveAll(texts);
    QStringList expected;
    for (int position : emitted)
        expected << texts.at(position);
    QStringList got;
    for (const QList<QVariant> &arguments : qAsConst(accepted))
        got << arguments.at(0).toString();
    QCOMPARE(got, expected);
    QTEST(log.count(logged), "logCount");
}

void tst_ChannelWithBypassAgent::engineCopyMustNameItsPublisher()
{
    LogCapture log;
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    // u3 publishes a restart in u2's name: dropped, and u2's index stands.
    agent()->slot_recvStreamFromChannel(headed("u2", "g", 4, "a"));
    agent()->slot_recvStreamFromEngine("u3", headed("u2", "g", 0, "forged"));
    agent()->slot_recvStreamFromEngine("", headed("u2", "g", 9, "unknown-publisher"));
    // Without the header a copy gets its publisher as its sender, and one
    // naming another sender, or coming from nobody known, is dropped.
    agent()->slot_recvStreamFromEngine("u3", R"({"api":"plain"})");
    agent()->slot_recvStreamFromEngine("u3", R"({"api":"timer","msg_sender":"u2"})");
    agent()->slot_recvStreamFromEngine("", R"({"api":"timer","msg_sender":"u2"})");
    agent()->slot_recvStreamFromEngine("u2", headed("u2", "g", 5, "b"));
    agent()->slot_recvStreamFromChannel(headed("u2", "g", 1, "c"));
    QCOMPARE(accepted.count(), 3);
    QCOMPARE(accepted.at(1).at(0).toString(),
             QStringLiteral(R"({"msg_sender":"u3","api":"plain"})"));
    QCOMPARE(accepted.at(2).at(0).toString(), headed("u2", "g", 5, "b"));
    QCOMPARE(log.count("is not the publisher"), 4);
    QCOMPARE(log.count("disorder msg"), 1);
}

void tst_ChannelWithBypassAgent::emptyFieldToastsInTestEnvironment()
{
    loadShippedUiTables("en");
    QWidget window;
    window.resize(800, 600);
    window.show();
    ToastTipManager::instance()->init(&window);
    LogCapture log;
    agent()->slot_recvStreamFromChannel(headed("u2", "", 0, "a"));
    QVERIFY(window.findChildren<QFrame *>("toastTip").isEmpty());

    gShowDetailLog = true;
    agent()->slot_recvStreamFromChannel(headed("u2", "g", 0, ""));
    const QList<QFrame *> toasts = window.findChildren<QFrame *>("toastTip");
    QCOMPARE(toasts.size(), 1);
    const QLabel *label = toasts.first()->findChild<QLabel *>("toastTipText");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("zego sdk channel recv msg error"));
    QCOMPARE(log.count("zego-channel:recvStream:empty param:"), 2);
    ToastTipManager::instance()->uninit();
}

void tst_ChannelWithBypassAgent::joinAndLeaveClearTheSendersIndexes()
{
    LogCapture log;
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    receiveAll({headed("u9", "g", 5, "a"), headed("u9", "h", 2, "b"), headed("u2", "g", 5, "c")});
    emit m_session->signal_userLeft(R"({"api":"leave","actorId":"u9"})");
    QVERIFY(log.messages().last().startsWith("zego-channel:resetRecvUserIndex:"));
    QVERIFY(log.messages().last().contains("u2{g=5}"));
    QVERIFY(!log.messages().last().contains("u9"));
    receiveAll({headed("u9", "g", 1, "d"), headed("u9", "h", 1, "e"), headed("u2", "g", 1, "f")});
    QCOMPARE(accepted.count(), 5);

    emit m_session->signal_userJoined(R"({"api":"join","actorId":"u9"})");
    receiveAll({headed("u9", "g", 1, "g")});
    QCOMPARE(accepted.count(), 6);
    QCOMPARE(log.count("zego-channel:resetRecvUserIndex:"), 2);
}

void tst_ChannelWithBypassAgent::generationsSwitchAfter3001Ids()
{
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    const auto fill = [this](const QString &prefix) {
        for (int n = 0; n <= ChannelWithBypassAgent::kGenerationSize; ++n)
            agent()->slot_recvStreamFromChannel(
                    headed("u2", prefix, n, prefix + QString::number(n)));
    };
    fill(QStringLiteral("first"));
    QCOMPARE(accepted.count(), 3001);
    // The first ids are in the older generation now, still recognised.
    agent()->slot_recvStreamFromChannel(headed("u2", "probe", 0, "first0"));
    QCOMPARE(accepted.count(), 3001);
    fill(QStringLiteral("second"));
    QCOMPARE(accepted.count(), 6002);
    // The next switch dropped them.
    agent()->slot_recvStreamFromChannel(headed("u2", "probe", 0, "first0"));
    QCOMPARE(accepted.count(), 6003);
    // The second ids are still held.
    agent()->slot_recvStreamFromChannel(headed("u2", "probe2", 0, "second3000"));
    QCOMPARE(accepted.count(), 6003);
}

void tst_ChannelWithBypassAgent::noCurrentUser()
{
    m_context.currentUser = nullptr;
    LogCapture log;
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    receiveAll({headed("u2", "g", 0, "a"), R"({"api":"plain"})", headed("u2", "g", 0, "")});
    QCOMPARE(accepted.count(), 0);
    QVERIFY(log.messages().isEmpty());
    QCOMPARE(agent()->getUUId(), QString());
    m_context.currentUser = &m_user;
    QVERIFY(agent()->getUUId().endsWith("_0"));
}

void tst_ChannelWithBypassAgent::resetStateRestartsCounters()
{
    QCOMPARE(agent()->getSendMsgIndex("g"), 0);
    QCOMPARE(agent()->getSendMsgIndex("g"), 1);
    QCOMPARE(agent()->getSendMsgIndex("h"), 0);
    agent()->getUUId();
    QVERIFY(agent()->getUUId().endsWith("_1"));
    agent()->slot_recvStreamFromChannel(headed("u2", "g", 7, "a"));
    agent()->resetState();
    QCOMPARE(agent()->getSendMsgIndex("g"), 0);
    QVERIFY(agent()->getUUId().endsWith("_0"));
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    receiveAll({headed("u2", "g", 1, "b"), headed("u2", "g", 2, "a")});
    QCOMPARE(accepted.count(), 2);
}

void tst_ChannelWithBypassAgent::leaveStopsListening()
{
    QSignalSpy accepted(agent(), &ChannelWithBypassAgent::signal_receiveStreamMsg);
    agent()->leave();
    emit m_channel.streamComming(R"({"api":"plain"})");
    StreamContext::deliverReceivedMessage(QStringLiteral("room_u2_main"), R"({"api":"plain"})");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(accepted.count(), 0);
    // Entered again, it listens once, not twice.
    agent()->enter(&m_channel);
    emit m_channel.streamComming(R"({"api":"again"})");
    QTRY_COMPARE(accepted.count(), 1);
    emit m_channel.streamComming(R"({"api":"marker"})");
    QTRY_COMPARE(accepted.count(), 2);
    QCOMPARE(accepted.at(1).at(0).toString(), QStringLiteral(R"({"api":"marker"})"));
}

void tst_ChannelWithBypassAgent::bypassSendGoesToTheRunningEngine()
{
    ByPassChannelManager bypass;
    bypass.sendMessage(QStringLiteral("lost"));
    TestEngine engine;
    StreamContext::streamContext = &engine;
    bypass.sendMessage(QStringLiteral(R"({"api":"gather"})"));
    StreamContext::streamContext = nullptr;
    QCOMPARE(engine.journal, QStringList{QStringLiteral(R"(_sendMessage:{"api":"gather"})")});
}

QTEST_MAIN(tst_ChannelWithBypassAgent)
#include "tst_channelwithbypassagent.moc"
