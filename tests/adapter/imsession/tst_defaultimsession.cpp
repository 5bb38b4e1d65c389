#include "recordingchannel.h"
#include "reportrecorder.h"
#include "testengine.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/imsession/imsessiontoolbase.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The document session as the flush sees it: its held state goes out
// through the session when the class starts.
class HeldDocumentSession : public DefaultOnlineDocSession
{
public:
    void enableSend() override
    {
        ++enableSends;
        ImSession::imSession->sendInclassMessage(QStringLiteral("doc"), QStringLiteral("d"));
    }
    int enableSends = 0;
};

// Records what the in-class session tells the stream session.
class RecordingStreamSession : public DefaultStreamSession
{
public:
    void close() override { calls.append(QStringLiteral("close")); }
    void onEnableSend(bool enabled) override
    {
        calls.append(QStringLiteral("onEnableSend:") + (enabled ? "1" : "0"));
    }
    void onUserJoined(const QString &userId, const QString &actorType) override
    {
        calls.append(QStringLiteral("onUserJoined:%1,%2").arg(userId, actorType));
    }
    void onUserLeft(const QString &userId) override
    {
        calls.append(QStringLiteral("onUserLeft:") + userId);
    }
    void sendCachedStreamInfo(const QString &userId, bool reset) override
    {
        calls.append(QStringLiteral("sendCachedStreamInfo:%1,%2").arg(userId).arg(reset));
        // What the stream session sends goes out between the joinAck and the
        // session's sync messages.
        ImSession::imSession->sendStreamMessage(QStringLiteral("cached"), userId, false);
    }
    void sendSyncStateMsg(const QString &userId) override
    {
        calls.append(QStringLiteral("sendSyncStateMsg:") + userId);
    }
    void processReceivedMessage(const QString &message) override
    {
        calls.append(QStringLiteral("processReceivedMessage:") + message);
    }
    void processControlMessage(int kind, const QString &) override
    {
        calls.append(QStringLiteral("processControlMessage:%1").arg(kind));
    }
    QStringList calls;
};

// A class tool that writes down what reaches its handlers.
class RecordingTool : public ImSessionToolBase
{
public:
    explicit RecordingTool(const QString &api)
        : m_api(api)
    {}
    QString getApiName() const override { return m_api; }
    QStringList handled;

protected:
    void dealRecvMessage(const QString &message) override { handled << "message:" + message; }
    void dealStudentJoin(const QString &id, const QString &) override
    {
        handled << "studentJoin:" + id;
    }
    void dealStudentJoinAck(const QString &id, const QString &) override
    {
        handled << "studentJoinAck:" + id;
    }
    void dealTeacherJoinAck(const QString &id, const QString &) override
    {
        handled << "teacherJoinAck:" + id;
    }
    void dealTeacherJoin(const QString &id, const QString &) override
    {
        handled << "teacherJoin:" + id;
    }
    void dealTeacherLeave(const QString &id) override { handled << "teacherLeave:" + id; }
    void dealStudentLeave(const QString &id) override { handled << "studentLeave:" + id; }
    void dealSyncStateRequest(const QString &id) override { handled << "syncState:" + id; }

private:
    QString m_api;
};

// Writes down the session's receiving signals as "name(arguments)".
class SignalLog : public QObject
{
public:
    explicit SignalLog(ImSession *session)
    {
        const auto two = [this](const char *name) {
            return [this, name](const QString &a, const QString &b) {
                entries << QStringLiteral("%1(%2|%3)").arg(QLatin1String(name), a, compact(b));
            };
        };
        const auto command = [this](const char *name) {
            return [this,
                    name](const QString &command, const QString &version, const QString &sender) {
                entries << QStringLiteral("%1(%2|%3|%4)")
                                   .arg(QLatin1String(name), compact(command), version, sender);
            };
        };
        connect(session, &ImSession::signal_onSetScribbleColor, this, [this](unsigned int color) {
            entries << QStringLiteral("scribbleColor(%1)").arg(color);
        });
        connect(session, &ImSession::signal_onSetSlideVisible, this, [this](bool visible) {
            entries << QStringLiteral("slideVisible(%1)").arg(visible);
        });
        connect(session, &ImSession::signal_onSetMainStreamVisible, this, [this](bool visible) {
            entries << QStringLiteral("mainStreamVisible(%1)").arg(visible);
        });
        connect(session, &ImSession::signal_workingSpace, this, [this](int width, int height) {
            entries << QStringLiteral("workingSpace(%1|%2)").arg(width).arg(height);
        });
        connect(session, &ImSession::signal_onReceivedUserState, this, two("userState"));
        connect(session, &ImSession::signal_onRecievedUnKnownCmd, this, two("unknown"));
        connect(session, &ImSession::signal_streamServiceSync, this, two("streamServiceSync"));
        connect(session, &ImSession::signal_onRecivedOnlineDocCmd, this, command("onlineDoc"));
        connect(session, &ImSession::signal_onRecivedOnlineTestCmd, this, command("onlineTest"));
        connect(session, &ImSession::signal_onRecievedTimerCmd, this, command("timer"));
        connect(session, &ImSession::signal_onRecievedResponderCmd, this, command("responder"));
        connect(session, &ImSession::signal_largeClassSignIn, this, command("signIn"));
        connect(session, &ImSession::signal_largeClassSignOut, this, command("signOut"));
        connect(session, &ImSession::signal_onRecievedDiceCmd, this, command("dice"));
        connect(session, &ImSession::signal_onRecievedOnlineReadCmd, this, command("onlineRead"));
        connect(session, &ImSession::signal_onRecievedRedPacketCmd, this, command("redPacket"));
        using MessageSignal = void (ImSession::*)(const QString &);
        const std::pair<MessageSignal, const char *> messageSignals[]
                = {{&ImSession::signal_userJoined, "userJoined"},
                   {&ImSession::signal_teacherJoined, "teacherJoined"},
                   {&ImSession::signal_userLeft, "userLeft"},
                   {&ImSession::signal_userJoinedAck, "userJoinedAck"},
                   {&ImSession::signal_teacherJoinedAck, "teacherJoinedAck"},
                   {&ImSession::signal_messageReceived, "messageReceived"}};
        for (const auto &[signal, name] : messageSignals) {
            connect(session, signal, this, [this, name = name](const QString &) {
                entries << QLatin1String(name);
            });
        }
    }

    // Object texts in one form, whatever form the session gives them in.
    static QString compact(const QString &text)
    {
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        return document.isObject() ? QString::fromUtf8(document.toJson(QJsonDocument::Compact))
                                   : text;
    }

