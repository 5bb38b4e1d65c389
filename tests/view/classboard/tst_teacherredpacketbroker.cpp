#include "boardprobe.h"
#include "redpacketfixture.h"
#include "uisupport.h"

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

constexpr int kWaitMs = RedPacketBrokerRoom::waitMs;
using BrokerClass::kStudent;
using BrokerClass::kTeacher;

// The teacher's red-packet page: it hears the students' reports.
const QByteArray kRedPacketPage = R"(<!DOCTYPE html><html><body><script>
window.reports = [];
function onReport(r) { reports.push(r); }
webAdapter.RegisterRPReportCallback('onReport');
</script></body></html>)";

// The teacher's test page: it hears what its tests give back.
const QByteArray kTestPage = R"(<!DOCTYPE html><html><body><script>
window.heard = [];
function onTest(id, content) { heard.push([id, content]); }
</script></body></html>)";

using BrokerTeacherBoard = TeacherBoardProbe<>;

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
    void testGoesOutAndItsAnswerComesBack();

private:
    RedPacketBrokerRoom m_room{QStringLiteral("921")};
    std::unique_ptr<MainWindow> m_mainWindow;
    BrokerTeacherBoard *m_board = nullptr;
    ClassClient *m_teacher = nullptr;
    ChannelPeer &m_student = m_room.addPeer();
};

void tst_TeacherRedPacketBroker::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_room.start());
    m_room.pages.route("/interaction/view/redPacket.html", 200, kRedPacketPage, "text/html");
    m_room.pages.route("/test/teacher.html", 200, kTestPage, "text/html");
}

void tst_TeacherRedPacketBroker::cleanupTestCase()
{
    m_room.stop([this] {
        delete m_board;
        m_mainWindow.reset();
    });
}

void tst_TeacherRedPacketBroker::packetGoesOutAndItsReportComesBack()
{
    QVERIFY(m_room.startPeer(m_student, kStudent, "student", {{"name", "Sam \"S\""}}));
    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    m_teacher = &teacher;
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    context->setParameter(QStringLiteral("interactionHtmlUrl"),
                          m_room.pages.url(QStringLiteral("/interaction")).toString());
    teacher.classEntry().roomId = m_room.roomId;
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
    QVERIFY(teacher.enter(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(
            UserManager::soleInstance->getOnlineStudents() == QList<QString>{kStudent}, kWaitMs);

    // The teacher opens the red-packet page from the tool case.
    m_board->OpenNormalRedPacket(1);
    WebOnlineTestDialog *window = m_board->onlineTest()->pageWindow();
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
    QTRY_VERIFY_WITH_TIMEOUT(
            (reports = jsonArrayInPage(page, "JSON.stringify(reports)")).size() == 1, kWaitMs);
    QCOMPARE(reports.at(0).toObject(), (QJsonObject{{"userName", "Sam \"S\""}, {"score", "12"}}));
}

void tst_TeacherRedPacketBroker::testGoesOutAndItsAnswerComesBack()
{
    // The same class goes on, now small: the test page opens in its window.
    ClientContext *context = ClientContext::clientContext;
    context->appMode = AppModeSmallClass;
    context->setParameter(QStringLiteral("onlinetestUrl"),
                          m_room.pages.url(QStringLiteral("/test/teacher.html")).toString());
    context->setParameter(QStringLiteral("onlinetestAnswerUrl"), QStringLiteral("http://a/answer"));
    QVERIFY(m_board && m_teacher);
    m_teacher->session().classStarted(true);
    m_board->openOnlineTest();
    WebOnlineTestDialog *window = m_board->onlineTest()->pageWindow();
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(window->isLoadOk(), kWaitMs);
    CefWebOnlineTestAdapter *page = window->webAdapter();

    // The page starts its question: the student's client hears it.
    evalInPage(page,
               "webAdapter.startOnlineTest(JSON.stringify({tid: 'q1', type: 'single'}), "
               "'onTest'), 1");
    QJsonObject start;
    QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QStringList &heard : m_student.argsOf("onlineTest")) {
                    const QJsonObject command
                            = QJsonDocument::fromJson(heard.at(0).toUtf8()).object();
                    if (command.value("cmd").toString() == QLatin1String("start"))
                        start = command;
                }
                return !start.isEmpty();
            }(),
            kWaitMs);
    QCOMPARE(start.value("args").toObject(), (QJsonObject{{"tid", "q1"}, {"type", "single"}}));
    QCOMPARE(start.value("url").toString(), QStringLiteral("http://a/answer"));

    // The student's answer comes back into the page's callback.
    const QJsonObject args{{"qid", "q1"}, {"qoption", "{'result':false}"}};
    m_student.command({{"op", "tool"},
                       {"api", "onlineTest"},
                       {"command",
                        QString::fromUtf8(QJsonDocument(QJsonObject{{"cmd", "report"},
                                                                    {"id", start.value("id")},
                                                                    {"args", args},
                                                                    {"interactionId", 0}})
                                                  .toJson(QJsonDocument::Compact))},
                       {"target", kTeacher}});
    QJsonArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard = jsonArrayInPage(page, "JSON.stringify(heard)")).size() == 2,
                             kWaitMs);
    QCOMPARE(heard.at(0).toArray().at(1).toObject(), (QJsonObject{{"notify", "started"}}));
    QCOMPARE(heard.at(1).toArray(), (QJsonArray{start.value("id").toString().toInt(), args}));
}

QTEST_MAIN(tst_TeacherRedPacketBroker)
#include "tst_teacherredpacketbroker.moc"
