#include "channelpeer.h"
#include "messagelink.h"
#include "mosquittobroker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>

#include <atomic>
#include <memory>

#include <signal.h>

namespace {

const int waitMs = 15000;
const QString room = QStringLiteral("R");

// A member of the room in this process: a channel of the library and a
// record of its notifications, which arrive on the library's thread.
class Member final : public MsgChannelNotify, public OnlineMembersNotify
{
public:
    Member()
        : m_channel(createChannelInterface())
    {
        m_channel.load()->setNotify(this);
        m_channel.load()->setMembersNotify(this);
    }
    ~Member() { release(); }
    // Ends the channel before the member goes (releaseChannelInterface).
    void release() { releaseChannelInterface(m_channel.exchange(nullptr)); }

    ChannelInterface *operator->() const { return m_channel; }
    void enter(const QString &enterText)
    {
        m_channel.load()->enterRoom(enterText.toUtf8().constData());
    }
    // The member ends its channel from inside its login notification.
    void releaseOnLogin() { m_releaseOnLogin = true; }

    QList<QStringList> argsOf(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        QList<QStringList> found;
        for (const auto &event : m_events) {
            if (event.first == name)
                found.append(event.second);
        }
        return found;
    }
    int count(const QString &name) const { return argsOf(name).size(); }
    // The event just before the last of that name; empty when none.
    QString lastBefore(const QString &name) const
    {
        QMutexLocker lock(&m_mutex);
        for (int i = m_events.size() - 1; i > 0; --i) {
            if (m_events.at(i).first == name)
                return m_events.at(i - 1).first;
        }
        return QString();
    }

    void onStartConnect() override { record("onStartConnect"); }
    void onConnectSucess() override { record("onConnectSucess"); }
    void loginResponse() override
    {
        record("loginResponse");
        if (m_releaseOnLogin)
            releaseChannelInterface(m_channel.exchange(nullptr));
    }
    void disconnect() override { record("disconnect"); }
    void sessionLost() override { record("sessionLost"); }
    void loginFailed(int code) override
    {
        record("loginFailed", {QByteArray::number(code).constData()});
    }
    void onReciveStream(const char *type, const char *content) override
    {
        record("onReciveStream", {type, content});
    }
    // The sender the channel names, recorded as an event of its own.
    void onReciveStreamFrom(const char *sender, const char *type, const char *content) override
    {
        record("sender", {sender});
        onReciveStream(type, content);
    }
    void onReciveLowQualityMsg(const char *type, const char *message) override
    {
        record("onReciveLowQualityMsg", {type, message});
    }
    void onServerPushMessage(const char *type, const char *message) override
    {
        record("onServerPushMessage", {type, message});
    }
    void onPong(int latencyMs) override
    {
        record("onPong", {QByteArray::number(latencyMs).constData()});
    }
    void onRecvUnusualNOtify(const char *notice) override
    {
        record("onRecvUnusualNOtify", {notice});
    }
    void onKeyMessageSent(const char *name, const char *result) override
    {
        record("onKeyMessageSent", {name, result});
    }
    void onDisplayClassOperate(const char *operation, const char *unixTime) override
    {
        record("onDisplayClassOperate", {operation, unixTime});
    }
    void onScanQRCodeUpload(const char *notice) override { record("onScanQRCodeUpload", {notice}); }
    void onRecordLog(const char *, const char *) override {}
    void onMemberChanged(int count) override
    {
        record("onMemberChanged", {QByteArray::number(count).constData()});
    }
    void onRecvOnlineMemberData(const char *data) override
    {
        record("onRecvOnlineMemberData", {data});
    }
    void onRecvMemberStateChange(const char *data) override
    {
        record("onRecvMemberStateChange", {data});
    }
    void onRecvSearchResult(const char *data) override { record("onRecvSearchResult", {data}); }

private:
    void record(const QString &name, std::initializer_list<const char *> texts = {})
    {
        QStringList args;
        for (const char *text : texts)
            args << QString::fromUtf8(text);
        QMutexLocker lock(&m_mutex);
        m_events.append({name, args});
    }

    std::atomic<ChannelInterface *> m_channel;
    std::atomic<bool> m_releaseOnLogin{false};
    mutable QMutex m_mutex;
    QList<QPair<QString, QStringList>> m_events;
};

// Between a member and the broker: passes both ways until told to hold the
// broker's answers, which from then on the connections it has never pass on
// (a connection made after passes again), as a broker that stalls would
// never send them.
class AnswerHoldingProxy : public QObject
{
public:
    explicit AnswerHoldingProxy(quint16 brokerPort)
        : m_brokerPort(brokerPort)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &AnswerHoldingProxy::pass);
    }

    bool isListening() const { return m_server.isListening(); }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort());
    }
    void holdAnswers() { m_held = m_connections; }