    QStringList entries;
};

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

using Path = std::function<void(DefaultImSession &, const QString &)>;

// Every send path of the session under one name, each sending "m" to "t".
QHash<QString, Path> allSendPaths()
{
    const QString target = QStringLiteral("t");
    return {
            {"sendStreamMessage",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendStreamMessage(m, target, false);
             }},
            {"sendStreamMessageWithCache",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendStreamMessageWithCache(m, target);
             }},
            {"sendStreamMessageWithByPass",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendStreamMessageWithByPass(m, target);
             }},
            {"sendMessageAfterJoin",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendMessageAfterJoin(m, target);
             }},
            {"sendMessageAfterJoinWithByPass",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendMessageAfterJoinWithByPass(m, target);
             }},
            {"sendInclassMessage",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendInclassMessage(m, target);
             }},
            {"sendInclassMessageWithCache",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendInclassMessageWithCache(m, target);
             }},
            {"sendInclassMessageWithByPass",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendInclassMessageWithByPass(m, target);
             }},
            {"sendSyncMsgToUser",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendSyncMsgToUser(m, target);
             }},
            {"sendMessageWithByPassChannel",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendMessageWithByPassChannel(m, target);
             }},
            {"sendStreamMsgByChannel",
             [target](DefaultImSession &s, const QString &m) {
                 s.sendStreamMsgByChannel(m, target, false);
             }},
    };
}

} // namespace

class tst_DefaultImSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void joinMessageText();
    void joinSendsOnceWhenSendingStarts_data();
    void joinSendsOnceWhenSendingStarts();
    void joinRefusals();
    void rejoin();
    void joinIsSaidAgainWhenTheServerLostTheSession_data();
    void joinIsSaidAgainWhenTheServerLostTheSession();
    void sendPaths_data();
    void sendPaths();
    void lowQualityPath();
    void flushOrder();
    void bypassCopy();
    void leaveBeforeStart();
    void leaveAfterStart();
    void closeLeavesFirst();
    void repeatedStartAndEarlyClassStart();
    void experienceLessonSaysNothing();

    // Receiving and dispatching.
    void dispatch_data();
    void dispatch();
    void receivingGates();
    void joins_data();
    void joins();
    void joinAckText();
    void leaveAndJoinAck();
    void syncStateRequests_data();
    void syncStateRequests();
    void rewardPush();
    void registry();

    // Command senders.
    void heldCommands();
    void droppedCommands();
    void commandTexts();

private:
    // Delivers a message as the channel-and-engine merge would.
    void receive(const QString &message);
    void setParameter(const char *key, const QString &value);
    bool joinAsStudent();
    bool joinAs(const QString &actorType);
    // Joins and brings the session to the given state: "joined", "started",
    // "enabled" (started, sending on without the class), "enabled as teacher"
    // (the same, joined as the class's teacher) or "running".
    void reach(const QString &state);

    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"u1","type":"student"})")};
    ClassEntry m_class{QStringLiteral(R"({"id":"r9"})")};
    std::unique_ptr<DefaultImSession> m_session;
    RecordingChannel *m_channel = nullptr;
    RecordingStreamSession m_streamSession;
    HeldDocumentSession m_documents;
};

void tst_DefaultImSession::initTestCase()
{
    ClientContext::clientContext = &m_context;
    m_channel = RecordingChannel::enter(MsgChannelManager::instance(), true);
    QVERIFY(m_channel);
}

void tst_DefaultImSession::init()
{
    m_context.currentUser = &m_user;
    m_context.currentClass = &m_class;
    m_class.teacherId = QStringLiteral("t1");
    m_class.lessonType = 0;
    m_context.appMode = AppMode1vsN;
    m_context.streamService = QStringLiteral("trtc");
    m_context.groupId.clear();
    m_context.groupName.clear();
    setParameter("streamSessionEnabledAfterJoinClass", QString());
    m_session = std::make_unique<DefaultImSession>();
    m_session->setTimeScale(0.01);
    ImSession::imSession = m_session.get();
    StreamContext::streamSession = &m_streamSession;
    OnlineDocSession::docSession = &m_documents;
    m_streamSession.calls.clear();
    m_documents.enableSends = 0;
    m_channel->clear();
    m_session->open(QStringLiteral("classroom"));
}

void tst_DefaultImSession::cleanup()
{
    OnlineDocSession::docSession = nullptr;
    StreamContext::streamSession = nullptr;
    ImSession::imSession = nullptr;
    m_session.reset();
    m_context.currentClass = nullptr;
    m_context.currentUser = nullptr;
}

void tst_DefaultImSession::setParameter(const char *key, const QString &value)
{
    m_context.setParameter(QLatin1String(key), value);
}

bool tst_DefaultImSession::joinAsStudent()
{
    return joinAs(QStringLiteral("student"));
}

bool tst_DefaultImSession::joinAs(const QString &actorType)
{
    return m_session->join(QStringLiteral("u1"),
                           QStringLiteral("Ann"),
                           actorType,
                           QStringLiteral("app"),
                           QStringLiteral("r9"));
}

void tst_DefaultImSession::reach(const QString &state)
{
    const bool teacher = state == QLatin1String("enabled as teacher");
    setParameter("streamSessionEnabledAfterJoinClass",
                 state == QLatin1String("enabled") || teacher ? QStringLiteral("true") : QString());
    QVERIFY(teacher ? joinAs(QStringLiteral("teacher")) : joinAsStudent());
    if (state != QLatin1String("joined"))
        m_session->startSession();
    if (state == QLatin1String("running"))
        m_session->classStarted(true);
    m_channel->clear();
}

void tst_DefaultImSession::joinMessageText()
{
    setParameter("streamSessionEnabledAfterJoinClass", QStringLiteral("true"));
    m_context.groupId = QStringLiteral("g1");
    m_context.groupName = QStringLiteral("G%1");
    QSignalSpy joined(m_session.get(), &ImSession::signal_joined);
    QVERIFY(m_session->join(QStringLiteral("u1"),
                            QStringLiteral("A\"b%5"),
                            QStringLiteral("student"),
                            QStringLiteral("app"),
                            QStringLiteral("r9")));
    QCOMPARE(joined.count(), 1);
    QCOMPARE(joined.first().first().toString(), QStringLiteral("r9"));
    QVERIFY(m_channel->sent.isEmpty()); // waits for the session start
    m_session->startSession();

    QCOMPARE(
            m_channel->messages(),
            QStringList{QStringLiteral(
                    "{\"api\":\"join\", \"actorId\": \"u1\", \"actorName\": \"A\\\"b%5\", "
                    R"("actorType": "student", )"
                    R"("appId": "app", "roomId": "r9", "streamService": "trtc",  )"
                    R"("supportStreamServices": "trtc;zego;rtc;qx", "groupId": "r9_g1", )"
                    R"("groupName": "G%1",  "canTalk": 1,  "clientType": "mac",  "version": 5 })")});
    QCOMPARE(m_channel->sent.first().type, QStringLiteral("stream"));
    QCOMPARE(m_session->actorName(), QStringLiteral("A\"b%5"));
}

