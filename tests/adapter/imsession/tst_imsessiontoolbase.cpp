#include "adapter/imsession/imsessiontoolbase.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"

#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A tool that writes every handler call into a list that outlives it.
class RecordingTool : public ImSessionToolBase
{
public:
    explicit RecordingTool(QStringList *calls)
        : m_calls(calls)
    {}

    QString getApiName() const override { return QStringLiteral("recording"); }

protected:
    void dealRecvMessage(const QString &message) override { record("message", message); }
    void dealStudentJoin(const QString &id, const QString &name) override
    {
        record("studentJoin", id + '/' + name);
    }
    void dealStudentJoinAck(const QString &id, const QString &name) override
    {
        record("studentJoinAck", id + '/' + name);
    }
    void dealTeacherJoin(const QString &id, const QString &name) override
    {
        record("teacherJoin", id + '/' + name);
    }
    void dealTeacherJoinAck(const QString &id, const QString &name) override
    {
        record("teacherJoinAck", id + '/' + name);
    }
    void dealTeacherLeave(const QString &id) override { record("teacherLeave", id); }
    void dealStudentLeave(const QString &id) override { record("studentLeave", id); }
    void dealSyncStateRequest(const QString &requesterId) override
    {
        record("syncStateRequest", requesterId);
    }

private:
    void record(const char *handler, const QString &arguments)
    {
        m_calls->append(QLatin1String(handler) + ':' + arguments);
    }

    QStringList *m_calls;
};

// Runs the event loop until the tool has handled a last message posted
// after everything else, so that calls that did not come are known not to.
void drain(RecordingTool &tool, QStringList &calls)
{
    tool.onRecvMsg(QStringLiteral("end"));
    QTRY_VERIFY(calls.endsWith(QStringLiteral("message:end")));
    calls.removeLast();
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(ImSessionToolBase &, const QString &)>)
Q_DECLARE_METATYPE(std::function<void(ImSessionToolBase &)>)

class tst_ImSessionToolBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void destination_data();
    void destination();
    void handlersRunAfterTheReceiveCode();
    void participantNotices_data();
    void participantNotices();
    void destroyedToolIsNotCalled();
    void sendPaths_data();
    void sendPaths();
    void sendWithoutSessionIsDropped();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
};

void tst_ImSessionToolBase::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
}

void tst_ImSessionToolBase::cleanup()
{
    ImSession::imSession = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_ImSessionToolBase::destination_data()
{
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("destination");

    QTest::newRow("no-class") << false << 3 << ""
                              << "student"
                              << "";
    QTest::newRow("one-to-one") << true << 1 << "partial"
                                << "student"
                                << "";
    QTest::newRow("large-student") << true << 3 << ""
                                   << "student"
                                   << "t1";
    QTest::newRow("large-assistant") << true << 3 << ""
                                     << "assistant"
                                     << "t1";
    QTest::newRow("large-teacher") << true << 3 << ""
                                   << "teacher"
                                   << "";
    QTest::newRow("large-no-user") << true << 3 << ""
                                   << ""
                                   << "";
    QTest::newRow("small-partial-assistant") << true << 4 << "partial"
                                             << "assistant"
                                             << "t1";
    QTest::newRow("small-partial-teacher") << true << 4 << "partial"
                                           << "teacher"
                                           << "";
    QTest::newRow("small-other-mode") << true << 4 << "largeGroupClass"
                                      << "student"
                                      << "";
    QTest::newRow("small-partial-other-case") << true << 4 << "Partial"
                                              << "student"
                                              << "";
}

void tst_ImSessionToolBase::destination()
{
    QFETCH(bool, withClass);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, userType);
    if (withClass)
        m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"t1"})");
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    if (!userType.isEmpty()) {
        m_user = std::make_unique<User>(QStringLiteral(R"({"id":"u1","type":"%1"})").arg(userType));
        m_context->currentUser = m_user.get();
    }
    LoopbackImSession session(QStringLiteral("u1"));
    QTEST(session.getDestination(), "destination");
}

void tst_ImSessionToolBase::handlersRunAfterTheReceiveCode()
{
    QStringList calls;
    RecordingTool tool(&calls);
    tool.onRecvMsg(QStringLiteral("first"));
    tool.onRecvSyncStateRequest(QStringLiteral("s7"));
    tool.onRecvMsg(QStringLiteral("second"));
    QVERIFY(calls.isEmpty());
    drain(tool, calls);
    QCOMPARE(calls, QStringList({"message:first", "syncStateRequest:s7", "message:second"}));
}

