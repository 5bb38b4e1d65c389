#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/channelmsgdefine/userstatesyncmessage.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "testenvironment.h"

#include <QtTest>

#include <memory>

namespace {

QString flagsOf(const UserState *state)
{
    return QStringLiteral("%1,%2").arg(int(state->isHandup())).arg(int(state->isAuthorized()));
}

} // namespace

class tst_UserManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rosterOrder_data();
    void rosterOrder();
    void rosterIds_data();
    void rosterIds();
    void rosterCountsAndMoves();
    void testCopiesFromTheProfile_data();
    void testCopiesFromTheProfile();
    void roomMembership();
    void allUserStates_data();
    void allUserStates();
    void podiumAndMikeCounts();

private:
    std::unique_ptr<ClientContext> m_context;
};

void tst_UserManager::initTestCase()
{
    qRegisterMetaType<const UserState *>();
    // Test copies of student 42 everywhere but in small classes.
    TestEnvironment::writeResource(
            "profile.ini",
            R"({"default":{"test":{"copystream":["42"],"copystreamnumber":"2"}},)"
            R"("smallClass":{"test":{"copystreamnumber":"0"}}})");
}

void tst_UserManager::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->businessService = new DefaultBusinessService(m_context.get());
}

void tst_UserManager::cleanup()
{
    m_context.reset();
}

void tst_UserManager::rosterOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("orderIds");
    QTest::newRow("by-order-id") << int(UserManager::OrderByOrderId)
                                 << QStringList{"12", "14", "13", "11"} << QList<int>{1, 1, 2, 3};
    QTest::newRow("as-given") << int(UserManager::OrderAsGiven)
                              << QStringList{"11", "12", "13", "14"} << QList<int>{3, 1, 2, 1};
}

void tst_UserManager::rosterOrder()
{
    QFETCH(int, order);
    m_context->currentClass = new ClassEntry(R"({"id":"c1","category":"smallClass"})");
    UserManager registry;
    registry.setStudents({{{"id", 11}, {"order_id", 3}},
                          {{"id", "12"}, {"order_id", 1}},
                          {{"name", "no id"}},
                          {{"id", 13}, {"order_id", "2"}},
                          {{"id", 14}, {"order_id", 1}}},
                         UserManager::OrderType(order));
    QList<int> orderIds;
    for (const User *student : registry.getStudents())
        orderIds.append(student->orderId);
    QTEST(QStringList(registry.getAllStudentId()), "ids");
    QTEST(orderIds, "orderIds");
}

void tst_UserManager::rosterIds_data()
{
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << QVariant(41.0) << "41";
    QTest::newRow("fraction") << QVariant(1.5) << "1";
    QTest::newRow("number-2^31") << QVariant(2147483648.0) << "2147483648";
    QTest::newRow("text-2^31") << QVariant("2147483648") << "2147483648";
    QTest::newRow("text-beyond-doubles") << QVariant("9007199254740993") << "9007199254740993";
    QTest::newRow("not-a-number") << QVariant("abc") << "0";
}

void tst_UserManager::rosterIds()
{
    QFETCH(QVariant, id);
    UserManager registry;
    registry.setStudents({{{"id", id}}}, UserManager::OrderAsGiven);
    QTEST(registry.getAllStudentId().value(0), "text");
}

void tst_UserManager::rosterCountsAndMoves()
{
    UserManager registry;
    registry.getUserState("2")->setStarCountKnown(true);
    registry.setStudents({{{"id", "1"}, {"name", "Ann"}, {"count", 9}},
                          {{"id", "2"}, {"count", "4"}},
                          {{"id", "3"}}},
                         UserManager::OrderAsGiven);
    QCOMPARE(registry.getUserState("1")->getStarNum(), 9);
    QVERIFY(!registry.getUserState("1")->isStarCountKnown());
    QCOMPARE(registry.getUserState("2")->getStarNum(), 4);

    registry.addStudent("1", QString(), "p", "m");
    QCOMPARE(registry.getAllStudentId(), QList<QString>({"1", "2", "3"}));
    registry.addStudent("1", "Anna", "p", "m");
    QCOMPARE(registry.getAllStudentId(), QList<QString>({"2", "3", "1"}));
    QCOMPARE(registry.getStudent("1")->name, QString("Anna"));
    QCOMPARE(registry.getStudent("1")->type, QString("student"));
}

