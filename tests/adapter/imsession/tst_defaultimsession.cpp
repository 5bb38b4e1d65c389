#include "recordingchannel.h"
#include "testengine.h"

#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/imsession/onlinedocsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The document session as the flush sees it: its held state goes out
// through the session when the class starts.
class HeldDocumentSession : public OnlineDocSession
{
public:
    void syncNoteState(
            const QString &, const QString &, const QString &, int, int, const QString &) override
    {}
    void enableSend() override
    {
        ++enableSends;
        ImSession::imSession->sendInclassMessage(QStringLiteral("doc"), QStringLiteral("d"));
    }
    int enableSends = 0;
};

// Records what the in-class session tells the stream session.
class RecordingStreamSession : public StreamSession
{
public:
    void close() override { calls.append(QStringLiteral("close")); }
    void onEnableSend(bool enabled) override
    {
        calls.append(QStringLiteral("onEnableSend:") + (enabled ? "1" : "0"));
    }
    QStringList calls;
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

private:
    void setParameter(const char *key, const QString &value);
    bool joinAsStudent();
    // Joins and brings the session to the given state: "joined", "started",
    // "enabled" (started, sending on without the class) or "running".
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
    return m_session->join(QStringLiteral("u1"),
                           QStringLiteral("Ann"),
                           QStringLiteral("student"),
                           QStringLiteral("app"),
                           QStringLiteral("r9"));
}

void tst_DefaultImSession::reach(const QString &state)
{
    setParameter("streamSessionEnabledAfterJoinClass",
                 state == QLatin1String("enabled") ? QStringLiteral("true") : QString());
    QVERIFY(joinAsStudent());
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
    QTimer::singleShot(0, this, [&drained] { drained = true; });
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
    QTimer::singleShot(0, this, [&drained] { drained = true; });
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

QTEST_MAIN(tst_DefaultImSession)
#include "tst_defaultimsession.moc"
