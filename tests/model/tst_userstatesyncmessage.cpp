#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/channelmsgdefine/userstatesyncmessage.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QtTest>

class tst_UserStateSyncMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void messageText();
    void addingNeedsInit();
    void sendsToTheReceiverAlone();
    void readingEntries_data();
    void readingEntries();

private:
    ClientContext m_context;
    User m_user{QStringLiteral(R"({"id":"t1","type":"teacher"})")};
    ClassEntry m_class{QStringLiteral(R"({"id":"c1"})")};
    LoopbackImSession m_session{QStringLiteral("t1")};
};

void tst_UserStateSyncMessage::init()
{
    ClientContext::clientContext = &m_context;
    m_context.currentUser = &m_user;
    m_context.currentClass = &m_class;
    m_class.teacherId = QStringLiteral("t1");
    ImSession::imSession = &m_session;
    m_session.messages.clear();
}

void tst_UserStateSyncMessage::cleanup()
{
    ImSession::imSession = nullptr;
    m_context.currentClass = nullptr;
    m_context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
}

void tst_UserStateSyncMessage::messageText()
{
    AllUserStateMessage message;
    message.init();
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"t1","api":"alluserstates","command":{"cmd":"sync",)"
                            R"("needAck":0,"states":[]},"version":"1"})"));
    message.addUserState(QStringLiteral("s1"), 0, 1, 0, 3);
    message.addUserState(QStringLiteral("s1"), 1, 0, 1, 4);
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"t1","api":"alluserstates","command":{"cmd":"sync",)"
                            R"("needAck":0,"states":[{"au":1,"dm":0,"hp":0,"id":"s1","sn":3},)"
                            R"({"au":0,"dm":1,"hp":1,"id":"s1","sn":4}]},"version":"1"})"));
    QCOMPARE(message.getUserStates().size(), 2);
}

void tst_UserStateSyncMessage::addingNeedsInit()
{
    AllUserStateMessage message;
    message.addUserState(QStringLiteral("s1"), 1, 1, 1, 1);
    QVERIFY(message.getUserStates().isEmpty());
    QCOMPARE(message.toJsonStr(),
             QStringLiteral(R"({"actorId":"t1","api":"alluserstates","version":"1"})"));
}

void tst_UserStateSyncMessage::sendsToTheReceiverAlone()
{
    AllUserStateMessage message;
    message.init();
    sendAllUserStateMessage(message, QStringLiteral("s2"));
    QCOMPARE(m_session.messages.size(), 1);
    QCOMPARE(m_session.messages.first().path, QStringLiteral("sendStreamMessage"));
    QCOMPARE(m_session.messages.first().target, QStringLiteral("s2"));
    QCOMPARE(m_session.messages.first().message, message.toJsonStr());
    QVERIFY(!m_session.messages.first().dropIfOffline);
}

void tst_UserStateSyncMessage::readingEntries_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("applied"); // id=state text

    const QString zero = R"({"authorize":0,"cmd":"sync","docMode":0,"handup":0,"starNum":0})";
    QTest::newRow("only-id") << R"({"cmd":"sync","states":[{"id":"s1"}]})"
                             << QStringList{"s1=" + zero};
    QTest::newRow("string-number-is-0")
            << R"({"cmd":"sync","states":[{"id":"s1","hp":"1","au":1.9}]})"
            << QStringList{R"(s1={"authorize":1,"cmd":"sync","docMode":0,"handup":0,"starNum":0})"};
    QTest::newRow("no-id-and-not-an-object")
            << R"({"cmd":"sync","states":[{"sn":2},5]})"
            << QStringList{R"(={"authorize":0,"cmd":"sync","docMode":0,"handup":0,"starNum":2})",
                           "=" + zero};
    QTest::newRow("other-cmd") << R"({"cmd":"Sync","states":[{"id":"s1"}]})" << QStringList{};
    QTest::newRow("no-states") << R"({"cmd":"sync"})" << QStringList{};
    QTest::newRow("no-command") << QString() << QStringList{};
}

void tst_UserStateSyncMessage::readingEntries()
{
    QFETCH(QString, command);
    QFETCH(QStringList, applied);
    QSignalSpy states(&m_session, &ImSession::signal_onReceivedUserState);
    const QString text = command.isEmpty()
                                 ? QStringLiteral(R"({"actorId":"t1","api":"alluserstates"})")
                                 : QStringLiteral(R"({"actorId":"t1","api":"alluserstates",)"
                                                  R"("command":%1,"version":"1"})")
                                           .arg(command);
    dealAllUserStateMessage(text);
    QStringList received;
    for (const QVariantList &arguments : qAsConst(states))
        received << arguments.at(0).toString() + "=" + arguments.at(1).toString();
    QCOMPARE(received, applied);
}

QTEST_MAIN(tst_UserStateSyncMessage)
#include "tst_userstatesyncmessage.moc"