void tst_UserManager::testCopiesFromTheProfile_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("orderIds");
    QTest::newRow("two-copies") << "" << QStringList{"1Ann_test", "2Ann_test", "Ann", "Bob"}
                                << QList<int>{1, 2, 3, 4};
    QTest::newRow("no-copies") << "smallClass" << QStringList{"Ann", "Bob"} << QList<int>{5, 0};
}

void tst_UserManager::testCopiesFromTheProfile()
{
    QFETCH(QString, scenario);
    if (!scenario.isEmpty())
        m_context->currentClass
                = new ClassEntry(QString(R"({"id":"c1","category":"%1"})").arg(scenario));
    UserManager registry;
    registry.setStudents({{{"id", 42}, {"name", "Ann"}, {"avatar", "a.png"}, {"order_id", 5}},
                          {{"id", "7"}, {"name", "Bob"}}},
                         UserManager::OrderAsGiven);
    QStringList names;
    QList<int> orderIds;
    for (const User *student : registry.getStudents()) {
        names.append(student->name);
        orderIds.append(student->orderId);
    }
    QTEST(names, "names");
    QTEST(orderIds, "orderIds");
    if (names.size() > 2) {
        QCOMPARE(registry.getAllStudentId(), QList<QString>({"142", "242", "42", "7"}));
        QCOMPARE(registry.getStudent("242")->avatar, QString("a.png"));
        QVERIFY(!registry.getUser("142"));
    }
}

void tst_UserManager::roomMembership()
{
    UserManager registry;
    QVERIFY(!registry.getSelfState());
    QVERIFY(!registry.getSelfState());

    User *self = registry.addSelf(
            R"({"id":"me","type":"teacher","mobile":"1","l_email":"e@x","version":3})");
    User *helper = registry.addUser("a1", "Al", "teacher", "", "");
    QCOMPARE(registry.addUser("a1", "Al", "assistant", "", ""), helper);
    registry.addUser("a1", "Al", "assistant", "", "");
    QCOMPARE(helper->type, QString("assistant"));
    QCOMPARE(registry.getAssistants(), QList<QString>{"a1"});

    QCOMPARE(registry.addUser(QString(
                     R"({"id":"me","type":"teacher","name":"New","mobile":"2","token":"tk"})")),
             self);
    QCOMPARE(self->name, QString("New"));
    QCOMPARE(self->token, QString("tk"));
    QCOMPARE(self->mobile, QString("1"));
    QCOMPARE(self->l_email, QString("e@x"));
    QCOMPARE(self->getClientVersion(), 3);

    registry.addUser("s1", "Ann", "student", "", "");
    registry.getUserState("s1")->setOnline(true);
    registry.setStudents({{{"id", "51"}, {"count", 9}}}, UserManager::OrderAsGiven);
    registry.getUserState("51")->setOnline(true);
    QCOMPARE(registry.getOnlineStudents(), QList<QString>{"s1"});
    registry.getUserState("s1")->setHandup(true);
    QVERIFY(registry.isSomeOneHandup());

    registry.removeUser("me");
    QCOMPARE(registry.getSelf(), self);
    UserState *selfState = registry.getSelfState();
    registry.leftRoom();
    QCOMPARE(registry.getUserIds(), QList<QString>{"me"});
    QCOMPARE(registry.getSelfState(), selfState);
    QVERIFY(registry.getAssistants().isEmpty());
    QVERIFY(!registry.isSomeOneHandup());
    // The roster student's state went too: asking again makes a fresh one.
    QCOMPARE(registry.getUserState("51")->getStarNum(), 0);
    QCOMPARE(registry.getAllStudentId(), QList<QString>{"51"});

    registry.reset();
    QVERIFY(!registry.getSelf());
    QVERIFY(registry.getUserIds().isEmpty());
    QCOMPARE(registry.getAllStudentId(), QList<QString>{"51"});
}

