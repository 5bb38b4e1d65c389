#include "boardprobe.h"
#include "channelheard.h"
#include "redpacketfixture.h"
#include "uisupport.h"

#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/mainwindow.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kWaitMs = RedPacketBrokerRoom::waitMs;
using BrokerClass::kStudent;
using BrokerClass::kTeacher;

// The student's interaction page records the packets it is given.
const QByteArray kInteractionPage = R"(<!DOCTYPE html><html><body><script>
window.calls = [];
window.interaction = {
  startInteraction: function (a) { calls.push(['start', a]); },
  stopInteraction: function (a) { calls.push(['stop', a]); }
};
</script></body></html>)";

// The student's test page records the test it is given.
const QByteArray kTestPage = R"(<!DOCTYPE html><html><body><script>
window.tests = [];
window.globalStartTest = function (n) { tests.push(n); };
</script></body></html>)";

using BrokerStudentBoard = StudentBoardProbe<>;

} // namespace

/*
 * A student in a same-city one-to-N class over the real channel: this
 * process is the student's client with its board and pages in the real
 * browser; the teacher's client runs in a process of its own (the class peer
 * program). Both log in on a real broker. The teacher's packet shows on the
 * student's interaction page, whose snatch reaches the teacher; the
 * teacher's test opens the student's test page and its close closes it.
 */
class tst_StudentRedPacketBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void playsThePacketAndTakesTheTest();

private:
    void teacherSends(const QString &api, const QJsonObject &command);

    RedPacketBrokerRoom m_room{QStringLiteral("922")};
    std::unique_ptr<MainWindow> m_mainWindow;
    BrokerStudentBoard *m_board = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer();
};

void tst_StudentRedPacketBroker::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_room.start());
    m_room.pages.route("/interaction/view/interaction.html", 200, kInteractionPage, "text/html");
    m_room.pages.route("/answer", 200, kTestPage, "text/html");
    m_room.pages.route("/api/interaction/record", 200, "{}");
}

void tst_StudentRedPacketBroker::cleanupTestCase()
{
    m_room.stop([this] {
        delete m_board;
        m_mainWindow.reset();
    });
}

void tst_StudentRedPacketBroker::teacherSends(const QString &api, const QJsonObject &command)
{
    m_teacher.command(
            {{"op", "tool"}, {"api", api}, {"command", compact(command)}, {"target", ""}});
}