private:
    void pass()
    {
        while (QTcpSocket *member = m_server.nextPendingConnection()) {
            auto *broker = new QTcpSocket(member);
            m_connections.append(broker);
            broker->connectToHost(QHostAddress::LocalHost, m_brokerPort);
            connect(member, &QTcpSocket::readyRead, broker, [member, broker] {
                if (broker->state() == QAbstractSocket::ConnectedState)
                    broker->write(member->readAll());
            });
            connect(broker, &QTcpSocket::connected, member, [member, broker] {
                broker->write(member->readAll());
            });
            connect(broker, &QTcpSocket::readyRead, member, [this, member, broker] {
                const QByteArray answer = broker->readAll();
                if (!m_held.contains(broker))
                    member->write(answer);
            });
            connect(member, &QTcpSocket::disconnected, member, &QObject::deleteLater);
            connect(broker, &QTcpSocket::disconnected, member, &QTcpSocket::disconnectFromHost);
        }
    }

    const quint16 m_brokerPort;
    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_connections;
    QList<QPointer<QTcpSocket>> m_held;
};

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// A client's user-state message about the actor, as it goes out.
QString userState(const QString &actorId, const QString &states)
{
    return QStringLiteral(
                   R"({"api":"userState", "actorId": "%1",  "states": %2, "version": "1.0"})")
            .arg(actorId, states);
}

