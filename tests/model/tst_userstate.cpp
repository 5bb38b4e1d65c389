#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/defaultonlinedocsession.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "reportrecorder.h"

#include <QtTest>

#include <memory>

namespace {

class RecordingDocSession : public DefaultOnlineDocSession
{
public:
    void syncNoteState(const QString &docId,
                       const QString &actorId,
                       const QString &actorType,
                       int page,
                       int noteState,
                       const QString &target) override
    {
        calls.append(QVariantList{docId, actorId, actorType, page, noteState, target});
    }
    QList<QVariantList> calls;
};

} // namespace

class tst_UserState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void authorizationHandshake();
    void sending_data();
    void sending();
    void receivedCommands_data();
    void receivedCommands();
    void withoutSessionOnlyFieldsChange();
    void starsNeedAKnownCount();
    void resetKeepsPresenceAndCounts();

private:
    std::unique_ptr<ClientContext> m_context;
};

void tst_UserState::init()
{
    qRegisterMetaType<const UserState *>();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->businessService = new DefaultBusinessService(m_context.get());
}

void tst_UserState::cleanup()
{
    m_context.reset();
}

void tst_UserState::authorizationHandshake()
{
    LoopbackImSession teacherSession("t1");
    LoopbackImSession studentSession("s1");
    LoopbackImSession::join(teacherSession, studentSession);
    UserManager teacherSide;
    UserManager studentSide;
    teacherSide.intialize(&teacherSession, nullptr);
    studentSide.intialize(&studentSession, nullptr);
    m_context->currentUser = teacherSide.addSelf(R"({"id":"t1","type":"teacher"})");
    teacherSide.addUser("s1", "Ann", "student", "", "");
    studentSide.addSelf(R"({"id":"s1","type":"student"})");
    studentSide.addUser("t1", "Tea", "teacher", "", "");
    RecordingDocSession documents;
    OnlineDocSession::docSession = &documents;
    ReportRecorder reports;

    UserState *teacherCopy = teacherSide.getUserState("s1");
    UserState *studentOwn = studentSide.getSelfState();
    QSignalSpy teacherCopyAuthorized(teacherCopy, &UserState::signal_userAuthorized);
    QSignalSpy studentAuthorized(studentOwn, &UserState::signal_userAuthorized);
    QSignalSpy teacherUpdates(&teacherSide, &UserManager::signal_userStateUpdated);
    QSignalSpy teacherGrants(&teacherSide, &UserManager::signal_authorizeRequested);
    QSignalSpy studentGrants(&studentSide, &UserManager::signal_authorizeRequested);

    teacherCopy->setAuthorize(true, false, true);
    // The teacher's own decision, before any answer (the whiteboard room
    // service hears of it from here).
    QCOMPARE(teacherGrants.count(), 1);
    QCOMPARE(teacherGrants.first(), (QVariantList{"s1", true}));
    QCOMPARE(teacherSession.sent.size(), 1);
    QCOMPARE(teacherSession.sent[0].actorId, QString("s1"));
    QCOMPARE(teacherSession.sent[0].states,
             QString(R"({"cmd": "authorize","result": 1, "docMode":0, "needAck": 1})"));
    QCOMPARE(teacherSession.sent[0].target, QString("s1"));
    QCOMPARE(documents.calls, (QList<QVariantList>{{"", "", "", 1, 1, "s1"}}));
    QVERIFY(!teacherCopy->isAuthorized());
    QVERIFY(teacherCopy->getRequestedAuthorize());

    QTRY_COMPARE(studentAuthorized.count(), 1);
    QCOMPARE(studentAuthorized.first(), (QVariantList{"s1", true}));
    QCOMPARE(studentSession.sent.size(), 1);
    QCOMPARE(studentSession.sent[0].states, QString(R"({"cmd":"authorizeAck","result":1})"));
    QCOMPARE(studentSession.sent[0].target, QString());

    QTRY_VERIFY(teacherCopy->isAuthorized());
    QCOMPARE(teacherCopyAuthorized.count(), 1);
    // An answer, even one that claims the right, is no grant.
    QCOMPARE(teacherGrants.count(), 1);
    QCOMPARE(studentGrants.count(), 0);
    QCOMPARE(teacherUpdates.count(), 1);
    QCOMPARE(reports.arguments("ReportScribbleInfo::reportBeAuthorized"),
             QList<QVariantList>{{true}});
    QCOMPARE(reports.arguments("ReportScribbleInfo::reportAuthorizeOpResult"),
             (QList<QVariantList>{{true, "s1", 0}}));
    OnlineDocSession::docSession = nullptr;
}