void tst_DefaultImSession::joinSendsOnceWhenSendingStarts_data()
{
    QTest::addColumn<QString>("enabledAfterJoin");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("joinsAtSessionStart");
    QTest::addColumn<QString>("destination");

    QTest::newRow("enabled-after-join") << "true" << int(AppMode1vsN) << 1 << "";
    QTest::newRow("at-class-start") << "" << int(AppMode1vsN) << 0 << "";
    QTest::newRow("large-class-to-teacher") << "true" << int(AppModeLargeClass) << 1 << "t1";
}

void tst_DefaultImSession::joinSendsOnceWhenSendingStarts()
{
    QFETCH(QString, enabledAfterJoin);
    QFETCH(int, appMode);
    QFETCH(int, joinsAtSessionStart);
    QFETCH(QString, destination);
    m_context.appMode = appMode;
    setParameter("streamSessionEnabledAfterJoinClass", enabledAfterJoin);

    QVERIFY(joinAsStudent());
    QSignalSpy started(m_session.get(), &ImSession::signal_sessionStarted);
    m_session->startSession();
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_channel->sent.size(), joinsAtSessionStart);
    m_session->classStarted(true);
    m_session->classStarted(true);
    // Each flush lets the document session send too ("doc").
    QCOMPARE(m_channel->messages().filter(QStringLiteral("\"join\"")).size(), 1);
    QCOMPARE(parsed(m_channel->sent.first().message).value("api").toString(),
             QStringLiteral("join"));
    QCOMPARE(m_channel->sent.first().target, destination);
    QCOMPARE(m_streamSession.calls.last(), QStringLiteral("onEnableSend:1"));
}

void tst_DefaultImSession::joinRefusals()
{
    DefaultImSession closed;
    QVERIFY(!closed.join("u1", "Ann", "student", "app", "r9"));
    QVERIFY(!closed.isJoined());

    QVERIFY(joinAsStudent());
    QVERIFY(!m_session->join("u2", "Bob", "teacher", "app2", "r2"));
    QCOMPARE(m_session->actorId(), QStringLiteral("u1"));
    QCOMPARE(m_session->roomId(), QStringLiteral("r9"));

    // Without a class the join is taken but nothing is sent or held.
    m_session->leave();
    m_context.currentClass = nullptr;
    setParameter("streamSessionEnabledAfterJoinClass", QStringLiteral("true"));
    QVERIFY(joinAsStudent());
    m_session->startSession();
    QVERIFY(m_channel->sent.isEmpty());
}

void tst_DefaultImSession::rejoin()
{
    m_context.groupName = QStringLiteral("G");
    QVERIFY(!m_session->rejoin(QStringLiteral("t1")));
    QVERIFY(m_session->join("u1", "A\"b", "student", "app", "r9"));
    m_session->startSession();
    QVERIFY(!m_session->rejoin(QStringLiteral("t1"))); // sending not on yet
    m_session->classStarted(true);
    m_channel->clear();

    QVERIFY(m_session->rejoin(QStringLiteral("t1")));
    QCOMPARE(m_channel->sent.size(), 1);
    QCOMPARE(m_channel->sent.first().target, QStringLiteral("t1"));
    QCOMPARE(m_channel->sent.first().message,
             QStringLiteral("{\"api\":\"join\", \"actorId\": \"u1\", \"actorName\": \"A\\\"b\", "
                            R"("actorType": "student", )"
                            R"("appId": "app", "roomId": "r9", "groupId": "", "groupName": "G", )"
                            R"("for": "rejoin", "version": 1, "canTalk": 1 })"));
}

void tst_DefaultImSession::joinIsSaidAgainWhenTheServerLostTheSession_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("sessionLost");
    QTest::addColumn<QStringList>("joinedTo");
    QTest::newRow("session-lost") << int(AppMode1vsN) << true << QStringList{QString()};
    QTest::newRow("session-lost-in-a-large-class")
            << int(AppModeLargeClass) << true << QStringList{QStringLiteral("t1")};
    QTest::newRow("session-kept") << int(AppMode1vsN) << false << QStringList();
}

// Back on a server that kept nothing of the channel's session, the member
// says its join again where its first join went: the others' answers bring
// back who missed whom.
void tst_DefaultImSession::joinIsSaidAgainWhenTheServerLostTheSession()
{
    QFETCH(int, appMode);
    QFETCH(bool, sessionLost);
    QFETCH(QStringList, joinedTo);
    m_context.appMode = appMode;
    reach(QStringLiteral("running"));
    QSignalSpy loggedIn(MsgChannelManager::instance()->getSignalNotifier(),
                        &ChannelSignals::streamLogInSuccess);
    if (sessionLost)
        emit m_channel->signal_sessionLost();
    emit m_channel->signal_loginResponse();
    QTRY_COMPARE(loggedIn.count(), 1);

    QStringList targets;
    for (const RecordingChannel::Sent &sent : qAsConst(m_channel->sent)) {
        const QJsonObject message = parsed(sent.message);
        if (message.value("api").toString() == QLatin1String("join")) {
            QCOMPARE(message.value("for").toString(), QStringLiteral("rejoin"));
            targets.append(sent.target);
        }
    }
    QCOMPARE(targets, joinedTo);
}