// A message as the channel library puts it on the wire.
QByteArray envelope(const QString &from, const QString &content, const QString &to = QString())
{
    const QJsonObject object{{"kind", "stream"},
                             {"type", "stream"},
                             {"content", content},
                             {"from", from},
                             {"to", to}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class tst_MessageLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void messagesBetweenTwoProcesses();
    void loginFailures_data();
    void loginFailures();
    void tlsAddressIsCheckedTls();
    void membersComeAndGo();
    void keyMessagesAndRewards();
    void onlyTheServerPushes();
    void pushToOneMemberReachesItAlone();
    void messagesWaitForTheLogin();
    void memberListAndSearch();
    void raisedHandsShowInTheMemberList();
    void pongTimesTheRoundTrip();
    void reconnects();
    void releasedFromItsOwnNotification();
    void sendersAreBoundToTheirLogin_data();
    void sendersAreBoundToTheirLogin();
    void onlyTheTeacherStartsOrEndsTheClass();
    void oversizedMessagesReachNobody();
    void keyMessagesGetAResultWhenTheChannelEnds_data();
    void keyMessagesGetAResultWhenTheChannelEnds();
    void messagesWaitForAMemberWhoseConnectionWasLost();
    void keyMessageToASessionTheServerLostIsNotSent();
    void aSessionTheServerLostIsSaid();
    void aMessageSentAgainReachesTheOthersOnce();

private:
    QString enterText(const QString &userId, const QString &role = "2") const
    {
        return MosquittoBroker::enterText(
                m_broker.httpAddress(), userId, "token-" + userId, room, role);
    }
    bool startPeer(ChannelPeer &peer, const QString &userId, const QString &role = "2")
    {
        if (!peer.start())
            return false;
        peer.enterRoom(enterText(userId, role));
        return QTest::qWaitFor([&] { return peer.count("loginResponse") == 1; }, waitMs);
    }
    bool enter(Member &member, const QString &userId, const QString &role = "2")
    {
        member.enter(enterText(userId, role));
        return QTest::qWaitFor([&] { return member.count("loginResponse") == 1; }, waitMs);
    }

    MosquittoBroker m_broker;
};

void tst_MessageLink::initTestCase()
{
    for (const char *userId : {"u1", "u2", "u3"})
        m_broker.addUser(userId, QStringLiteral("token-") + userId, {room});
    m_broker.addUser("t1", "token-t1", {room}, "teacher");
    m_broker.addUser("outsider", "token-outsider", {"other-room"});
    QVERIFY(m_broker.start());
    qputenv("SSL_CERT_FILE", m_broker.certificateFile().toUtf8());
}

void tst_MessageLink::messagesBetweenTwoProcesses()
{
    Member a;
    Member c;
    ChannelPeer b;
    QVERIFY(enter(a, "u1"));
    QVERIFY(enter(c, "u3"));
    QVERIFY(startPeer(b, "u2"));
    QCOMPARE(a.count("onStartConnect"), 1);
    QCOMPARE(a.count("onConnectSucess"), 1);

    const QString text = QStringLiteral("{\"name\":\"Zoë\",\"quote\":\"\\\"\",\"cjk\":\"张\"}");
    a->sendStream("stream", text.toUtf8().constData(), "", false, false);
    a->sendStream("stream", "to u2 only", "u2", false, false);
    a->sendLowQualityMessage("netquality", "{\"q\":1}", "");
    // Messages of one sender arrive in order: once the last is in, the
    // others would be too.
    a->sendStream("stream", "last", "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(b.argsOf("onReciveStream").size(), 3, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(c.argsOf("onReciveStream").size(), 2, waitMs);

    QCOMPARE(b.argsOf("onReciveStream"),
             (QList<QStringList>{{"stream", text}, {"stream", "to u2 only"}, {"stream", "last"}}));
    QCOMPARE(b.argsOf("onReciveLowQualityMsg"), (QList<QStringList>{{"netquality", "{\"q\":1}"}}));
    QCOMPARE(c.argsOf("onReciveStream"),
             (QList<QStringList>{{"stream", text}, {"stream", "last"}}));

    // Own messages never come back: B's reply is the first A gets.
    b.sendStream("stream", "reply", "u1", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(
            a.argsOf("onReciveStream"), (QList<QStringList>{{"stream", "reply"}}), waitMs);
    QCOMPARE(a.count("onReciveLowQualityMsg"), 0);
}

void tst_MessageLink::loginFailures_data()
{
    QTest::addColumn<QString>("enterText");
    QTest::addColumn<int>("code");
    const QString address = QStringLiteral("http://127.0.0.1:%1/");
    QTest::newRow("wrong-token") << MosquittoBroker::enterText(
            m_broker.httpAddress(), "u1", "wrong", room)
                                 << 2;
    QTest::newRow("room-of-another-class") << MosquittoBroker::enterText(
            m_broker.httpAddress(), "outsider", "token-outsider", room)
                                           << 2;
    QTest::newRow("unknown-user") << MosquittoBroker::enterText(
            m_broker.httpAddress(), "nobody", "x", room)
                                  << 2;
    QTest::newRow("closed-port") << MosquittoBroker::enterText(
            address.arg(1), "u1", "token-u1", room)
                                 << 3;
    QTest::newRow("empty-text") << QString() << 1;
    QTest::newRow("not-json") << QStringLiteral("{\"address\":") << 1;
    QTest::newRow("wildcard-room")
            << MosquittoBroker::enterText(m_broker.httpAddress(), "u1", "token-u1", "#") << 1;
    QTest::newRow("other-scheme") << MosquittoBroker::enterText(
            "ftp://127.0.0.1:1/", "u1", "token-u1", room)
                                  << 1;
}

void tst_MessageLink::loginFailures()
{
    QFETCH(QString, enterText);
    QFETCH(int, code);
    Member member;
    member.enter(enterText);
    QTRY_COMPARE_WITH_TIMEOUT(
            member.argsOf("loginFailed"), QList<QStringList>{{QString::number(code)}}, waitMs);
    QCOMPARE(member.count("loginResponse"), 0);
}

void tst_MessageLink::tlsAddressIsCheckedTls()
{
    Member trusted;
    trusted.enter(MosquittoBroker::enterText(m_broker.httpsAddress(), "u1", "token-u1", room));
    QTRY_COMPARE_WITH_TIMEOUT(trusted.count("loginResponse"), 1, waitMs);

    // A server certificate nobody vouches for is refused.
    const QByteArray trust = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", "/nonexistent.pem");
    Member untrusting;
    untrusting.enter(MosquittoBroker::enterText(m_broker.httpsAddress(), "u2", "token-u2", room));
    QTRY_COMPARE_WITH_TIMEOUT(untrusting.argsOf("loginFailed"), QList<QStringList>{{"3"}}, waitMs);
    qputenv("SSL_CERT_FILE", trust);
    QCOMPARE(untrusting.count("loginResponse"), 0);

    // The plain port does not speak TLS.
    Member mismatched;
    mismatched.enter(MosquittoBroker::enterText(
            QStringLiteral("https://127.0.0.1:%1/").arg(m_broker.port()), "u3", "token-u3", room));
    QTRY_COMPARE_WITH_TIMEOUT(mismatched.argsOf("loginFailed"), QList<QStringList>{{"3"}}, waitMs);
}

void tst_MessageLink::membersComeAndGo()
{
    Member a;
    QVERIFY(enter(a, "u1"));
    QTRY_COMPARE_WITH_TIMEOUT(a.argsOf("onMemberChanged"), QList<QStringList>{{"1"}}, waitMs);
    {
        ChannelPeer b;
        QVERIFY(startPeer(b, "u2"));
        QTRY_COMPARE_WITH_TIMEOUT(a.argsOf("onMemberChanged").size(), 2, waitMs);
        b.leaveRoom();
        QTRY_COMPARE_WITH_TIMEOUT(
                a.argsOf("onMemberChanged"), (QList<QStringList>{{"1"}, {"2"}, {"1"}}), waitMs);
    }
    ChannelPeer b;
    QVERIFY(startPeer(b, "u2"));
    QTRY_COMPARE_WITH_TIMEOUT(a.argsOf("onMemberChanged").size(), 4, waitMs);
    b.kill();
    QTRY_COMPARE_WITH_TIMEOUT(a.argsOf("onMemberChanged"),
                              (QList<QStringList>{{"1"}, {"2"}, {"1"}, {"2"}, {"1"}}),
                              waitMs);

    // The state notices come on their own, not with the member counts.
    const auto states = [&a] {
        QStringList found;
        for (const QStringList &args : a.argsOf("onRecvMemberStateChange")) {
            const QJsonObject notice = parsed(args.first());
            found << QStringList{notice.value("userid").toString(),
                                 notice.value("role").toString(),
                                 notice.value("online").toString()}
                             .join(' ');
        }
        return found;
    };
    QTRY_COMPARE_WITH_TIMEOUT(states(),
                              (QStringList{"u2 student login",
                                           "u2 student logout",
                                           "u2 student login",
                                           "u2 student offline"}),
                              waitMs);
}

void tst_MessageLink::keyMessagesAndRewards()
{
    Member teacher;
    ChannelPeer student;
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(student, "u2"));

    const QByteArray start = "{\"appid\":\"1\",\"className\":\"c\",\"cmdtype\":\"start\","
                             "\"roomId\":\"R\",\"userId\":\"t1\"}";
    teacher->sendStream("class", start.constData(), "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onKeyMessageSent"),
                              (QList<QStringList>{{"startClass", "true"}}),
                              waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            student.argsOf("onReciveStream"), (QList<QStringList>{{"class", start}}), waitMs);
    // The server announces the start to the room with its own time.
    QTRY_COMPARE_WITH_TIMEOUT(student.count("onDisplayClassOperate"), 1, waitMs);
    QCOMPARE(student.argsOf("onDisplayClassOperate").first().first(), QStringLiteral("start"));
    QVERIFY(QRegularExpression("^\\d{10}\\.\\d{3}$")
                    .match(student.argsOf("onDisplayClassOperate").first().last())
                    .hasMatch());
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("onDisplayClassOperate"), 1, waitMs);

    // A student's reward is refused by the server: nobody gets it.
    QSignalSpy refused(&m_broker, &MosquittoBroker::rewardRefused);
    student.sendReward("award_new", "{\"data\":[\"u2\"],\"num\":99}", "");
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, waitMs);
    QCOMPARE(refused.first(), (QVariantList{room, "u2"}));

    const QString reward = QStringLiteral("{\"data\":[\"u2\"],\"num\":1}");
    teacher->sendReward("award_new", reward.toUtf8().constData(), "");
    const QList<QStringList> award{{"award", reward}};
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onServerPushMessage"), award, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(student.argsOf("onServerPushMessage"), award, waitMs);
    QCOMPARE(teacher->checkSendStatus(), 0);
}

