#include "adapter/defaultbusinessservice.h"
#include "businessreplies.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "maintest.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "utils/democontroller/democontroller.h"
#include "utils/democontroller/demodatasaver.h"

#include <QFile>
#include <QtTest>

#include <memory>

namespace {

const char kPhones[] = "13800000001\n13800000002\n13800000003\n13800000004\n13800000005\n";
const char kRange[] = R"({"range":"3-5","interval":"0"})";
const QString kPrefix = QStringLiteral("xqz");
const QString kClass = QStringLiteral(R"({"id":"c77","category":"0","teacher_id":"t1"})");

void writeLocalFile(const QString &name, const QByteArray &content)
{
    QFile file(DemoDataSaver::getLocalFilePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

} // namespace

// A simulated student of a demonstration run: the operator's files in the
// program's folder, the demonstration login on a loopback server.
class tst_DemoController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void choosesTheStudent_data();
    void choosesTheStudent();
    void studentJoinsAndStartsTheNext();
    void lastStudentStartsNobody();
    void failuresEndTheChain_data();
    void failuresEndTheChain();
    void onlyATeacherSavesTheClass_data();
    void onlyATeacherSavesTheClass();

private:
    DemoController *controller() const { return DemoController::instance_; }

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    HttpServer::Response m_loginReply;
    QList<QPair<QString, QStringList>> m_started;
};

void tst_DemoController::initTestCase()
{
    qRegisterMetaType<const ClassEntry *>();
    QVERIFY(m_server.listen());
    m_server.route(QStringLiteral("/pc/student/auth"),
                   [this](const HttpServer::Request &) { return m_loginReply; });
    m_server.route(QStringLiteral("/service/ini/user"),
                   200,
                   BusinessReplies::ok({{"businessServerUrl", m_server.url().toString()}}));
    m_server.route(QStringLiteral("/service/ini/class"),
                   200,
                   BusinessReplies::ok({{"streamService", "zego"}}));
}

void tst_DemoController::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->businessService = new DefaultBusinessService(m_context.get());
    m_context->setParameter(QStringLiteral("businessServerUrl"), m_server.url().toString());
    m_context->setParameter(QStringLiteral("demoApiUrl"), m_server.url().toString());
    m_context->setParameter(QStringLiteral("demoPasswordPrefix"), kPrefix);
    g_test_generatedemoinfo = true;
    m_loginReply = {200, R"({"data":{"krf_student_id":9003,"krf_token":"tok-9003"}})", {}, 0};
    m_server.clearRequests();
    m_started.clear();
    DemoController::initialize();
    controller()->setProcessStarter([this](const QString &program, const QStringList &args) {
        m_started.append({program, args});
        return true;
    });
    writeLocalFile(QStringLiteral("studentphones.txt"), kPhones);
    writeLocalFile(QStringLiteral("studentsuse.txt"), kRange);
    writeLocalFile(QStringLiteral("classentry.txt"), kClass.toUtf8());
}

void tst_DemoController::cleanup()
{
    DemoController::uninitialize();
    for (const char *name : {"studentphones.txt", "studentsuse.txt", "classentry.txt"})
        QFile::remove(DemoDataSaver::getLocalFilePath(QLatin1String(name)));
    g_test_generatedemoinfo = false;
    m_context.reset();
    ClientContext::clientContext = nullptr;
    UserManager::soleInstance->reset();
}

void tst_DemoController::choosesTheStudent_data()
{
    QTest::addColumn<QByteArray>("use");
    QTest::addColumn<QByteArray>("phones");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("phone");

    const QStringList program{QStringLiteral("Orvane_Student")};
    QTest::newRow("range 3-5, no number: the first of the range")
            << QByteArray(kRange) << QByteArray(kPhones) << program << 3 << "13800000003";
    QTest::newRow("number 4") << QByteArray(kRange) << QByteArray(kPhones)
                              << program + QStringList{"4"} << 4 << "13800000004";
    QTest::newRow("number outside the range")
            << QByteArray(kRange) << QByteArray(kPhones) << program + QStringList{"7"} << -1 << "";
    QTest::newRow("phone lines cut at 11 characters")
            << QByteArray(R"({"range":"1-2"})") << QByteArray("13800000001 Ann\n13800000002\r\n")
            << program + QStringList{"1"} << 1 << "13800000001";
    QTest::newRow("the list ends at an empty line")
            << QByteArray(kRange) << QByteArray("1\n2\n\n13800000003\n") << program << 3 << "";
    QTest::newRow("no range file") << QByteArray() << QByteArray(kPhones) << program << -1 << "";
    QTest::newRow("a range of one part")
            << QByteArray(R"({"range":"3"})") << QByteArray(kPhones) << program << -1 << "";
}

void tst_DemoController::choosesTheStudent()
{
    QFETCH(QByteArray, use);
    QFETCH(QByteArray, phones);
    QFETCH(QStringList, args);
    writeLocalFile(QStringLiteral("studentsuse.txt"), use);
    writeLocalFile(QStringLiteral("studentphones.txt"), phones);

    controller()->parseCommadLine(args);
    QTEST(controller()->studentIndex(), "index");
    QTEST(controller()->simulateStudentPhone(), "phone");
}