void tst_ImSessionToolBase::participantNotices_data()
{
    using Notice = std::function<void(ImSessionToolBase &, const QString &)>;
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("call");

    const Notice join = [](ImSessionToolBase &tool, const QString &type) {
        tool.onUserJoin(QStringLiteral("u2"), QStringLiteral("Ann"), type);
    };
    const Notice joinAck = [](ImSessionToolBase &tool, const QString &type) {
        tool.onUserJoinAck(QStringLiteral("u2"), QStringLiteral("Ann"), type);
    };
    const Notice leave = [](ImSessionToolBase &tool, const QString &type) {
        tool.onUserLeave(QStringLiteral("u2"), type);
    };
    QTest::newRow("join-teacher") << join << "teacher"
                                  << "teacherJoin:u2/Ann";
    QTest::newRow("join-student") << join << "student"
                                  << "studentJoin:u2/Ann";
    QTest::newRow("join-assistant") << join << "assistant"
                                    << "";
    QTest::newRow("join-Teacher") << join << "Teacher"
                                  << "";
    QTest::newRow("ack-teacher") << joinAck << "teacher"
                                 << "teacherJoinAck:u2/Ann";
    QTest::newRow("ack-student") << joinAck << "student"
                                 << "studentJoinAck:u2/Ann";
    QTest::newRow("ack-assistant") << joinAck << "assistant"
                                   << "";
    QTest::newRow("leave-teacher") << leave << "teacher"
                                   << "teacherLeave:u2";
    QTest::newRow("leave-student") << leave << "student"
                                   << "studentLeave:u2";
    QTest::newRow("leave-empty") << leave << ""
                                 << "";
}

void tst_ImSessionToolBase::participantNotices()
{
    using Notice = std::function<void(ImSessionToolBase &, const QString &)>;
    QFETCH(Notice, notice);
    QFETCH(QString, userType);
    QFETCH(QString, call);
    QStringList calls;
    RecordingTool tool(&calls);
    notice(tool, userType);
    QVERIFY(calls.isEmpty());
    drain(tool, calls);
    QCOMPARE(calls, call.isEmpty() ? QStringList() : QStringList(call));
}

void tst_ImSessionToolBase::destroyedToolIsNotCalled()
{
    QStringList goneCalls;
    QStringList calls;
    RecordingTool survivor(&calls);
    auto *gone = new RecordingTool(&goneCalls);
    gone->onRecvMsg(QStringLiteral("m"));
    gone->onUserJoin(QStringLiteral("u2"), QStringLiteral("Ann"), QStringLiteral("student"));
    gone->onRecvSyncStateRequest(QStringLiteral("u2"));
    delete gone;
    drain(survivor, calls);
    QVERIFY(goneCalls.isEmpty());
}

void tst_ImSessionToolBase::sendPaths_data()
{
    using Send = std::function<void(ImSessionToolBase &)>;
    QTest::addColumn<Send>("send");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("type");

    QTest::newRow("after-join") << Send([](ImSessionToolBase &tool) {
        tool.sendMsgAfterJoin(QStringLiteral("m"), QStringLiteral("u2"));
    }) << "sendMessageAfterJoin"
                                << "";
    QTest::newRow("after-join-bypass") << Send([](ImSessionToolBase &tool) {
        tool.sendMsgAfterJoinWithByPass(QStringLiteral("m"), QStringLiteral("u2"));
    }) << "sendMessageAfterJoinWithByPass"
                                       << "";
    QTest::newRow("start-class-cached") << Send([](ImSessionToolBase &tool) {
        tool.sendMsgAfterStartClass(QStringLiteral("m"), QStringLiteral("u2"), true);
    }) << "sendInclassMessageWithCache"
                                        << "";
    QTest::newRow("start-class") << Send([](ImSessionToolBase &tool) {
        tool.sendMsgAfterStartClass(QStringLiteral("m"), QStringLiteral("u2"), false);
    }) << "sendInclassMessage"
                                 << "";
    QTest::newRow("low-quality") << Send([](ImSessionToolBase &tool) {
        tool.sendLowQualityMessage(QStringLiteral("m"), QStringLiteral("u2"));
    }) << "sendLowQualityMessage"
                                 << "subType";
}

void tst_ImSessionToolBase::sendPaths()
{
    using Send = std::function<void(ImSessionToolBase &)>;
    QFETCH(Send, send);
    LoopbackImSession session(QStringLiteral("u1"));
    ImSession::imSession = &session;
    QStringList calls;
    RecordingTool tool(&calls);
    send(tool);
    QCOMPARE(session.messages.size(), 1);
    QTEST(session.messages.first().path, "path");
    QTEST(session.messages.first().type, "type");
    QCOMPARE(session.messages.first().message, QStringLiteral("m"));
    QCOMPARE(session.messages.first().target, QStringLiteral("u2"));
}

void tst_ImSessionToolBase::sendWithoutSessionIsDropped()
{
    QStringList calls;
    RecordingTool tool(&calls);
    tool.sendMsgAfterJoin(QStringLiteral("m"), QString());
    tool.sendMsgAfterJoinWithByPass(QStringLiteral("m"), QString());
    tool.sendMsgAfterStartClass(QStringLiteral("m"), QString(), true);
    tool.sendLowQualityMessage(QStringLiteral("m"), QString());
    QVERIFY(calls.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ImSessionToolBase)
#include "tst_imsessiontoolbase.moc"