// A member cannot forge a server push: the broker refuses it and nobody
// receives it, while the server's own push arrives.
void tst_MessageLink::onlyTheServerPushes()
{
    Member member;
    QVERIFY(enter(member, "u1"));
    const QByteArray forged = "{\"kind\":\"push\",\"type\":\"force_exit\",\"content\":\"{}\","
                              "\"from\":\"u2\",\"to\":\"\"}";
    const int reason = m_broker.publishAs("u2", "classdesk/R/push", forged);
    QVERIFY2(reason >= 0x80, qPrintable(QString::number(reason)));
    QVERIFY(m_broker.push(room, "push", "room_expired", "{}"));
    QTRY_COMPARE_WITH_TIMEOUT(member.argsOf("onServerPushMessage"),
                              (QList<QStringList>{{"room_expired", "{}"}}),
                              waitMs);

    QVERIFY(m_broker.push(room, "unusual", "", "{\"mtype\":\"user_delete\"}"));
    QVERIFY(m_broker.push(room, "qrcode", "", "{\"provider\":\"tuya\"}"));
    QTRY_COMPARE_WITH_TIMEOUT(member.argsOf("onScanQRCodeUpload"),
                              QList<QStringList>{{"{\"provider\":\"tuya\"}"}},
                              waitMs);
    QCOMPARE(member.argsOf("onRecvUnusualNOtify"),
             QList<QStringList>{{"{\"mtype\":\"user_delete\"}"}});
}

// The class server tells one member's session that its account signed in
// elsewhere: that member hears it as a push, the room's others do not, and
// no member can say it for the server.
void tst_MessageLink::pushToOneMemberReachesItAlone()
{
    Member told;
    QVERIFY(enter(told, "u1"));
    Member other;
    QVERIFY(enter(other, "u3"));
    const QByteArray forged = "{\"kind\":\"push\",\"type\":\"force_exit\",\"content\":\"{}\","
                              "\"from\":\"u2\",\"to\":\"\"}";
    const int reason = m_broker.publishAs("u2", "classdesk/R/push/u1", forged);
    QVERIFY2(reason >= 0x80, qPrintable(QString::number(reason)));

    m_broker.pushToMember(room, "u1", "force_exit", "{}");
    QTRY_COMPARE_WITH_TIMEOUT(
            told.argsOf("onServerPushMessage"), (QList<QStringList>{{"force_exit", "{}"}}), waitMs);
    // The room's own push comes after it to both: the other heard nothing
    // before it.
    QVERIFY(m_broker.push(room, "push", "room_expired", "{}"));
    QTRY_COMPARE_WITH_TIMEOUT(other.argsOf("onServerPushMessage"),
                              (QList<QStringList>{{"room_expired", "{}"}}),
                              waitMs);
}

