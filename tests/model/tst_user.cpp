#include "logcapture.h"
#include "model/user.h"

#include <QtTest>

class tst_User : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripDropsEmail();
    void validity_data();
    void validity();
    void versionConversion();
    void secretsStayOutOfTheLog();
};

void tst_User::roundTripDropsEmail()
{
    const QString json
            = R"({"id":"u1","name":"Ann","password":"pw","type":"student","token":"tk",)"
              R"("avatar":"http://a/p.png","mobile":"123","clientType":"mac","version":3,)"
              R"("l_email":"a@b.c"})";
    const User user(json);
    QCOMPARE(user.l_email, QString("a@b.c"));
    const QJsonObject written = QJsonDocument::fromJson(user.toJsonStr().toUtf8()).object();
    QJsonObject expected = QJsonDocument::fromJson(json.toUtf8()).object();
    expected.remove("l_email");
    QCOMPARE(written, expected);
}

void tst_User::validity_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("role"); // which of teacher/student/assistant holds, or ""
    QTest::newRow("capital-teacher") << R"({"id":"1","type":"Teacher"})" << false << "";
    QTest::newRow("parent") << R"({"id":"1","type":"parent"})" << true << "";
    QTest::newRow("student-no-id") << R"({"type":"student"})" << false << "student";
    QTest::newRow("teacher") << R"({"id":"1","type":"teacher"})" << true << "teacher";
    QTest::newRow("assistant") << R"({"id":"1","type":"assistant"})" << true << "assistant";
    QTest::newRow("not-json") << "nonsense" << false << "";
}

void tst_User::validity()
{
    QFETCH(QString, json);
    QFETCH(bool, valid);
    QFETCH(QString, role);
    const User user(json);
    QCOMPARE(user.isValid(), valid);
    QCOMPARE(user.isTeacher(), role == "teacher");
    QCOMPARE(user.isStudent(), role == "student");
    QCOMPARE(user.isAssistant(), role == "assistant");
}

void tst_User::versionConversion()
{
    QCOMPARE(User(R"({"version":"12"})").getClientVersion(), 12);
    QCOMPARE(User(R"({"version":"x"})").getClientVersion(), 0);
    QCOMPARE(User("{}").getClientVersion(), 0);
    const User roster("7", "Bo", "av", "555");
    QCOMPARE(roster.type, QString("student"));
    QCOMPARE(roster.orderId, 0);
}

void tst_User::secretsStayOutOfTheLog()
{
    LogCapture log;
    const User user(R"({"id":"u1","type":"teacher","name":"Ann","token":"SECRET-TOKEN",)"
                    R"("password":"SECRET-PASS","mobile":"123","avatar":"av","clientType":"mac"})");
    for (const char *label : {"id:", "type:", "name:", "avatar:", "mobile:", "clientType:"})
        QCOMPARE(log.count(label), 1);
    const QString all = log.messages().join('\n');
    QVERIFY(!all.contains("SECRET"));
}

QTEST_GUILESS_MAIN(tst_User)
#include "tst_user.moc"