void tst_StudentRedPacketBroker::playsThePacketAndTakesTheTest()
{
    QVERIFY(m_room.startPeer(m_teacher, kTeacher, "teacher", {{"name", "Tess"}}));
    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new StudentClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    context->setParameter(QStringLiteral("interactionHtmlUrl"),
                          m_room.pages.url(QStringLiteral("/interaction")).toString());
    context->setParameter(QStringLiteral("interactionServerUrl"), m_room.pages.url().toString());
    ClassEntry &entry = student.classEntry();
    entry.roomId = m_room.roomId;
    entry.sameCity = true;
    entry.status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 700);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_board = new BrokerStudentBoard(m_mainWindow.get());
    m_board->setup();
    m_board->setTimeScale(0.01);
    m_board->resize(1024, 700);
    m_mainWindow->show();
    QVERIFY(student.enter(kWaitMs));

    // The interaction page waits, hidden, for a packet.
    QPointer<WebOnlineTestDialog> packetPage = m_board->redPacket()->interactionPage();
    QVERIFY(packetPage);
    QTRY_VERIFY_WITH_TIMEOUT(packetPage->isLoadOk(), kWaitMs);
    QVERIFY(!packetPage->isVisible());

    // The teacher hands out a packet: the student's share shows.
    teacherSends(
            "redPacket",
            {{"cmd", "startRP"},
             {"args",
              QJsonObject{{"mode", 2},
                          {"actorId", kTeacher},
                          {"interactionId", 0},
                          {"type", "random"},
                          {"toast", "Go"},
                          {"studentDiamondList",
                           QJsonArray{QJsonObject{{"studentId", "S2"}, {"diamond", 4}},
                                      QJsonObject{{"studentId", kStudent}, {"diamond", 6}}}}}}});
    QTRY_VERIFY_WITH_TIMEOUT(packetPage->isVisible(), kWaitMs);
    QJsonArray calls;
    QTRY_VERIFY_WITH_TIMEOUT(
            (calls = jsonArrayInPage(packetPage->webAdapter(), "JSON.stringify(calls)")).size()
                    == 2,
            kWaitMs);
    const QJsonObject shown = calls.at(1).toArray().at(1).toObject();
    QCOMPARE(shown.value("diamondNum").toInt(), 6);
    QCOMPARE(shown.value("studentName").toString(), QStringLiteral("Sam"));
    QCOMPARE(shown.value("specialTitle").toString(), QStringLiteral("Go"));

    // The student opens it: the teacher hears what the student got.
    evalInPage(packetPage->webAdapter(),
               "webAdapter.SnatchRedPacket(JSON.stringify("
               "{interactionId: 0, diamondNum: 6, type: 'random', mode: 2})), 1");
    QTRY_COMPARE_WITH_TIMEOUT(m_teacher.count("redPacket"), 1, kWaitMs);
    const QStringList heard = m_teacher.argsOf("redPacket").constFirst();
    const QJsonObject report = QJsonDocument::fromJson(heard.at(0).toUtf8()).object();
    QCOMPARE(report.value("cmd").toString(), QStringLiteral("reportRP"));
    QCOMPARE(report.value("args").toObject().value("score").toInt(), 6);
    QCOMPARE(report.value("args").toObject().value("userName").toString(), QStringLiteral("Sam"));
    QCOMPARE(report.value("args").toObject().value("studentId").toString(), kStudent);
    QCOMPARE(report.value("targetid").toString(), kTeacher);

    // The teacher ends the packet: the page is made anew for the next one.
    teacherSends("redPacket", {{"cmd", "closeRP"}, {"args", QJsonObject{{"interactionId", 0}}}});
    QTRY_VERIFY_WITH_TIMEOUT(packetPage.isNull(), kWaitMs);
    QVERIFY(m_board->redPacket()->interactionPage());

    // The teacher starts a test: the student's test page opens on it.
    const QJsonObject args{{"tid", "q7"}, {"type", "single"}, {"interactionId", 0}};
    teacherSends("onlineTest",
                 {{"cmd", "start"},
                  {"id", "3"},
                  {"args", args},
                  {"url", m_room.pages.url(QStringLiteral("/answer")).toString()}});
    QTRY_VERIFY_WITH_TIMEOUT(m_board->onlineTest()->pageWindow(), kWaitMs);
    QPointer<WebOnlineTestDialog> testPage = m_board->onlineTest()->pageWindow();
    QTRY_VERIFY_WITH_TIMEOUT(testPage->isLoadOk(), kWaitMs);
    QJsonArray tests;
    QTRY_VERIFY_WITH_TIMEOUT(
            (tests = jsonArrayInPage(testPage->webAdapter(), "JSON.stringify(tests)")).size() == 1,
            kWaitMs);
    QCOMPARE(tests.at(0).toObject().value("testid").toInt(), 3);
    QCOMPARE(tests.at(0).toObject().value("body").toObject().value("args").toObject(), args);

    // The student answers on the page: the teacher hears the answer, and the
    // interaction server gets the same-city class's record.
    const QString answer
            = QStringLiteral("{'result':true,'userid':'%1','score':'2'}").arg(kStudent);
    evalInPage(
            testPage->webAdapter(),
            QStringLiteral("webAdapter.reportOnlineTest(%1), 1")
                    .arg(QString::fromUtf8(
                                 QJsonDocument(QJsonArray{answer}).toJson(QJsonDocument::Compact))
                                 .mid(1)
                                 .chopped(1)));
    // The answer waits for the running class, then goes out.
    student.session().classStarted(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_teacher.count("onlineTest"), 1, kWaitMs);
    const QStringList answered = m_teacher.argsOf("onlineTest").constFirst();
    const QJsonObject reported = QJsonDocument::fromJson(answered.at(0).toUtf8()).object();
    QCOMPARE(reported.value("cmd").toString(), QStringLiteral("report"));
    QCOMPARE(reported.value("id").toString(), QStringLiteral("3"));
    QCOMPARE(reported.value("args").toObject(), (QJsonObject{{"qid", "q7"}, {"qoption", answer}}));
    QCOMPARE(answered.at(2), kStudent);
    QTRY_COMPARE_WITH_TIMEOUT(m_room.pages.requests("/api/interaction/record").size(), 1, kWaitMs);
    const HttpServer::Request record = m_room.pages.requests("/api/interaction/record").at(0);
    QCOMPARE(QJsonDocument::fromJson(record.body).object().value("answer").toString(), answer);

    // The teacher closes the test windows: the page goes.
    teacherSends("onlineTest", {{"cmd", "closedialog"}, {"id", "-1"}});
    QTRY_VERIFY_WITH_TIMEOUT(testPage.isNull(), kWaitMs);
    QVERIFY(!m_board->onlineTest()->pageWindow());
}

QTEST_MAIN(tst_StudentRedPacketBroker)
#include "tst_studentredpacketbroker.moc"
