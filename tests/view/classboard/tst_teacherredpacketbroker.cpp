#include "channelpeer.h"
#include "classclient.h"
#include "httpserver.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "webpagesupport.h"

#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/mainwindow.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = 60000;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("921");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");

// The teacher's red-packet page: it hears the students' reports.
const QByteArray kRedPacketPage = R"(<!DOCTYPE html><html><body><script>
window.reports = [];
function onReport(r) { reports.push(r); }
webAdapter.RegisterRPReportCallback('onReport');
</script></body></html>)";

class BrokerTeacherBoard : public TeacherClassBoard
{
public:
    using ClassBoard::m_onlineTestDialog;
    using TeacherClassBoard::TeacherClassBoard;
};

QJsonArray arrayIn(CefWebAdapter *page, const char *expression)
{
    return QJsonDocument::fromJson(evalInPage(page, QLatin1String(expression)).toString().toUtf8())
            .array();
}

} // namespace

/*
 * A teacher running a red packet over the real channel: this process is the
 * teacher's client with its board and the red-packet page in the real
 * browser; the student's client runs in a process of its own (the class
 * peer program). Both log in on a real broker. The page hands the packet
 * out, the student's client hears its share and reports what it opened,
 * and the report reaches the teacher's page.
 */
class tst_TeacherRedPacketBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void packetGoesOutAndItsReportComesBack();

private:
    bool startStudent();

    MosquittoBroker m_broker;
    HttpServer m_pages;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_teacher;
    std::unique_ptr<MainWindow> m_mainWindow;
    BrokerTeacherBoard *m_board = nullptr;
    ChannelPeer m_student{"CLASSDESK_CLASSPEER"};
};

void tst_TeacherRedPacketBroker::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    WebOnlineTestDialog::setLoadTimeOutSeconds(50);
    m_broker.addUser(kTeacher, "token-t1", {kRoom});
    m_broker.addUser(kStudent, "token-s1", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(m_pages.listen());
    m_pages.route("/interaction/view/redPacket.html", 200, kRedPacketPage, "text/html");
    QVERIFY(UserStateStore::start());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
}

void tst_TeacherRedPacketBroker::cleanupTestCase()
{
    m_student.kill();
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_mainWindow.reset();
    JoinStateHandler::instance()->reset();
    m_teacher.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

bool tst_TeacherRedPacketBroker::startStudent()
{
    const QString home = TestEnvironment::freshDir("student");
    if (!m_student.start({"CLASSDESK_TEST_ROOT=" + home, "HOME=" + home}))
        return false;
    m_student.command({{"op", "enter"},
                       {"address", m_broker.httpAddress()},
                       {"userId", kStudent},
                       {"name", "Sam \"S\""},
                       {"token", "token-s1"},
                       {"appId", kApp},
                       {"roomId", kRoom},
                       {"teacherId", kTeacher}});
    return QTest::qWaitFor([this] { return m_student.count("entered") > 0; }, kWaitMs)
           && m_student.argsOf("entered").constFirst() == QStringList{"true"};
}

void tst_TeacherRedPacketBroker::packetGoesOutAndItsReportComesBack()
{
    QVERIFY(startStudent());
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    context->setParameter(QStringLiteral("interactionHtmlUrl"),
                          m_pages.url(QStringLiteral("/interaction")).toString());
    m_teacher->classEntry().roomId = kRoom;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 700);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new BrokerTeacherBoard(m_mainWindow.get());
    m_board->setup();
    m_board->streamContextInitialized();
    m_board->resize(1024, 700);
    m_mainWindow->show();

    // The student's answer to the teacher's join tells the board it is here.
    QVERIFY(m_teacher->enter(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(
            UserManager::soleInstance->getOnlineStudents() == QList<QString>{kStudent}, kWaitMs);

    // The teacher opens the red-packet page from the tool case.
    m_board->OpenNormalRedPacket(1);
    WebOnlineTestDialog *window = m_board->m_onlineTestDialog;
    QVERIFY(window);
    QVERIFY(window->url().contains("studentNum=1&from=1"));
    QTRY_VERIFY_WITH_TIMEOUT(window->isLoadOk(), kWaitMs);
    CefWebOnlineTestAdapter *page = window->webAdapter();

    // The page hands out 10 diamonds evenly: the student hears its share.
    evalInPage(page,
               "webAdapter.StartNormalRedPacket(JSON.stringify("
               "{packetType: 'avg', totalScore: 10, bgName: 'Well done'})), 1");
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("redPacket"), 1, kWaitMs);
    const QStringList heard = m_student.argsOf("redPacket").constFirst();
    const QJsonObject start = QJsonDocument::fromJson(heard.at(0).toUtf8()).object();
    QCOMPARE(start.value("cmd").toString(), QStringLiteral("startRP"));
    const QJsonObject args = start.value("args").toObject();
    QCOMPARE(args.value("type").toString(), QStringLiteral("avg"));
    QCOMPARE(args.value("toast").toString(), QStringLiteral("Well done"));
    QCOMPARE(args.value("studentDiamondList").toArray(),
             (QJsonArray{QJsonObject{{"studentId", kStudent}, {"diamond", 10}}}));
    QCOMPARE(args.value("actorId").toString(), kTeacher);
    QCOMPARE(heard.at(1), QStringLiteral("1.0"));

    // The student opened 12: the page's callback gets the name and the score
    // as text.
    const QJsonObject report{{"cmd", "reportRP"},
                             {"targetid", kTeacher},
                             {"args",
                              QJsonObject{{"interactionId", 0},
                                          {"mode", 2},
                                          {"type", "avg"},
                                          {"studentId", kStudent},
                                          {"userName", "Sam \"S\""},
                                          {"score", 12}}}};
    m_student.command(
            {{"op", "tool"},
             {"api", "redPacket"},
             {"command", QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact))},
             {"target", kTeacher}});
    QJsonArray reports;
    QTRY_VERIFY_WITH_TIMEOUT((reports = arrayIn(page, "JSON.stringify(reports)")).size() == 1,
                             kWaitMs);
    QCOMPARE(reports.at(0).toObject(), (QJsonObject{{"userName", "Sam \"S\""}, {"score", "12"}}));
}

QTEST_MAIN(tst_TeacherRedPacketBroker)
#include "tst_teacherredpacketbroker.moc"