void tst_MessageLink::messagesWaitForTheLogin()
{
    ChannelPeer receiver;
    QVERIFY(startPeer(receiver, "u2"));
    Member sender;
    sender.enter(enterText("u1"));
    // Sent before the login: kept and sent after it, unless dropIfOffline.
    sender->sendStream("stream", "kept", "", false, false);
    sender->sendStream("stream", "dropped", "", false, true);
    sender->sendStream("class", "{\"cmdtype\":\"end\"}", "", true, true);
    QTRY_COMPARE_WITH_TIMEOUT(sender.count("loginResponse"), 1, waitMs);
    sender->sendStream("stream", "after", "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.argsOf("onReciveStream"),
                              (QList<QStringList>{{"stream", "kept"}, {"stream", "after"}}),
                              waitMs);
    QCOMPARE(sender.argsOf("onKeyMessageSent"), (QList<QStringList>{{"endClass", "false"}}));
    QTRY_COMPARE_WITH_TIMEOUT(sender->checkSendStatus(), 0, waitMs);
}

void tst_MessageLink::memberListAndSearch()
{
    Member teacher;
    ChannelPeer first;
    ChannelPeer second;
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(first, "u2"));
    QVERIFY(startPeer(second, "u3"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"3"}, waitMs);

    teacher->requestOnlineMemberList(0, 50);
    teacher->requestOnlineMemberList(1, 50);
    teacher->searchMembers("U3");
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("onRecvSearchResult"), 1, waitMs);
    const QList<QStringList> lists = teacher.argsOf("onRecvOnlineMemberData");
    QCOMPARE(lists.size(), 2);
    const QJsonObject whole = parsed(lists.at(0).first());
    QCOMPARE(whole.value("onlinestudents").toInt(), 2);
    QCOMPARE(whole.value("from").toInt(), 0);
    QCOMPARE(whole.value("to").toInt(), 2);
    const QJsonObject entry = parsed(whole.value("data").toArray().at(0).toString());
    QCOMPARE(entry.value("uid").toString(), QStringLiteral("u2"));
    QCOMPARE(entry.value("username").toString(), QStringLiteral("name of u2"));
    const QJsonObject rest = parsed(lists.at(1).first());
    QCOMPARE(rest.value("from").toInt(), 1);
    QCOMPARE(rest.value("to").toInt(), 2);
    QCOMPARE(parsed(rest.value("data").toArray().at(0).toString()).value("uid").toString(),
             QStringLiteral("u3"));

    const QJsonObject found = parsed(teacher.argsOf("onRecvSearchResult").first().first());
    QCOMPARE(found.value("keyword").toString(), QStringLiteral("U3"));
    QCOMPARE(found.value("data").toArray().size(), 1);
}

// A student's hand stays up in the member list for as long as the
// student's own state messages say, and comes down with them or with the
// student's leave; another member's word about it moves nothing.
void tst_MessageLink::raisedHandsShowInTheMemberList()
{
    Member teacher;
    ChannelPeer student;
    auto other = std::make_unique<Member>();
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(student, "u2"));
    QVERIFY(enter(*other, "u3"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"3"}, waitMs);
    const auto handsInTheList = [&teacher] {
        const int answered = teacher.count("onRecvOnlineMemberData");
        teacher->requestOnlineMemberList(0, 50);
        QStringList hands;
        if (!QTest::qWaitFor([&] { return teacher.count("onRecvOnlineMemberData") > answered; },
                             waitMs))
            return hands;
        const QJsonObject reply = parsed(teacher.argsOf("onRecvOnlineMemberData").last().first());
        for (const QJsonValue &item : reply.value("data").toArray()) {
            const QJsonObject entry = parsed(item.toString());
            hands << QStringLiteral("%1 %2").arg(entry.value("uid").toString(),
                                                 QString::number(entry.value("handup").toInt(-1)));
        }
        return hands;
    };
    const auto heard = [&teacher](int count) {
        return QTest::qWaitFor([&] { return teacher.count("onReciveStream") == count; }, waitMs);
    };
    QCOMPARE(handsInTheList(), (QStringList{"u2 0", "u3 0"}));

    student.sendStream("stream",
                       userState("u2", R"({"cmd": "handup","result": 1,"needAck": 0})"),
                       "t1",
                       false,
                       false);
    QVERIFY(heard(1));
    QCOMPARE(handsInTheList(), (QStringList{"u2 1", "u3 0"}));
    // The list asked again later still has it.
    QCOMPARE(handsInTheList(), (QStringList{"u2 1", "u3 0"}));

    // u3 raises its own hand, then says u2's is down: that moves neither.
    const QByteArray raiseOwn = userState("u3", R"({"cmd": "sync","handup": 1})").toUtf8();
    (*other)->sendStream("stream", raiseOwn.constData(), "", false, false);
    const QByteArray lowerTheOther = userState("u2", R"({"cmd": "handup","result": 0})").toUtf8();
    (*other)->sendStream("stream", lowerTheOther.constData(), "t1", false, false);
    QVERIFY(heard(3));
    QCOMPARE(handsInTheList(), (QStringList{"u2 1", "u3 1"}));

    student.sendStream("stream",
                       userState("u2", R"({"cmd": "handup","result": 0,"needAck": 0})"),
                       "t1",
                       false,
                       false);
    QVERIFY(heard(4));
    QCOMPARE(handsInTheList(), (QStringList{"u2 0", "u3 1"}));

    // Gone and back: the member returns with its hand down.
    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"2"}, waitMs);
    Member back;
    QVERIFY(enter(back, "u3"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"3"}, waitMs);
    QCOMPARE(handsInTheList(), (QStringList{"u2 0", "u3 0"}));
}