void tst_DefaultImSession::sendPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("outcome"); // sent, held (until the class runs) or dropped

    const QStringList states{"joined", "started", "enabled", "running"};
    const QHash<QString, QStringList> outcomes{
            {"sendStreamMessage", {"dropped", "sent", "sent", "sent"}},
            {"sendStreamMessageWithCache", {"held", "sent", "sent", "sent"}},
            {"sendStreamMessageWithByPass", {"dropped", "sent", "sent", "sent"}},
            {"sendMessageAfterJoin", {"dropped", "dropped", "sent", "sent"}},
            {"sendMessageAfterJoinWithByPass", {"dropped", "dropped", "sent", "sent"}},
            {"sendInclassMessage", {"dropped", "dropped", "dropped", "sent"}},
            {"sendInclassMessageWithCache", {"held", "held", "held", "sent"}},
            {"sendInclassMessageWithByPass", {"held", "held", "held", "sent"}},
            {"sendSyncMsgToUser", {"dropped", "sent", "sent", "sent"}},
            {"sendMessageWithByPassChannel", {"sent", "sent", "sent", "sent"}},
            {"sendStreamMsgByChannel", {"sent", "sent", "sent", "sent"}},
    };
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        for (int i = 0; i < states.size(); ++i) {
            const QByteArray tag = (it.key() + QLatin1Char('-') + states.at(i)).toUtf8();
            QTest::newRow(tag.constData()) << it.key() << states.at(i) << it.value().at(i);
        }
    }
}

void tst_DefaultImSession::sendPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, state);
    QFETCH(QString, outcome);
    reach(state);

    allSendPaths().value(path)(*m_session, QStringLiteral("m"));
    const bool sentNow = m_channel->messages().contains(QStringLiteral("m"));
    QCOMPARE(sentNow, outcome == QLatin1String("sent"));
    if (sentNow)
        QCOMPARE(m_channel->sent.last().target, QStringLiteral("t"));

    // Whatever was held goes out once the session and the class run.
    m_channel->clear();
    m_session->startSession();
    m_session->classStarted(true);
    QCOMPARE(m_channel->messages().count(QStringLiteral("m")), outcome == "held" ? 1 : 0);
}

void tst_DefaultImSession::lowQualityPath()
{
    QVERIFY(joinAsStudent());
    m_session->sendLowQualityMessage("subType", "q0", "t");
    m_session->startSession();
    m_session->sendLowQualityMessage("subType", "q1", "t");
    QCOMPARE(m_channel->lowQuality.size(), 1);
    QCOMPARE(m_channel->lowQuality.first().type, QStringLiteral("subType"));
    QCOMPARE(m_channel->lowQuality.first().message, QStringLiteral("q1"));
    QVERIFY(m_channel->sent.isEmpty());
}

void tst_DefaultImSession::flushOrder()
{
    TestEngine engine;
    StreamContext::streamContext = &engine;
    m_context.appMode = AppModeLargeClass; // the join goes to the teacher
    QVERIFY(joinAsStudent());
    m_session->sendInclassMessageWithCache("c1", "t2");
    m_session->sendStreamMessageWithCache("s1", "t3");
    m_session->sendInclassMessageWithByPass("c2", "");
    m_session->sendStreamMessageWithCache("s2", "");
    m_session->startSession(); // sending waits for the class
    QVERIFY(m_channel->sent.isEmpty());
    QCOMPARE(m_documents.enableSends, 0);

    m_session->classStarted(true);
    StreamContext::streamContext = nullptr;
    QStringList order;
    for (const RecordingChannel::Sent &sent : qAsConst(m_channel->sent))
        order << parsed(sent.message).value("api").toString(sent.message) + "->" + sent.target;
    QCOMPARE(order, (QStringList{"join->t1", "s1->t3", "s2->", "doc->d", "c1->t2", "c2->"}));
    QCOMPARE(m_documents.enableSends, 1);
    QVERIFY(engine.journal.isEmpty()); // held messages get no engine copy

    // Emptied: the next start sends nothing again.
    m_channel->clear();
    m_session->classStarted(false);
    m_session->classStarted(true);
    QCOMPARE(m_channel->messages(), QStringList{"doc"});
}

void tst_DefaultImSession::bypassCopy()
{
    TestEngine engine;
    StreamContext::streamContext = &engine;
    reach("running");
    m_session->sendInclassMessageWithByPass("now", "t");
    m_session->sendStreamMessageWithByPass("stream", "t");
    StreamContext::streamContext = nullptr;
    QCOMPARE(m_channel->messages(), (QStringList{"now", "stream"}));
    QCOMPARE(engine.journal,
             (QStringList{QStringLiteral("_sendMessage:now"),
                          QStringLiteral("_sendMessage:stream")}));
}

void tst_DefaultImSession::leaveBeforeStart()
{
    QVERIFY(joinAsStudent());
    m_session->sendInclassMessageWithCache("held", "");
    QSignalSpy left(m_session.get(), &ImSession::signal_left);
    bool drained = false;
    // Ends before the flag does: the timer must not outlive it (unfired here).
    QObject drainScope;
    QTimer::singleShot(0, &drainScope, [&drained] { drained = true; });
    m_session->leave();
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.first().first().toString(), QStringLiteral("r9"));
    QVERIFY(!drained); // no wait without a leave message
    QVERIFY(m_channel->sent.isEmpty());
    QVERIFY(!m_session->isJoined());
    QCOMPARE(m_streamSession.calls, QStringList{"close"});

    // A second leave, and a leave of a closed session, still answer.
    m_session->leave();
    DefaultImSession closed;
    QSignalSpy closedLeft(&closed, &ImSession::signal_left);
    closed.leave();
    QCOMPARE(left.count(), 2);
    QCOMPARE(left.last().first().toString(), QString());
    QCOMPARE(closedLeft.count(), 1);
}

void tst_DefaultImSession::leaveAfterStart()
{
    setParameter("streamSessionEnabledAfterJoinClass", QStringLiteral("true"));
    QVERIFY(joinAsStudent());
    m_session->startSession();
    m_session->sendInclassMessageWithCache("held", "");
    m_session->sendWorkingspace(1280, 720);
    QCOMPARE(m_session->nextRequestId(), 1);
    m_channel->clear();

    QSignalSpy left(m_session.get(), &ImSession::signal_left);
    bool drained = false;
    QObject drainScope;
    QTimer::singleShot(0, &drainScope, [&drained] { drained = true; });
    m_session->leave();
    QVERIFY(drained); // the event loop ran before the leave was announced
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.first().first().toString(), QStringLiteral("r9"));
    QCOMPARE(m_channel->messages(),
             QStringList{QStringLiteral(
                     R"({"api":"leave", "actorId": "u1", "appId": "app", "roomId": "r9", )"
                     R"("version": 1, "actorType": "student"})")});
    QVERIFY(m_session->actorId().isEmpty() && m_session->appId().isEmpty());
    QVERIFY(!m_session->isSessionStarted() && !m_session->canSend());
    QVERIFY(m_session->isOpen());

    // Nothing held before the leave survives it; the request numbers restart.
    m_channel->clear();
    QVERIFY(joinAsStudent());
    m_session->startSession();
    m_session->classStarted(true);
    QCOMPARE(m_channel->sent.size(), 2);
    QCOMPARE(parsed(m_channel->sent.first().message).value("api").toString(),
             QStringLiteral("join"));
    QCOMPARE(m_channel->sent.last().message, QStringLiteral("doc"));
    QCOMPARE(m_session->nextRequestId(), 1);
}

