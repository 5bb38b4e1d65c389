#include "clientcontext.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "notificationcenter.h"

#include <QtTest>

class tst_RunTimeState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinedRoomIds();
    void teacherPresence_data();
    void teacherPresence();
    void enterTimeAndMatchTag();
};

void tst_RunTimeState::joinedRoomIds()
{
    RunTimeState state;
    QCOMPARE(state.getJoinedRoomId(), QString("undef"));
    state.addJoinedRoomId("A");
    state.addJoinedRoomId("A");
    QCOMPARE(state.getJoinedRoomId(), QString("A"));
    state.addJoinedRoomId("B");
    QVERIFY(QStringList({"A_B", "B_A"}).contains(state.getJoinedRoomId()));
}

void tst_RunTimeState::teacherPresence_data()
{
    QTest::addColumn<QString>("role");            // the current user's type, "": no user
    QTest::addColumn<QStringList>("calls");       // "1" online, "0:<reason>" offline
    QTest::addColumn<QList<int>>("signalCounts"); // join, leave, offline
    QTest::addColumn<bool>("online");
    QTest::newRow("join-once") << "student" << QStringList{"1", "1"} << QList<int>{1, 0, 0} << true;
    QTest::newRow("offline-while-off")
            << "student" << QStringList{"0:offline"} << QList<int>{0, 0, 0} << false;
    QTest::newRow("leave-and-drop") << "student" << QStringList{"1", "0:logout", "1", "0:offline"}
                                    << QList<int>{2, 1, 1} << false;
    QTest::newRow("other-reason") << "student" << QStringList{"1", "0:gone", "0:logout"}
                                  << QList<int>{1, 0, 0} << false;
    QTest::newRow("teacher-client")
            << "teacher" << QStringList{"1", "0:logout"} << QList<int>{0, 0, 0} << false;
    QTest::newRow("no-user") << "" << QStringList{"1"} << QList<int>{0, 0, 0} << true;
}

void tst_RunTimeState::teacherPresence()
{
    QFETCH(QString, role);
    QFETCH(QStringList, calls);
    ClientContext context;
    ClientContext::clientContext = &context;
    User user(QString(R"({"id":"u1","type":"%1"})").arg(role));
    if (!role.isEmpty())
        context.currentUser = &user;
    NotificationCenter *hub = NotificationCenter::instance();
    QSignalSpy joins(hub, &NotificationCenter::signal_TeacherJoin);
    QSignalSpy leaves(hub, &NotificationCenter::signal_TeacherLeave);
    QSignalSpy drops(hub, &NotificationCenter::signal_TeacherOffLine);

    RunTimeState &state = *context.runTimeState;
    for (const QString &call : calls)
        state.setTeacherOnline(call == "1", call.section(':', 1));
    QTEST((QList<int>{joins.count(), leaves.count(), drops.count()}), "signalCounts");
    QTEST(state.isTeacherOnline(), "online");
}

void tst_RunTimeState::enterTimeAndMatchTag()
{
    RunTimeState state;
    QCOMPARE(state.getTimeSpanFromEnterRoom(), 0);
    state.enterRoomTime = QDateTime::currentDateTime().addMSecs(-1500);
    QVERIFY(state.getTimeSpanFromEnterRoom() >= 1500);
    // Weeks in a class room do not wrap round to a negative span.
    state.enterRoomTime = QDateTime::currentDateTime().addDays(-30);
    QCOMPARE(state.getTimeSpanFromEnterRoom(), std::numeric_limits<int>::max());
    state.enterRoomTime = QDateTime();
    QCOMPARE(state.getTimeSpanFromEnterRoom(), 0);

    QVERIFY(state.getJoinLeaveMatchTag().isEmpty());
    state.setJoinLeaveMatchTag();
    QVERIFY(QRegularExpression("^[1-9][0-9]{12}$").match(state.getJoinLeaveMatchTag()).hasMatch());
    state.resetJoinLeaveMatchTag();
    QVERIFY(state.getJoinLeaveMatchTag().isEmpty());
}

QTEST_GUILESS_MAIN(tst_RunTimeState)
#include "tst_runtimestate.moc"