void tst_UserState::sending_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("states"); // "": nothing sent
    QTest::addColumn<QString>("target");
    QTest::newRow("handup-own") << "handup-own"
                                << R"({"cmd": "handup","result": 1,"needAck": 0})"
                                << "";
    QTest::newRow("handup-other") << "handup-other"
                                  << ""
                                  << "";
    QTest::newRow("authorize-own") << "authorize-own"
                                   << ""
                                   << "";
    QTest::newRow("authorize-other")
            << "authorize-other"
            << R"({"cmd": "authorize","result": 1, "docMode":1, "needAck": 0})"
            << "s1";
    QTest::newRow("sync-handup") << "sync-handup"
                                 << R"({"cmd": "sync","handup": 1})"
                                 << "x";
    QTest::newRow("sync-authorize") << "sync-authorize"
                                    << R"({"cmd": "sync","authorize": 1, "docMode":"1" })"
                                    << "x";
    QTest::newRow("sync-stars") << "sync-stars"
                                << R"({"cmd": "sync", "starNum": 0})"
                                << "x";
    QTest::newRow("sync-all")
            << "sync-all"
            << R"({"cmd": "sync", "handup": 1, "authorize": 1, "docMode": 1, "starNum": 0})"
            << "x";
}

void tst_UserState::sending()
{
    QFETCH(QString, action);
    QFETCH(QString, states);
    QFETCH(QString, target);
    LoopbackImSession session("me");
    UserManager registry;
    registry.intialize(&session, nullptr);
    registry.addSelf(R"({"id":"me","type":"student"})");
    UserState *own = registry.getSelfState();
    UserState *other = registry.getUserState("s1");
    // Everything the syncs report is set up first, without sending.
    other->setHandup(true);
    other->setAuthorize(true, true, false);
    session.sent.clear();

    if (action == "handup-own")
        own->setHandup(true);
    else if (action == "handup-other")
        other->setHandup(true);
    else if (action == "authorize-own")
        own->setAuthorize(true, true, false);
    else if (action == "authorize-other")
        other->setAuthorize(true, true, false);
    else if (action == "sync-handup")
        other->synchronizeHandsUpState("x");
    else if (action == "sync-authorize")
        other->synchronizeAuthorizeState("x");
    else if (action == "sync-stars")
        other->synchronizeStarState("x");
    else if (action == "sync-all")
        other->synchronizeAllState("x");

    if (states.isEmpty()) {
        QVERIFY(session.sent.isEmpty());
    } else {
        QCOMPARE(session.sent.size(), 1);
        QCOMPARE(session.sent[0].states, states);
        QCOMPARE(session.sent[0].target, target);
        QCOMPARE(session.sent[0].actorId, action.endsWith("own") ? QString("me") : QString("s1"));
    }
    if (action == "authorize-own")
        QVERIFY(own->isAuthorized() && own->getDocMode());
    if (action == "handup-other")
        QVERIFY(other->isHandup());
}

void tst_UserState::receivedCommands_data()
{
    QTest::addColumn<QString>("states");
    QTest::addColumn<bool>("handup");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<int>("authorizedSignals");
    QTest::addColumn<QString>("answer");            // "": no answer
    QTest::addColumn<QVariantList>("beAuthorized"); // the report, empty: none
    QTest::newRow("sync-true-is-not-one")
            << R"({"cmd":"sync","handup":"true"})" << false << false << 0 << "" << QVariantList();
    QTest::newRow("sync-numbers")
            << R"({"cmd":"sync","handup":1,"authorize":1,"docMode":1,"starNum":9})" << true << true
            << 1 << "" << QVariantList();
    QTest::newRow("authorize-with-ack")
            << R"({"cmd":"authorize","result":1,"needAck":1})" << true << true << 1
            << R"({"cmd":"authorizeAck","result":1})" << QVariantList{true};
    QTest::newRow("authorize-without-ack") << R"({"cmd":"authorize","result":"1","needAck":0})"
                                           << true << true << 1 << "" << QVariantList{true};
    QTest::newRow("authorize-without-result") << R"({"cmd":"authorize","needAck":1})" << true
                                              << false << 0 << "" << QVariantList{false};
    QTest::newRow("handup-zero") << R"({"cmd":"handup","result":0})" << false << false << 0 << ""
                                 << QVariantList();
    QTest::newRow("other-command")
            << R"({"cmd":"other","result":1})" << true << false << 0 << "" << QVariantList();
    QTest::newRow("not-json") << "{oops" << true << false << 0 << "" << QVariantList();
}