void tst_DefaultImSession::closeLeavesFirst()
{
    reach("running");
    QSignalSpy left(m_session.get(), &ImSession::signal_left);
    m_session->close();
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.first().first().toString(), QStringLiteral("r9"));
    QCOMPARE(m_channel->sent.size(), 1);
    QVERIFY(!m_session->isOpen());
    QVERIFY(!joinAsStudent());
    m_session->close();
    QCOMPARE(left.count(), 2);
}

void tst_DefaultImSession::repeatedStartAndEarlyClassStart()
{
    // The class start before the join changes nothing.
    m_session->classStarted(true);
    QVERIFY(joinAsStudent());
    QVERIFY(!m_session->canSendInclass());
    QSignalSpy started(m_session.get(), &ImSession::signal_sessionStarted);
    m_session->classStarted(true); // before the session start: still waits
    QVERIFY(m_channel->sent.isEmpty());
    m_session->startSession();
    m_session->startSession();
    QCOMPARE(started.count(), 1);
    QCOMPARE(m_channel->sent.size(), 2); // the join, then the document session's
    QVERIFY(m_session->canSendInclass());
    m_session->classStarted(false);
    QVERIFY(!m_session->canSend() && !m_session->canSendInclass());
}

void tst_DefaultImSession::experienceLessonSaysNothing()
{
    TestEngine engine;
    StreamContext::streamContext = &engine;
    setParameter("streamSessionEnabledAfterJoinClass", QStringLiteral("true"));
    m_class.lessonType = 2;
    QVERIFY(joinAsStudent());
    m_session->startSession();
    m_session->classStarted(true);
    const QHash<QString, Path> paths = allSendPaths();
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        it.value()(*m_session, it.key());
    m_session->addPendingCommandBeforeStartClass({"pc", ""});
    m_session->addPendingCommandBeforeStartSession({"ps", ""});
    m_session->sendLowQualityMessage("subType", "q", "");
    QVERIFY(m_channel->sent.isEmpty());
    QVERIFY(m_channel->lowQuality.isEmpty());
    QVERIFY(engine.journal.isEmpty());

    // Nothing was held either: an ordinary lesson after it starts empty.
    m_class.lessonType = 0;
    m_session->classStarted(false);
    m_session->classStarted(true);
    StreamContext::streamContext = nullptr;
    QCOMPARE(m_channel->messages(), QStringList{"doc"});
}

void tst_DefaultImSession::receive(const QString &message)
{
    Q_EMIT ChannelWithBypassAgent::instance()->signal_receiveStreamMsg(message);
}

void tst_DefaultImSession::dispatch_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("timer-object-command")
            << R"({"api":"timer","actorId":"t1","command":{"cmd":"start","index":1},"version":"1.0"})"
            << QStringList{R"(timer({"cmd":"start","index":1}|1.0|t1))"};
    QTest::newRow("timer-without-version")
            << R"({"api":"timer","command":{"a":1}})" << QStringList{R"(timer({"a":1}||))"};
    // The command's own "userid" names nobody: the sender wrote it.
    QTest::newRow("timer-command-userid-is-no-sender")
            << R"({"api":"timer","command":{"cmd":"pause","index":"1","userid":"t1"},"version":"1.0"})"
            << QStringList{R"(timer({"cmd":"pause","index":"1","userid":"t1"}|1.0|))"};
    QTest::newRow("sender-from-header")
            << R"({"api":"dice","actorId":"s9","msg_sender":"t1","command":{"n":3},"version":"1.0"})"
            << QStringList{R"(dice({"n":3}|1.0|t1))"};
    QTest::newRow("redPacket-numeric-version")
            << R"({"api":"redPacket","actorId":"t1","command":{"id":"p1"},"version":1})"
            << QStringList{R"(redPacket({"id":"p1"}||t1))"};
    QTest::newRow("onlineDoc")
            << R"({"api":"onlineDoc","actorId":"t1","command":{"c":1},"version":"1.0"})"
            << QStringList{R"(onlineDoc({"c":1}|1.0|t1))"};
    QTest::newRow("onlineTest")
            << R"({"api":"onlineTest","actorId":"t1","command":{},"version":"1.0"})"
            << QStringList{R"(onlineTest({}|1.0|t1))"};
    QTest::newRow("responder")
            << R"({"api":"responder","actorId":"t1","command":{},"version":"1.0"})"
            << QStringList{R"(responder({}|1.0|t1))"};
    QTest::newRow("signIn") << R"({"api":"signIn","actorId":"t1","command":{},"version":"1.0"})"
                            << QStringList{R"(signIn({}|1.0|t1))"};
    QTest::newRow("signOut") << R"({"api":"signOut","actorId":"t1","command":{},"version":"1.0"})"
                             << QStringList{R"(signOut({}|1.0|t1))"};
    QTest::newRow("onlineRead")
            << R"({"api":"onlineRead","actorId":"t1","command":{},"version":"1.0"})"
            << QStringList{R"(onlineRead({}|1.0|t1))"};
    QTest::newRow("streamctrl-without-status")
            << R"({"api":"streamctrl","command":{"userid":"t1"}})"
            << QStringList{"mainStreamVisible(0)"};
    QTest::newRow("streamsync-status")
            << R"({"api":"streamsync","command":{"actorId":"t1","status":true,"userid":"s9"}})"
            << QStringList{"mainStreamVisible(1)"};
    QTest::newRow("streamctrl-from-a-student")
            << R"({"api":"streamctrl","command":{"status":true,"userid":"s1"}})" << QStringList{};
    QTest::newRow("streamsync-naming-the-teacher-as-receiver")
            << R"({"api":"streamsync","command":{"actorId":"s1","status":true,"userid":"t1"}})"
            << QStringList{};
    QTest::newRow("streamctrl-without-sender")
            << R"({"api":"streamctrl","command":{"status":true}})" << QStringList{};
    QTest::newRow("scribble-color") << R"({"api":"setScribbleColor","color":16711680,"version":1})"
                                    << QStringList{"scribbleColor(16711680)"};
    QTest::newRow("slide-missing")
            << R"({"api":"setSlideVisible"})" << QStringList{"slideVisible(0)"};
    QTest::newRow("slide-visible")
            << R"({"api":"setSlideVisible","visible":1})" << QStringList{"slideVisible(1)"};
    QTest::newRow("workingspace") << R"({"api":"workingspace","width":1280,"height":720})"
                                  << QStringList{"workingSpace(1280|720)"};
    QTest::newRow("userState")
            << R"({"api":"userState","actorId":"s1","states":{"handup":"1"},"version":"1.0"})"
            << QStringList{R"(userState(s1|{"handup":"1"}))"};
    QTest::newRow("alluserstates")
            << R"({"api":"alluserstates","actorId":"t1","command":{"cmd":"sync","states":[{"id":"s1"}]}})"
            << QStringList{
                       R"(userState(s1|{"authorize":0,"cmd":"sync","docMode":0,"handup":0,"starNum":0}))"};
    // A state about a member comes from that member or the teacher only.
    QTest::newRow("userState-of-another-student")
            << R"({"api":"userState","actorId":"s2","msg_sender":"s1","states":{"handup":"1"}})"
            << QStringList{};
    QTest::newRow("userState-of-a-student-from-the-teacher")
            << R"({"api":"userState","actorId":"s2","msg_sender":"t1","states":{"handup":"0"}})"
            << QStringList{R"(userState(s2|{"handup":"0"}))"};
    QTest::newRow("alluserstates-of-a-student-naming-the-teacher")
            << R"({"api":"alluserstates","actorId":"t1","msg_sender":"s1","command":{"cmd":"sync","states":[{"id":"s2"}]}})"
            << QStringList{};
    QTest::newRow("stream-api-without-module")
            << R"({"api":"addStream","streamUrl":"u"})"
            << QStringList{R"(unknown(addStream|{"api":"addStream","streamUrl":"u"}))"};
    QTest::newRow("not-json") << "nonsense" << QStringList{"unknown(|nonsense)"};
}