void tst_MessageLink::pongTimesTheRoundTrip()
{
    qputenv("MESSAGELINK_TIME_SCALE", "0.02");
    Member member;
    qunsetenv("MESSAGELINK_TIME_SCALE");
    QVERIFY(enter(member, "u1"));
    QTRY_VERIFY_WITH_TIMEOUT(member.count("onPong") >= 2, waitMs);
    QVERIFY(member.argsOf("onPong").first().first().toInt() >= 0);
}

void tst_MessageLink::reconnects()
{
    Member member;
    ChannelPeer other;
    QVERIFY(enter(member, "u1"));
    QVERIFY(startPeer(other, "u2"));
    QTRY_COMPARE_WITH_TIMEOUT(other.argsOf("onMemberChanged").last(), QStringList{"2"}, waitMs);

    // Over another address the member leaves and comes back for the others.
    member->reconnectWithAddress(m_broker.httpsAddress().toUtf8().constData());
    QTRY_COMPARE_WITH_TIMEOUT(member.count("loginResponse"), 2, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            other.argsOf("onMemberChanged"), (QList<QStringList>{{"2"}, {"1"}, {"2"}}), waitMs);

    // The server goes away and comes back: the library reconnects by itself,
    // and a key message sent meanwhile goes out then.
    m_broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(member.count("disconnect"), 1, waitMs);
    member->sendStream("class", "{\"cmdtype\":\"end\"}", "", true, false);
    QCOMPARE(member.count("onKeyMessageSent"), 0);
    QVERIFY(m_broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(member.count("loginResponse"), 3, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            member.argsOf("onKeyMessageSent"), (QList<QStringList>{{"endClass", "true"}}), waitMs);
    QCOMPARE(member.count("loginFailed"), 0);
}

void tst_MessageLink::releasedFromItsOwnNotification()
{
    ChannelPeer other;
    QVERIFY(startPeer(other, "u2"));
    Member member;
    member.releaseOnLogin();
    QVERIFY(enter(member, "u1"));
    // The channel leaves the room, and the member count that follows the
    // login is never reported.
    QTRY_COMPARE_WITH_TIMEOUT(
            other.argsOf("onMemberChanged"), (QList<QStringList>{{"1"}, {"2"}, {"1"}}), waitMs);
    QCOMPARE(member.count("onMemberChanged"), 0);
}

// Each member publishes under its own id only: the broker refuses the
// others' topics, the library drops a message whose text names another
// sender than its topic, and tells the receiver the sender the topic names.
void tst_MessageLink::sendersAreBoundToTheirLogin_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("delivered");
    const QString named = QStringLiteral(R"({"api":"timer","msg_sender":"%1"})");
    QTest::newRow("own-room-topic") << "classdesk/R/all/u2"
                                    << "u2" << named.arg("u2") << true << true;
    QTest::newRow("own-directed-topic") << "classdesk/R/user/u1/u2"
                                        << "u2"
                                        << R"({"api":"x"})" << true << true;
    QTest::newRow("teachers-room-topic") << "classdesk/R/all/t1"
                                         << "t1" << named.arg("t1") << false << false;
    QTest::newRow("teachers-directed-topic") << "classdesk/R/user/u1/t1"
                                             << "t1" << named.arg("t1") << false << false;
    QTest::newRow("room-topic-naming-nobody") << "classdesk/R/all"
                                              << "t1" << named.arg("t1") << false << false;
    QTest::newRow("envelope-naming-the-teacher") << "classdesk/R/all/u2"
                                                 << "t1"
                                                 << R"({"api":"x"})" << true << false;
    QTest::newRow("content-naming-the-teacher") << "classdesk/R/all/u2"
                                                << "u2" << named.arg("t1") << true << false;
    QTest::newRow("escaped-key-naming-the-teacher")
            << "classdesk/R/all/u2"
            << "u2"
            << R"({"api":"timer","msg\u005fsender":"t1"})" << true << false;
}