void tst_DemoController::studentJoinsAndStartsTheNext()
{
    LogCapture log;
    QSignalSpy joins(controller(), &DemoController::joinClassRoomRequested);
    controller()->parseCommadLine({QStringLiteral("Orvane_Student")});
    controller()->joinClassRoom();

    const QList<HttpServer::Request> logins = m_server.requests(QStringLiteral("/pc/student/auth"));
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().formField("telephone"), QByteArray("13800000003"));
    const QString password = kPrefix + QStringLiteral("000003");
    QCOMPARE(logins.first().formField("password"), password.toUtf8());
    QVERIFY2(log.messages().filter(password).isEmpty(), "the password reached the log");
    QVERIFY2(log.messages().filter(QStringLiteral("tok-9003")).isEmpty(),
             "the token reached the log");

    const User *user = m_context->currentUser.data();
    QVERIFY(user);
    QCOMPARE(user->id, QStringLiteral("9003"));
    QCOMPARE(user->token, QStringLiteral("tok-9003"));
    QCOMPARE(user->name, QStringLiteral("0003"));
    QVERIFY(!user->isTeacher());
    QVERIFY(m_context->currentClass);
    QCOMPARE(m_context->currentClass->getClassId(), QStringLiteral("c77"));
    // The room is joined with the saved class, as a first join.
    QCOMPARE(joins.count(), 1);
    QCOMPARE(joins.first().at(0).value<const ClassEntry *>(), m_context->currentClass);
    QCOMPARE(joins.first().at(1).toBool(), false);

    // The next student's program, by its path, with the next number.
    QTRY_COMPARE(m_started.size(), 1);
    QCOMPARE(m_started.first().first, DemoDataSaver::getLocalFilePath("Orvane_Student"));
    QCOMPARE(m_started.first().second, QStringList{QStringLiteral("4")});
    QVERIFY(log.contains(QStringLiteral("Demo:startNextSimuClient: \"%1\" 4")
                                 .arg(DemoDataSaver::getLocalFilePath("Orvane_Student"))));
}

void tst_DemoController::lastStudentStartsNobody()
{
    LogCapture log;
    controller()->parseCommadLine({QStringLiteral("Orvane_Student"), QStringLiteral("5")});
    controller()->joinClassRoom();
    QVERIFY(m_context->currentClass);
    // Nothing is scheduled: the chain ends with this student.
    QTest::qWait(0);
    QVERIFY(m_started.isEmpty());
    QVERIFY(!log.contains(QStringLiteral("Demo:startNextSimuClient")));
}

void tst_DemoController::failuresEndTheChain_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("loginAsked");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("no phone") << "number 7" << false
                              << "Demo:error:joinClassRoom:simulateStudentPhone is empty";
    QTest::newRow("demonstration switch off")
            << "switch" << false << "Demo:error:joinClassRoom:demonstration switch off";
    QTest::newRow("no password prefix")
            << "prefix" << false << "Demo:error:joinClassRoom:no demonstration login set up";
    QTest::newRow("login refused")
            << "http 500" << true << "Demo:error:joinClassRoom:join api error";
    QTest::newRow("reply without data") << "no data" << true << "Demo:setUserInfo api json no data";
    QTest::newRow("no saved class") << "no class" << true << "Demo:error:classInfo info is empty";
}

void tst_DemoController::failuresEndTheChain()
{
    QFETCH(QString, failure);
    QFETCH(bool, loginAsked);
    QFETCH(QString, logLine);
    QStringList args{QStringLiteral("Orvane_Student")};
    if (failure == QLatin1String("number 7"))
        args << QStringLiteral("7");
    else if (failure == QLatin1String("switch"))
        g_test_generatedemoinfo = false;
    else if (failure == QLatin1String("prefix"))
        m_context->setParameter(QStringLiteral("demoPasswordPrefix"), QString());
    else if (failure == QLatin1String("http 500"))
        m_loginReply = {500, "{}", {}, 0};
    else if (failure == QLatin1String("no data"))
        m_loginReply = {200, R"({"status":"1"})", {}, 0};
    else if (failure == QLatin1String("no class"))
        QVERIFY(QFile::remove(DemoDataSaver::getLocalFilePath("classentry.txt")));

    LogCapture log;
    controller()->parseCommadLine(args);
    controller()->joinClassRoom();
    QVERIFY2(log.contains(logLine), qPrintable(log.messages().join('\n')));
    QCOMPARE(m_server.requests(QStringLiteral("/pc/student/auth")).size(), loginAsked ? 1 : 0);
    QTest::qWait(0);
    QVERIFY(m_started.isEmpty());
}

void tst_DemoController::onlyATeacherSavesTheClass_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("saved");

    QTest::newRow("teacher") << "teacher" << true << true;
    QTest::newRow("student") << "student" << true << false;
    QTest::newRow("teacher, switch off") << "teacher" << false << false;
}

void tst_DemoController::onlyATeacherSavesTheClass()
{
    QFETCH(QString, type);
    QFETCH(bool, switchOn);
    QFETCH(bool, saved);
    QFile::remove(DemoDataSaver::getLocalFilePath("classentry.txt"));
    m_context->setCurrentUser(
            QStringLiteral(R"({"id":"u1","name":"N","type":"%1","token":"t"})").arg(type));
    QVERIFY(m_context->currentUser);
    g_test_generatedemoinfo = switchOn;

    DemoDataSaver::saveClassInfoIfSet(kClass);
    QCOMPARE(QFile::exists(DemoDataSaver::getLocalFilePath("classentry.txt")), saved);
    g_test_generatedemoinfo = true;
    QCOMPARE(DemoDataSaver::getClassInfoIfSet(), saved ? kClass : QString());
}

QTEST_GUILESS_MAIN(tst_DemoController)
#include "tst_democontroller.moc"