void tst_DefaultImSession::dispatch()
{
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    reach("started");
    SignalLog log(m_session.get());
    m_streamSession.calls.clear();

    receive(message);
    QCOMPARE(log.entries, expected << "messageReceived");
    // Every message reaches the stream session after the dispatch.
    QCOMPARE(m_streamSession.calls, QStringList{"processReceivedMessage:" + message});
}

void tst_DefaultImSession::receivingGates()
{
    SignalLog log(m_session.get());
    const QString teacherJoin = QStringLiteral(
            R"({"api":"join","actorId":"t1","actorType":"teacher","streamService":"zego"})");
    const QString timer = QStringLiteral(R"({"api":"timer","command":{}})");

    // Before the start: only the teacher's engine is followed.
    QVERIFY(joinAsStudent());
    receive(timer);
    receive(teacherJoin);
    m_session->onControlMessageReceived(2, R"({"data":[{"targetid":"s1"}]})");
    QCOMPARE(log.entries, QStringList{"streamServiceSync(t1|zego)"});
    QVERIFY(m_streamSession.calls.isEmpty());

    // Stopped: nothing is dispatched, but the message is still announced.
    m_session->startSession();
    m_session->stopReceiving();
    log.entries.clear();
    m_streamSession.calls.clear();
    receive(timer);
    QCOMPARE(log.entries, QStringList{"messageReceived"});
    QVERIFY(m_streamSession.calls.isEmpty());

    // A new class receives again; an experience lesson receives nothing.
    m_session->leave();
    QVERIFY(joinAsStudent());
    m_session->startSession();
    log.entries.clear();
    receive(timer);
    QCOMPARE(log.entries, (QStringList{"timer({}||)", "messageReceived"}));
    m_class.lessonType = 2;
    log.entries.clear();
    receive(timer);
    QVERIFY(log.entries.isEmpty());
}

void tst_DefaultImSession::joins_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("sent"); // api or text, then the target
    QTest::addColumn<QStringList>("streamCalls");
    QTest::addColumn<QString>("reported");

    const QString student
            = R"({"api":"join","actorId":"s1","actorName":"Sam","actorType":"student"})";
    const QString teacher
            = R"({"api":"join","actorId":"t1","actorName":"Tom","actorType":"teacher"})";
    const QString reset
            = R"({"api":"join","actorId":"s1","actorName":"Sam","actorType":"student","for":"reset"})";
    QTest::newRow("1vsN") << int(AppMode1vsN) << "enabled" << student
                          << QStringList{"joinAck->s1", "cached->s1", "workingspace->s1"}
                          << QStringList{"sendCachedStreamInfo:s1,0", "onUserJoined:s1,student"}
                          << "user-s1";
    QTest::newRow("1vsN-reset") << int(AppMode1vsN) << "enabled" << reset
                                << QStringList{"joinAck->s1", "cached->s1", "workingspace->s1"}
                                << QStringList{"sendCachedStreamInfo:s1,1",
                                               "onUserJoined:s1,student"}
                                << "user-s1,reset";
    QTest::newRow("large-class-student")
            << int(AppModeLargeClass) << "enabled" << student << QStringList{}
            << QStringList{"onUserJoined:s1,student"} << "user-s1";
    // A large class's teacher tells a student who comes what the class
    // plays, and nothing more.
    QTest::newRow("large-class-student-to-teacher")
            << int(AppModeLargeClass) << "enabled as teacher" << student
            << QStringList{"cached->s1"}
            << QStringList{"sendCachedStreamInfo:s1,0", "onUserJoined:s1,student"} << "user-s1";
    QTest::newRow("large-class-teacher")
            << int(AppModeLargeClass) << "enabled" << teacher << QStringList{"joinAck->t1"}
            << QStringList{"onUserJoined:t1,teacher"} << "user-t1";
    QTest::newRow("ibl-student") << int(AppModeIBL) << "enabled" << student << QStringList{}
                                 << QStringList{"onUserJoined:s1,student"} << "user-s1";
    QTest::newRow("sending-off") << int(AppMode1vsN) << "started" << student << QStringList{}
                                 << QStringList{} << "user-s1";
}