void tst_MessageLink::sendersAreBoundToTheirLogin()
{
    QFETCH(QString, topic);
    QFETCH(QString, from);
    QFETCH(QString, content);
    QFETCH(bool, accepted);
    QFETCH(bool, delivered);
    Member receiver;
    QVERIFY(enter(receiver, "u1"));
    const int reason = m_broker.publishAs("u2", topic, envelope(from, content, "u1"));
    QVERIFY2(reason >= 0, "u2 did not get in");
    QCOMPARE(reason < 0x80, accepted);
    // What u2 sends next arrives after it.
    QCOMPARE(m_broker.publishAs("u2", "classdesk/R/all/u2", envelope("u2", "next")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
            receiver.argsOf("onReciveStream").contains(QStringList{"stream", "next"}), waitMs);
    QList<QStringList> expected{{"stream", "next"}};
    if (delivered)
        expected.prepend({"stream", content});
    QCOMPARE(receiver.argsOf("onReciveStream"), expected);
    for (const QStringList &sender : receiver.argsOf("sender"))
        QCOMPARE(sender, QStringList{"u2"});
    QCOMPARE(receiver.count("sender"), expected.size());
}

// The server announces a class start or end only when the class's teacher
// sent it, whatever the message says.
void tst_MessageLink::onlyTheTeacherStartsOrEndsTheClass()
{
    Member student;
    ChannelPeer teacher;
    QVERIFY(enter(student, "u1"));
    QVERIFY(startPeer(teacher, "t1", "1"));
    student->sendStream(
            "class", R"({"cmdtype":"end","roomId":"R","userId":"t1"})", "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(
            student.argsOf("onKeyMessageSent"), (QList<QStringList>{{"endClass", "true"}}), waitMs);
    teacher.sendStream(
            "class", R"({"cmdtype":"start","roomId":"R","userId":"t1"})", "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(student.count("onDisplayClassOperate"), 1, waitMs);
    QCOMPARE(student.argsOf("onDisplayClassOperate").first().first(), QStringLiteral("start"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("onDisplayClassOperate"), 1, waitMs);
    QCOMPARE(teacher.argsOf("onDisplayClassOperate").first().first(), QStringLiteral("start"));
}

// A message larger than a member may send is refused where it is sent, and
// the broker cuts off a client that sends one anyway: nobody receives it.
void tst_MessageLink::oversizedMessagesReachNobody()
{
    Member sender;
    ChannelPeer receiver;
    QVERIFY(enter(sender, "u1"));
    QVERIFY(startPeer(receiver, "u2"));
    const QByteArray oversized(300 * 1024, 'o');
    const QByteArray largest(200 * 1024, 'l');
    sender->sendStream("stream", oversized.constData(), "", true, false);
    sender->sendStream("stream", largest.constData(), "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(sender.argsOf("onKeyMessageSent"),
                              (QList<QStringList>{{"stream", "false"}, {"stream", "true"}}),
                              waitMs);

    // MQTT 3.1.1 does not tell a client the broker's limit.
    QTemporaryFile payload;
    QVERIFY(payload.open());
    payload.write(envelope("u3", QString(1024 * 1024, 'x')));
    payload.close();
    QProcess publisher;
    publisher.setProcessChannelMode(QProcess::MergedChannels);
    publisher.start("mosquitto_pub",
                    {"-h",
                     "127.0.0.1",
                     "-p",
                     QString::number(m_broker.port()),
                     "-V",
                     "mqttv311",
                     "-q",
                     "1",
                     "-u",
                     "u3",
                     "-P",
                     "token-u3",
                     "-t",
                     "classdesk/R/all/u3",
                     "-f",
                     payload.fileName()});
    QVERIFY(publisher.waitForFinished(waitMs));

    sender->sendStream("stream", "after", "", false, false);
    QTRY_COMPARE_WITH_TIMEOUT(receiver.count("onReciveStream"), 2, waitMs);
    QCOMPARE(receiver.argsOf("onReciveStream"),
             (QList<QStringList>{{"stream", QString::fromLatin1(largest)}, {"stream", "after"}}));
}

// Every key message gets its result by the time the channel leaves the
// room, also when it waited for a server that is gone.
void tst_MessageLink::keyMessagesGetAResultWhenTheChannelEnds_data()
{
    QTest::addColumn<bool>("release");
    QTest::newRow("leave") << false;
    QTest::newRow("release") << true;
}

void tst_MessageLink::keyMessagesGetAResultWhenTheChannelEnds()
{
    QFETCH(bool, release);
    Member member;
    QVERIFY(enter(member, "u1"));
    m_broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(member.count("disconnect"), 1, waitMs);
    member->sendStream("class", R"({"cmdtype":"end"})", "", true, false);
    member->sendStream("stream", "offline", "", true, false);
    QCOMPARE(member.count("onKeyMessageSent"), 0);
    if (release)
        member.release();
    else
        member->leaveRoom();
    const QList<QStringList> failed{{"endClass", "false"}, {"stream", "false"}};
    QTRY_COMPARE_WITH_TIMEOUT(member.argsOf("onKeyMessageSent"), failed, waitMs);
    QVERIFY(m_broker.start());
}

// The server keeps the session of a member whose connection it lost: what
// was sent to the member meanwhile reaches it when it is back.
void tst_MessageLink::messagesWaitForAMemberWhoseConnectionWasLost()
{
    Member teacher;
    ChannelPeer student;
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(student, "u2"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"2"}, waitMs);

    // The student's machine stands still until the server gives it up.
    QCOMPARE(::kill(pid_t(student.processId()), SIGSTOP), 0);
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"1"}, waitMs);
    teacher->sendStream("stream", "to the room", "", true, false);
    teacher->sendStream("stream", "to u2", "u2", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onKeyMessageSent"),
                              (QList<QStringList>{{"stream", "true"}, {"stream", "true"}}),
                              waitMs);

    QCOMPARE(::kill(pid_t(student.processId()), SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(student.count("loginResponse"), 2, waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(student.argsOf("onReciveStream"),
                              (QList<QStringList>{{"stream", "to the room"}, {"stream", "to u2"}}),
                              waitMs);
    QCOMPARE(student.count("sessionLost"), 0);
}

// A server started again knows none of the sessions it had: a key message
// to a member that is not back yet reaches nobody, and is not reported sent.
void tst_MessageLink::keyMessageToASessionTheServerLostIsNotSent()
{
    Member teacher;
    ChannelPeer student;
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(student, "u2"));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.argsOf("onMemberChanged").last(), QStringList{"2"}, waitMs);

    // The student stands still while the server restarts, so it is not back.
    QCOMPARE(::kill(pid_t(student.processId()), SIGSTOP), 0);
    m_broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("disconnect"), 1, waitMs);
    QVERIFY(m_broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("loginResponse"), 2, waitMs);
    teacher->sendStream("stream", "to u2", "u2", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(
            teacher.argsOf("onKeyMessageSent"), (QList<QStringList>{{"stream", "false"}}), waitMs);

    QCOMPARE(::kill(pid_t(student.processId()), SIGCONT), 0);
    QTRY_COMPARE_WITH_TIMEOUT(student.count("loginResponse"), 2, waitMs);
}

// Back on a server started again, each member is told that its session was
// lost, just before it is in the room again, so that it can say again what
// the others should know of it; its first login is no such return.
void tst_MessageLink::aSessionTheServerLostIsSaid()
{
    Member teacher;
    ChannelPeer student;
    QVERIFY(enter(teacher, "t1", "1"));
    QVERIFY(startPeer(student, "u2"));
    QCOMPARE(teacher.count("sessionLost"), 0);
    QCOMPARE(student.count("sessionLost"), 0);

    m_broker.stop();
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("disconnect"), 1, waitMs);
    QVERIFY(m_broker.start());
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("loginResponse"), 2, waitMs);
    QCOMPARE(teacher.count("sessionLost"), 1);
    QCOMPARE(teacher.lastBefore("loginResponse"), QStringLiteral("sessionLost"));
    QTRY_COMPARE_WITH_TIMEOUT(student.count("loginResponse"), 2, waitMs);
    QCOMPARE(student.count("sessionLost"), 1);
}