void tst_UserState::receivedCommands()
{
    QFETCH(QString, states);
    QFETCH(QString, answer);
    QFETCH(QVariantList, beAuthorized);
    LoopbackImSession session("s1");
    UserManager registry;
    registry.intialize(&session, nullptr);
    UserState *state = registry.getUserState("s1");
    state->setHandup(true);
    QSignalSpy authorizedSignals(state, &UserState::signal_userAuthorized);
    ReportRecorder reports;

    state->updateStates(states);
    QTEST(state->isHandup(), "handup");
    QTEST(state->isAuthorized(), "authorized");
    QTEST(int(authorizedSignals.count()), "authorizedSignals");
    QCOMPARE(state->getStarNum(), 0);
    QCOMPARE(state->getDocMode(), false);
    QCOMPARE(session.sent.isEmpty() ? QString() : session.sent.first().states, answer);
    const QList<QVariantList> expected
            = beAuthorized.isEmpty() ? QList<QVariantList>() : QList<QVariantList>{beAuthorized};
    QCOMPARE(reports.arguments("ReportScribbleInfo::reportBeAuthorized"), expected);
}

void tst_UserState::withoutSessionOnlyFieldsChange()
{
    UserManager registry;
    registry.intialize(nullptr, nullptr);
    registry.addSelf(R"({"id":"me","type":"student"})");
    registry.getSelfState()->setHandup(true);
    registry.getUserState("s1")->setAuthorize(true, false, false);
    registry.getUserState("s1")->synchronizeAllState("x");
    QVERIFY(registry.getSelfState()->isHandup());
    QVERIFY(registry.getUserState("s1")->isAuthorized());
}

void tst_UserState::starsNeedAKnownCount()
{
    UserState state("s1");
    QSignalSpy stars(&state, &UserState::signal_userStarCountChanged);
    QSignalSpy ranks(NotificationCenter::instance(),
                     &NotificationCenter::signal_studentRankUpdatedScore);

    state.setStarNum(5);
    QCOMPARE(state.getStarNum(), 0);
    Q_EMIT m_context->businessService->signal_classRewardCountChanged("s2", 10, 7, QString());
    QVERIFY(!state.isStarCountKnown());
    Q_EMIT m_context->businessService->signal_classRewardCountChanged("s1", 10, 5, QString());
    QCOMPARE(state.getStarNum(), 5);
    state.setStarNum(5);
    QCOMPARE(stars.count(), 1);
    QCOMPARE(stars.first(), (QVariantList{"s1", 5}));
    QCOMPARE(ranks.count(), 1);
    QCOMPARE(ranks.first(), (QVariantList{"s1", 5}));
}

void tst_UserState::resetKeepsPresenceAndCounts()
{
    UserState state("s1", 4, true, true, true);
    state.setOnline(true);
    state.setJoined(true);
    state.setPodiumNum(3);
    state.setMikeNum(2);
    state.setAuthorizeCoursware(true);
    QSignalSpy authorized(&state, &UserState::signal_userAuthorized);

    state.reset();
    QCOMPARE(authorized.count(), 1);
    QCOMPARE(authorized.first(), (QVariantList{"s1", false}));
    QVERIFY(!state.isHandup() && !state.isAuthorized() && !state.getRequestedAuthorize());
    QVERIFY(!state.getAuthorizeCoursware() && !state.isJoined() && !state.isStarCountKnown());
    QCOMPARE(state.getStarNum(), 0);
    QVERIFY(state.isOnline());
    QCOMPARE(state.getPodiumNum(), 3);
    QCOMPARE(state.getMikeNum(), 2);
}

QTEST_GUILESS_MAIN(tst_UserState)
#include "tst_userstate.moc"