void tst_DefaultImSession::joins()
{
    QFETCH(int, appMode);
    QFETCH(QString, state);
    QFETCH(QString, message);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, streamCalls);
    QFETCH(QString, reported);
    m_context.appMode = appMode;
    reach(state);
    m_session->sendWorkingspace(1280, 720);
    RecordingTool tool(QStringLiteral("gatherMode"));
    m_session->registeNotifyModule(&tool);
    SignalLog log(m_session.get());
    ReportRecorder reports;
    m_channel->clear();
    m_streamSession.calls.clear();

    receive(message);
    QStringList order;
    for (const RecordingChannel::Sent &item : qAsConst(m_channel->sent))
        order << parsed(item.message).value("api").toString(item.message) + "->" + item.target;
    QCOMPARE(order, sent);
    m_streamSession.calls.removeLast(); // processReceivedMessage
    QCOMPARE(m_streamSession.calls, streamCalls);
    const bool fromTeacher = message.contains(QLatin1String("teacher"));
    const QString actorId = parsed(message).value("actorId").toString();
    QCOMPARE(log.entries,
             (fromTeacher ? QStringList{"userJoined", "teacherJoined", "messageReceived"}
                          : QStringList{"userJoined", "messageReceived"}));
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{{"join", actorId, reported}}));
    QVERIFY(tool.handled.isEmpty()); // told later, from the event loop
    QTRY_COMPARE(tool.handled,
                 QStringList{(fromTeacher ? "teacherJoin:" : "studentJoin:") + actorId});
}

void tst_DefaultImSession::joinAckText()
{
    setParameter("streamSessionEnabledAfterJoinClass", QStringLiteral("true"));
    m_context.groupId = QStringLiteral("g1");
    QVERIFY(m_session->join("u1", "A\"b", "student", "app", "r9"));
    m_session->startSession();
    m_channel->clear();
    receive(R"({"api":"join","actorId":"s1","actorType":"student"})");
    QCOMPARE(m_channel->sent.first().target, QStringLiteral("s1"));
    QCOMPARE(
            m_channel->sent.first().message,
            QStringLiteral(
                    "{\"api\":\"joinAck\", \"actorId\": \"u1\", \"actorName\": \"A\\\"b\", "
                    R"("actorType": "student", "appId": "app", "roomId": "r9", )"
                    R"("streamService": "trtc", "supportStreamServices": "trtc;zego;rtc;qx",  )"
                    R"("groupId": "r9_g1", "groupName": "",  "clientType": "mac",  "version": 5 })"));
}

void tst_DefaultImSession::leaveAndJoinAck()
{
    reach("enabled");
    RecordingTool tool(QStringLiteral("gatherMode"));
    m_session->registeNotifyModule(&tool);
    SignalLog log(m_session.get());
    ReportRecorder reports;
    m_streamSession.calls.clear();

    receive(R"({"api":"leave","actorId":"t1","actorType":"teacher"})");
    receive(R"({"api":"joinAck","actorId":"s2","actorName":"Sue","actorType":"student"})");
    receive(R"({"api":"joinAck","actorId":"t1","actorName":"Tom","actorType":"teacher"})");
    QCOMPARE(log.entries,
             (QStringList{"userLeft",
                          "messageReceived",
                          "userJoinedAck",
                          "messageReceived",
                          "userJoinedAck",
                          "teacherJoinedAck",
                          "messageReceived"}));
    QCOMPARE(m_streamSession.calls.first(), QStringLiteral("onUserLeft:t1"));
    QCOMPARE(reports.arguments("ReportChannelInfo::reportRecvKeyMsg"),
             (QList<QVariantList>{{"leave", "t1", "user-t1"}}));
    QVERIFY(m_channel->sent.isEmpty()); // a joinAck is not answered
    QTRY_COMPARE(tool.handled,
                 (QStringList{"teacherLeave:t1", "studentJoinAck:s2", "teacherJoinAck:t1"}));
}

void tst_DefaultImSession::syncStateRequests_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("requester"); // empty: nobody is answered

    QTest::newRow("from") << int(AppMode1vsN) << R"({"cmd":"sync","from":"s3","userid":"s2"})"
                          << "s3";
    QTest::newRow("empty-from-uses-userid")
            << int(AppMode1vsN) << R"({"cmd":"sync","from":"","userid":"s2"})"
            << "s2";
    QTest::newRow("large-class") << int(AppModeLargeClass) << R"({"cmd":"sync","from":"s3"})"
                                 << "";
    QTest::newRow("other-cmd") << int(AppMode1vsN) << R"({"cmd":"stop","from":"s3"})"
                               << "";
}

void tst_DefaultImSession::syncStateRequests()
{
    QFETCH(int, appMode);
    QFETCH(QString, command);
    QFETCH(QString, requester);
    m_context.appMode = appMode;
    reach("started");
    RecordingTool tool(QStringLiteral("gatherMode"));
    m_session->registeNotifyModule(&tool);
    m_streamSession.calls.clear();

    receive(QStringLiteral(R"({"api":"reqsyncstate","command":%1,"version":"1.0"})").arg(command));
    m_streamSession.calls.removeLast(); // processReceivedMessage
    QCOMPARE(m_streamSession.calls,
             requester.isEmpty() ? QStringList{} : QStringList{"sendSyncStateMsg:" + requester});
    QCoreApplication::processEvents();
    QTRY_COMPARE(tool.handled,
                 requester.isEmpty() ? QStringList{} : QStringList{"syncState:" + requester});
}

void tst_DefaultImSession::rewardPush()
{
    reach("started");
    QSignalSpy rewards(m_session.get(), &ImSession::signal_rewardCountChanged);
    QSignalSpy classRewards(m_session.get(), &ImSession::signal_classRewardCountChanged);
    QSignalSpy ranks(NotificationCenter::instance(),
                     &NotificationCenter::signal_studentRankUpdatedScore);
    Q_EMIT MsgChannelManager::instance()->getSignalNotifier()->controlMessageReceived(
            2,
            R"({"data":[{"targetid":"s1","rcnt":"3","allrcnt":9,"currentcnt":1,"animation_id":"a1"},)"
            R"(7,{"targetid":"s1","rcnt":4,"currentcnt":2,"animation_id":"a2"}]})");

    QCOMPARE(rewards.count(), 2);
    QCOMPARE(rewards.at(0), (QVariantList{"s1", 1, 3}));
    QCOMPARE(rewards.at(1), (QVariantList{"s1", 2, 4}));
    QCOMPARE(ranks.count(), 2);
    QCOMPARE(classRewards.count(), 1);
    const QVariantList arguments = classRewards.first();
    const auto classCounts = arguments.at(0).value<QHash<QString, int>>();
    QCOMPARE(classCounts, (QHash<QString, int>{{"s1", 4}}));
    QCOMPARE(arguments.at(1).value<QList<QString>>(), (QList<QString>{"s1", "s1"}));
    QCOMPARE(arguments.at(2).toInt(), 2);
    QCOMPARE(arguments.at(3).toString(), QStringLiteral("a2"));
    QCOMPARE(m_streamSession.calls.last(), QStringLiteral("processControlMessage:2"));

    // Any other kind reaches only the stream session; no data, no rewards.
    m_session->onControlMessageReceived(5, R"({"data":[{"targetid":"s2"}]})");
    m_session->onControlMessageReceived(2, "{}");
    QCOMPARE(rewards.count(), 2);
    QCOMPARE(classRewards.count(), 2);
    QCOMPARE(m_streamSession.calls.last(), QStringLiteral("processControlMessage:2"));
}