QTEST_GUILESS_MAIN(tst_MessageLink)
// The acknowledgement of a message the broker took never reaches its
// sender, as when the broker stalls past the channel's keep-alive: the
// sender connects again and sends it again. The other member still gets it
// once.
void tst_MessageLink::aMessageSentAgainReachesTheOthersOnce()
{
    AnswerHoldingProxy proxy(m_broker.port());
    QVERIFY(proxy.isListening());
    Member teacher;
    Member student;
    teacher.enter(MosquittoBroker::enterText(
            proxy.address(), "t1", "token-t1", room, QStringLiteral("1")));
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("loginResponse"), 1, waitMs);
    QVERIFY(enter(student, "u1"));

    proxy.holdAnswers();
    teacher->sendStream("stream", "once", "", true, false);
    QTRY_COMPARE_WITH_TIMEOUT(
            student.argsOf("onReciveStream"), (QList<QStringList>{{"stream", "once"}}), waitMs);
    // Sent again on its next connection, and taken there.
    QTRY_COMPARE_WITH_TIMEOUT(teacher.count("loginResponse"), 2, 4 * waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            teacher.argsOf("onKeyMessageSent"), (QList<QStringList>{{"stream", "true"}}), waitMs);
    teacher->sendStream("stream", "last", "", false, false);
    QTRY_VERIFY_WITH_TIMEOUT(student.argsOf("onReciveStream").contains({"stream", "last"}), waitMs);
    QCOMPARE(student.argsOf("onReciveStream"),
             (QList<QStringList>{{"stream", "once"}, {"stream", "last"}}));
}

#include "tst_messagelink.moc"