void tst_UserManager::allUserStates_data()
{
    QTest::addColumn<QString>("actor");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("updated");
    QTest::addColumn<QString>("s1"); // hand-up, authorised
    QTest::addColumn<QString>("s2");

    QTest::newRow("two-entries")
            << "t1"
            << R"({"cmd":"sync","needAck":0,"states":[{"au":1,"dm":0,"hp":0,"id":"s1","sn":3},)"
               R"({"au":0,"dm":1,"hp":1,"id":"s2","sn":0}]})"
            << QStringList{"s1", "s2"} << "0,1"
            << "1,0";
    QTest::newRow("no-command") << "t1"
                                << "" << QStringList() << "1,1"
                                << "1,1";
    QTest::newRow("other-command")
            << "t1"
            << R"({"cmd":"Sync","states":[{"id":"s1"}]})" << QStringList() << "1,1"
            << "1,1";
    QTest::newRow("no-states") << "t1"
                               << R"({"cmd":"sync","states":[]})" << QStringList() << "1,1"
                               << "1,1";
    QTest::newRow("only-an-id") << "t1"
                                << R"({"cmd":"sync","states":[{"id":"s1"}]})" << QStringList{"s1"}
                                << "0,0"
                                << "1,1";
    QTest::newRow("text-is-no-number") << "t1"
                                       << R"({"cmd":"sync","states":[{"id":"s1","hp":"1","au":1}]})"
                                       << QStringList{"s1"} << "0,1"
                                       << "1,1";
    QTest::newRow("later-wins")
            << "t1"
            << R"({"cmd":"sync","states":[{"id":"s1","hp":1},{"id":"s1","au":1}]})"
            << QStringList{"s1", "s1"} << "0,1"
            << "1,1";
    QTest::newRow("without-id") << "t1"
                                << R"({"cmd":"sync","states":[{"hp":1},"x"]})" << QStringList()
                                << "1,1"
                                << "1,1";
    QTest::newRow("not-from-the-teacher")
            << "s9"
            << R"({"cmd":"sync","states":[{"id":"s1"}]})" << QStringList() << "1,1"
            << "1,1";
}

void tst_UserManager::allUserStates()
{
    QFETCH(QString, actor);
    QFETCH(QString, command);
    QFETCH(QStringList, updated);
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"t1"})");
    LoopbackImSession session("me");
    ImSession::imSession = &session;
    UserManager registry;
    registry.intialize(&session, nullptr);
    for (const char *id : {"s1", "s2"})
        registry.getUserState(id)->updateStates(R"({"cmd":"sync","handup":1,"authorize":1})");
    QSignalSpy received(&session, &ImSession::signal_onReceivedUserState);
    QSignalSpy updates(&registry, &UserManager::signal_userStateUpdated);

    QString message = QString(R"({"actorId":"%1","api":"alluserstates","version":"1")").arg(actor);
    if (!command.isEmpty())
        message += QStringLiteral(R"(,"command":)") + command;
    dealAllUserStateMessage(message + '}');

    QStringList updatedIds;
    for (const QList<QVariant> &update : updates)
        updatedIds.append(update.first().value<const UserState *>()->getId());
    QCOMPARE(updatedIds, updated);
    QTEST(flagsOf(registry.getUserState("s1")), "s1");
    QTEST(flagsOf(registry.getUserState("s2")), "s2");
    if (QTest::currentDataTag() == QLatin1String("only-an-id")) {
        QCOMPARE(received.first().at(1).toString(),
                 QString(R"({"authorize":0,"cmd":"sync","docMode":0,"handup":0,"starNum":0})"));
    }
    ImSession::imSession = nullptr;
}

void tst_UserManager::podiumAndMikeCounts()
{
    UserManager registry;
    registry.intialize(nullptr, m_context->businessService);
    QSignalSpy studentsInfo(NotificationCenter::instance(),
                            &NotificationCenter::signal_updateStudentsInfo);

    Q_EMIT m_context->businessService->signal_requestPodiumSuccess({"s1", "s2", "s3"}, {4, 5});
    Q_EMIT m_context->businessService->signal_requestMikeSuccess({"s1"}, {7, 8});
    QCOMPARE(registry.getUserState("s1")->getPodiumNum(), 4);
    QCOMPARE(registry.getUserState("s2")->getPodiumNum(), 5);
    QCOMPARE(registry.getUserState("s3")->getPodiumNum(), 0);
    QCOMPARE(registry.getUserState("s1")->getMikeNum(), 7);
    QCOMPARE(studentsInfo.count(), 2);
    QCOMPARE(studentsInfo.first().first().value<QList<QString>>(),
             (QList<QString>{"s1", "s2", "s3"}));
}

QTEST_GUILESS_MAIN(tst_UserManager)
#include "tst_usermanager.moc"