void tst_DefaultImSession::registry()
{
    RecordingTool first(QStringLiteral("gatherMode"));
    RecordingTool second(QStringLiteral("gatherMode"));
    RecordingTool nameless{QString()};
    const QString gather = QStringLiteral(R"({"api":"gatherMode","n":1})");
    SignalLog log(m_session.get());
    QVERIFY(joinAsStudent());
    m_session->registeNotifyModule(&first);
    m_session->registeNotifyModule(&nameless);
    m_session->registeNotifyModule(nullptr);
    receive(gather); // not started: not dispatched
    m_session->startSession();
    receive(gather);
    QTRY_COMPARE(first.handled, QStringList{"message:" + gather});

    m_session->registeNotifyModule(&second); // replaces the first
    receive(gather);
    QTRY_COMPARE(second.handled, QStringList{"message:" + gather});
    m_session->unRegisteNotifyModule(&first); // removes the name, whoever holds it
    log.entries.clear();
    receive(gather);
    QCOMPARE(log.entries.first(), "unknown(gatherMode|" + gather + ")");

    m_session->registeNotifyModule(&first);
    m_session->leave();
    QVERIFY(joinAsStudent());
    m_session->startSession();
    log.entries.clear();
    receive(gather);
    QCOMPARE(log.entries.first(), "unknown(gatherMode|" + gather + ")");
    QCoreApplication::processEvents();
    QCOMPARE(first.handled.size(), 1);
    QCOMPARE(second.handled.size(), 1);
}

void tst_DefaultImSession::heldCommands()
{
    QVERIFY(joinAsStudent());
    m_session->setScribbleColor("u1", 16711680);
    m_session->setSlideVisible(false);
    m_session->sendOnlineTestCmd(R"({"t":1})", "s1");
    m_session->sendOnlineDocCmd(R"({"d":1})", "s1", false);
    m_session->sendOnlineDocCmd(R"({"dropped":1})", "s1", true);
    m_session->sendOnlineDocCmdDirect(R"({"direct":1})", "s2");
    m_session->sendWorkingspace(1280, 720);
    QVERIFY(m_channel->sent.isEmpty());

    m_session->startSession();
    m_session->sendOnlineDocCmdDirect(R"({"direct":2})", ""); // the session runs: at once
    m_session->classStarted(true);
    QStringList texts;
    for (const RecordingChannel::Sent &item : qAsConst(m_channel->sent)) {
        const bool join = parsed(item.message).value("api") == QLatin1String("join");
        texts << (join ? QStringLiteral("join") : item.message) + "->" + item.target;
    }
    QCOMPARE(
            texts,
            (QStringList{
                    R"({"api":"onlineDoc", "command": {"direct":2}, "version": "1.0"}->)",
                    "join->",
                    "doc->d",
                    R"({"api":"setScribbleColor", "color": 16711680, "version": 1}->u1)",
                    R"({"api":"setSlideVisible", "visible": 0}->)",
                    R"({"api":"onlineTest", "command": {"t":1}, "version": "1.0"}->s1)",
                    R"({"api":"onlineDoc", "command": {"d":1}, "version": "1.0"}->s1)",
                    R"({"api":"onlineDoc", "command": {"direct":1}, "version": "1.0"}->s2)",
                    R"({"api":"workingspace", "width": 1280, "height": 720, "version": "1.0"}->)"}));
}

void tst_DefaultImSession::droppedCommands()
{
    QVERIFY(joinAsStudent());
    m_session->sendTimerCmd("{}", "");
    m_session->sendResponderCmd("{}", "");
    m_session->sendSyncStateRequest("{}", "");
    m_session->sendUserState("u1", "{}", "");
    m_session->sendSmallClassGroupInfo(true);
    m_session->sendLargeClassSignIn("u1", "x", 60);
    m_session->startSession();
    m_session->classStarted(true);
    QCOMPARE(m_channel->sent.size(), 2); // the join and the document session's state
}

void tst_DefaultImSession::commandTexts()
{
    m_context.appMode = AppModeLargeClass;
    reach("running");
    m_session->sendTimerCmd(R"({"cmd":"x"})", "s1");
    m_session->sendResponderCmd(R"({"cmd":"y"})", "");
    m_session->sendSyncStateRequest(R"({"cmd":"sync"})", "t1");
    m_session->sendUserState("a\"b", R"({"handup":"1"})", "");
    m_session->sendUserState("u1", "{}", "s2");
    m_session->sendSmallClassGroupInfo(true);
    m_session->sendLargeClassSignIn("u1", "x\"1", 60);
    m_session->sendLargeClassSignOut("u1", "x1", 0);
    QStringList texts;
    for (const RecordingChannel::Sent &item : qAsConst(m_channel->sent)) {
        texts << item.message + "->" + item.target;
        QVERIFY2(!QJsonDocument::fromJson(item.message.toUtf8()).isNull(),
                 qPrintable(item.message));
    }
    QCOMPARE(texts,
             (QStringList{
                     R"({"api":"timer", "command": {"cmd":"x"}, "version": "1.0"}->s1)",
                     R"({"api":"responder", "command": {"cmd":"y"}, "version": "1.0"}->)",
                     R"({"api":"reqsyncstate", "command": {"cmd":"sync"}, "version": "1.0"}->t1)",
                     "{\"api\":\"userState\", \"actorId\": \"a\\\"b\",  \"states\": "
                     R"({"handup":"1"}, "version": "1.0"}->t1)",
                     R"({"api":"userState", "actorId": "u1",  "states": {}, "version": "1.0"}->s2)",
                     R"({"api":"group","data":[],"first":"true","version":"1.0"}->)",
                     "{\"api\":\"signIn\", \"command\": {\"cmd\":\"start\",\"id\":\"x\\\"1\","
                     R"("teacherId":"u1","duration":60}, "version": "1.0"}->)",
                     R"({"api":"signOut", "command": {"cmd":"finish","id":"x1","teacherId":"u1",)"
                     R"("duration":0}, "version": "1.0"}->)"}));
}

QTEST_MAIN(tst_DefaultImSession)
#include "tst_defaultimsession.moc"
