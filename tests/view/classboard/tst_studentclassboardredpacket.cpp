#include "boardprobe.h"
#include "channelheard.h"
#include "classboardfixture.h"
#include "loopbackimsession.h"
#include "redpacketfixture.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/mainwindow.h"
#include "view/popup/webonlinetestpopup.h"
#include "view/previewframe/corevideoframe.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;
const QString kTeacher = QStringLiteral("t1");
const QString kInteractionPath = QStringLiteral("/interaction");
const QString kTestPath = QStringLiteral("/answer");

// The student's interaction page records the calls it gets and says it is
// ready.
const QByteArray kInteractionPage = R"(<!DOCTYPE html><html><body><script>
window.calls = [];
window.interaction = {
  startInteraction: function (a) { calls.push(['start', a]); },
  stopInteraction: function (a) { calls.push(['stop', a]); }
};
webAdapter.InteractionReady();
</script></body></html>)";

// The student's test page records the test functions the window runs.
const QByteArray kTestPage = R"(<!DOCTYPE html><html><body><script>
window.tests = [];
window.globalStartTest = function (n) { tests.push(n); };
window.globalStopTest = function (n) { tests.push(n); };
</script></body></html>)";

using RedPacketStudentBoard = StudentBoardProbe<>;

QString redPacket(const QString &cmd, const QJsonObject &args)
{
    return compact({{"cmd", cmd}, {"args", args}});
}

QString testCommand(const QString &cmd, int id, const QJsonObject &args, const QString &url = {})
{
    QJsonObject command{{"cmd", cmd}, {"id", QString::number(id)}, {"args", args}};
    if (!url.isEmpty())
        command.insert("url", url);
    return compact(command);
}

// Runs the event loop until every timer due within ms has fired.
void letTimersDue(int ms)
{
    bool due = false;
    QTimer::singleShot(ms, [&due] { due = true; });
    QTRY_VERIFY(due);
}

} // namespace

/*
 * The student's red packets and online tests: the hidden interaction page of
 * a same-city class that shows the student's own packets, and the test
 * windows of each class type, opened, stopped and closed as the teacher's
 * commands reach the online-test controller. Pages load from the loopback in
 * the real browser.
 */
class tst_StudentClassBoardRedPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void interactionPageShowsOwnPackets();
    void packetsWaitForTheLoadedPage();
    void smallClassTestRunsInItsWindow();
    void testStoppedWithinAMillisecondNeverOpens();
    void delayedCloseHidesThenCloses();
    void largeClassStripPlacement_data();
    void largeClassStripPlacement();
    void onlyTheTeachersWebTestsOpen_data();
    void onlyTheTeachersWebTestsOpen();
    void teacherLeavingClosesTheTestWindows();

private:
    RedPacketStudentBoard *setUpBoard(int appMode, bool sameCity = false);
    void receiveTest(const QString &command, const QString &sender = kTeacher)
    {
        m_board->m_webOnlineTest->onRecivedOnlineTestCmd(command, "1.0", sender);
    }

    std::unique_ptr<LoopbackImSession> m_session;
    BoardWindow m_boardWindow;
    QPointer<RedPacketStudentBoard> m_board;
    HttpServer m_server;
};

void tst_StudentClassBoardRedPacket::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    WebOnlineTestDialog::setLoadTimeOutSeconds(50);
    QVERIFY(m_server.listen());
    m_server.route(kInteractionPath + "/view/interaction.html", 200, kInteractionPage, "text/html");
    m_server.route(kTestPath, 200, kTestPage, "text/html");
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    ImSession::imSession = m_session.get();
}

void tst_StudentClassBoardRedPacket::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_StudentClassBoardRedPacket::init()
{
    m_boardWindow.open(QSize(1280, 800));
    m_boardWindow.enterRunningClass(
            QStringLiteral(
                    R"({"id":"me","name":"Mia \"M\" & co","type":"student","avatar":"http://a/b c.png"})"),
            QStringLiteral(R"({"id":"c1","roomid":"c1","category":"smallClass"})"));
    m_boardWindow.context->currentClass->teacherId = kTeacher;
    m_boardWindow.context->setParameter(QStringLiteral("interactionHtmlUrl"),
                                        m_server.url(kInteractionPath).toString());
}

void tst_StudentClassBoardRedPacket::cleanup()
{
    m_boardWindow.close(m_board);
}

RedPacketStudentBoard *tst_StudentClassBoardRedPacket::setUpBoard(int appMode, bool sameCity)
{
    m_boardWindow.context->appMode = appMode;
    m_boardWindow.context->currentClass->sameCity = sameCity;
    m_board = new RedPacketStudentBoard(m_boardWindow.window.get());
    m_board->resize(1280, 720);
    m_board->setup();
    m_boardWindow.window->show();
    return m_board;
}

void tst_StudentClassBoardRedPacket::interactionPageShowsOwnPackets()
{
    ReportRecorder reports;
    RedPacketStudentBoard *board = setUpBoard(AppMode1vsN, true);
    QPointer<WebOnlineTestDialog> page = board->redPacket()->interactionPage();
    QVERIFY(page);
    QCOMPARE(page->url(), m_server.url(kInteractionPath).toString() + "/view/interaction.html");
    QVERIFY(!page->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(page->isLoadOk(), kBrowserWaitMs);
    // The page said it is ready.
    QTRY_COMPARE(interactionReports(reports, "web_ready").size(), 1);
    WebOnlineTest *test = board->m_webOnlineTest;

    // A packet of another kind shows nothing.
    test->onReceivedRedPacketCmd(
            redPacket("startRP",
                      {{"type", "lucky"},
                       {"studentDiamondList", QJsonArray{QJsonObject{{"studentId", "me"}}}}}),
            "1.0",
            kTeacher);
    QVERIFY(!page->isVisible());

    // Listed twice, the second time without an amount: two packets, the
    // second of 1; the title reaches the page as text.
    const QString toast = QStringLiteral("Lucky \"day\" </script>");
    const QString start = redPacket("startRP",
                                    {{"interactionId", 0},
                                     {"mode", 2},
                                     {"type", "avg"},
                                     {"toast", toast},
                                     {"studentDiamondList",
                                      QJsonArray{QJsonObject{{"studentId", "me"}, {"diamond", 5}},
                                                 QJsonObject{{"studentId", "s2"}, {"diamond", 9}},
                                                 QJsonObject{{"studentId", "me"}}}}});
    test->onReceivedRedPacketCmd(start, "1.0", kTeacher);
    QVERIFY(page->isVisible());
    QCOMPARE(interactionReports(reports, "recv_start"),
             (QList<QVariantList>{{2, "redpk_interaction", "recv_start", "0", start, "success"},
                                  {2, "redpk_interaction", "recv_start", "0", start, "success"}}));
    const auto packet = [&toast](int diamonds) {
        return QJsonArray{"start",
                          QJsonObject{{"interactionName", "redPacket"},
                                      {"interactionId", 0},
                                      {"specialTitle", toast},
                                      {"studentName", "Mia \"M\" & co"},
                                      {"studentAvatarUrl", "http://a/b c.png"},
                                      {"diamondNum", diamonds},
                                      {"type", "avg"},
                                      {"mode", 2}}};
    };
    const QJsonArray stop{"stop",
                          QJsonObject{{"interactionName", "redPacket"}, {"interactionId", "0"}}};
    QJsonArray calls;
    QTRY_VERIFY_WITH_TIMEOUT(
            (calls = jsonArrayInPage(page->webAdapter(), "JSON.stringify(calls)")).size() == 4,
            kBrowserWaitMs);
    QCOMPARE(calls, (QJsonArray{stop, packet(5), stop, packet(1)}));

    // The close stops the packet and makes the page anew for the next one.
    const QString close = redPacket("closeRP", {{"interactionId", 0}, {"mode", 2}});
    test->onReceivedRedPacketCmd(close, "1.0", kTeacher);
    QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), kBrowserWaitMs);
    QVERIFY(board->redPacket()->interactionPage());
    QVERIFY(!board->redPacket()->interactionPage()->isVisible());
    QCOMPARE(interactionReports(reports, "recv_close").size(), 1);

    // The page asks to end its packet: made anew too, reported as such.
    QPointer<WebOnlineTestDialog> renewed = board->redPacket()->interactionPage();
    test->ForciblyStopRPInteraction();
    QTRY_VERIFY_WITH_TIMEOUT(renewed.isNull(), kBrowserWaitMs);
    QCOMPARE(interactionReports(reports, "recv_close").constLast().value(5).toString(),
             QStringLiteral("auto close"));
}

void tst_StudentClassBoardRedPacket::packetsWaitForTheLoadedPage()
{
    ReportRecorder reports;
    RedPacketStudentBoard *board = setUpBoard(AppMode1vsN, true);
    QPointer<WebOnlineTestDialog> page = board->redPacket()->interactionPage();
    WebOnlineTest *test = board->m_webOnlineTest;
    // Still loading: the packet is skipped, a close only hides.
    test->onReceivedRedPacketCmd(
            redPacket("startRP",
                      {{"type", "random"},
                       {"studentDiamondList", QJsonArray{QJsonObject{{"studentId", "me"}}}}}),
            "1.0",
            kTeacher);
    test->onReceivedRedPacketCmd(redPacket("closeRP", {}), "1.0", kTeacher);
    QCOMPARE(board->redPacket()->interactionPage(), page);
    QVERIFY(!page->isVisible());
    QVERIFY(interactionReports(reports, "recv_start").isEmpty());
    QVERIFY(interactionReports(reports, "recv_close").isEmpty());

    // Not the teacher's: nothing at all.
    QTRY_VERIFY_WITH_TIMEOUT(page->isLoadOk(), kBrowserWaitMs);
    test->onReceivedRedPacketCmd(
            redPacket("startRP",
                      {{"type", "avg"},
                       {"studentDiamondList", QJsonArray{QJsonObject{{"studentId", "me"}}}}}),
            "1.0",
            QStringLiteral("s2"));
    QVERIFY(!page->isVisible());
}

void tst_StudentClassBoardRedPacket::smallClassTestRunsInItsWindow()
{
    RedPacketStudentBoard *board = setUpBoard(AppModeSmallClass);
    const QJsonObject args{{"tid", "q1"}, {"type", "multi&choice"}, {"interactionId", 0}};
    receiveTest(testCommand("start", 4, args, m_server.url(kTestPath).toString()));
    QTRY_VERIFY(board->onlineTest()->pageWindow());
    WebOnlineTestDialog *window = board->onlineTest()->pageWindow();
    QCOMPARE(board->onlineTest()->currentTestId(), 4);
    QCOMPARE(window->url(),
             m_server.url(kTestPath).toString()
                     + "?questiontype=multi%26choice&deviceName=pc&classType=7&userRole=student"
                       "&language=ch&uid=me&un=Mia%20%22M%22%20%26%20co"
                       "&uavatar=http%3A%2F%2Fa%2Fb%20c.png&from=new");
    // An 800 x 1 strip centred along the bottom of the content area.
    QCOMPARE(window->size(), QSize(800, 1));
    QCOMPARE(window->pos(),
             board->mapToGlobal(QPoint((board->width() - 800) / 2, board->height() - 2)));

    // The start waits for the page, the teacher's stop follows.
    // A same-city class's window takes the page's sizes, with its shadow.
    m_boardWindow.context->currentClass->sameCity = true;
    QTRY_VERIFY_WITH_TIMEOUT(window->isLoadOk(), kBrowserWaitMs);
    receiveTest(testCommand("stop", 4, {{"reason", "stop_by_teacher"}}));
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
    QCOMPARE(window->size(), QSize(740 + 12, 445 + 12));
    QJsonArray tests;
    QTRY_VERIFY_WITH_TIMEOUT(
            (tests = jsonArrayInPage(window->webAdapter(), "JSON.stringify(tests)")).size() == 2,
            kBrowserWaitMs);
    QCOMPARE(tests.at(0).toObject(),
             (QJsonObject{{"notify", "starttest"},
                          {"testid", 4},
                          {"body", QJsonObject{{"args", args}}}}));
    QCOMPARE(tests.at(1).toObject().value("notify").toString(), QStringLiteral("stoptest"));
}

void tst_StudentClassBoardRedPacket::testStoppedWithinAMillisecondNeverOpens()
{
    RedPacketStudentBoard *board = setUpBoard(AppModeSmallClass);
    receiveTest(testCommand("start", 5, {{"type", "single"}}, m_server.url(kTestPath).toString()));
    receiveTest(testCommand("stop", 5, {{"reason", "stop_by_teacher"}}));
    letTimersDue(20);
    QVERIFY(!board->onlineTest()->pageWindow());
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
}

void tst_StudentClassBoardRedPacket::delayedCloseHidesThenCloses()
{
    RedPacketStudentBoard *board = setUpBoard(AppMode1vsN);
    board->setTimeScale(0.01);
    receiveTest(testCommand("start", 6, {{"type", "single"}}, m_server.url(kTestPath).toString()));
    QTRY_VERIFY(board->onlineTest()->pageWindow());
    QPointer<WebOnlineTestDialog> window = board->onlineTest()->pageWindow();
    QTRY_VERIFY(window->isVisible());

    // The teacher closed the test: hidden at once, closed a moment later; a
    // second close meanwhile finds nothing left to close.
    receiveTest(testCommand("closedialog", -1, {}));
    QVERIFY(!window->isVisible());
    QVERIFY(board->onlineTest()->pageWindow());
    Q_EMIT board->m_webOnlineTest->signal_delayCloseDialog(6, QString());
    QTRY_VERIFY(!board->onlineTest()->pageWindow());
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kBrowserWaitMs);
    letTimersDue(40);
    QVERIFY(!board->onlineTest()->pageWindow());
}

void tst_StudentClassBoardRedPacket::largeClassStripPlacement_data()
{
    QTest::addColumn<int>("coreVideoWidth");
    QTest::addColumn<int>("x");

    QTest::newRow("1280") << 1280 << 80;
    QTest::newRow("1000") << 1000 << -25;
}

void tst_StudentClassBoardRedPacket::largeClassStripPlacement()
{
    QFETCH(int, coreVideoWidth);
    QFETCH(int, x);
    RedPacketStudentBoard *board = setUpBoard(AppModeLargeClass);
    CoreVideoFrame *core = board->m_coreVideoFrame;
    core->setFixedSize(coreVideoWidth, 480);
    receiveTest(testCommand("start", 7, {{"type", "a b"}}, m_server.url(kTestPath).toString()));
    WebOnlineTestPopup *strip = board->onlineTest()->strip();
    QVERIFY(strip);
    QCOMPARE(strip->size(), QSize(800, 120));
    QCOMPARE(strip->pos(), core->mapToGlobal(QPoint(x, core->geometry().bottom() - 120)));
    QCOMPARE(strip->url(),
             m_server.url(kTestPath).toString() + "?questiontype=a%20b&clienttype=client");
    QCOMPARE(board->onlineTest()->currentTestId(), 7);

    receiveTest(testCommand("stop", 7, {}));
    QVERIFY(!board->onlineTest()->strip());
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
}

void tst_StudentClassBoardRedPacket::onlyTheTeachersWebTestsOpen_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("url");

    QTest::newRow("from-a-student") << "s2" << m_server.url(kTestPath).toString();
    QTest::newRow("not-a-web-address") << kTeacher << "file:///etc/passwd";
}

void tst_StudentClassBoardRedPacket::onlyTheTeachersWebTestsOpen()
{
    QFETCH(QString, sender);
    QFETCH(QString, url);
    RedPacketStudentBoard *board = setUpBoard(AppModeLargeClass);
    receiveTest(testCommand("start", 8, {{"type", "single"}}, url), sender);
    QVERIFY(!board->onlineTest()->strip());
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
}

void tst_StudentClassBoardRedPacket::teacherLeavingClosesTheTestWindows()
{
    RedPacketStudentBoard *board = setUpBoard(AppMode1vsN);
    receiveTest(testCommand("start", 9, {{"type", "single"}}, m_server.url(kTestPath).toString()));
    QTRY_VERIFY(board->onlineTest()->pageWindow());
    QPointer<WebOnlineTestDialog> window = board->onlineTest()->pageWindow();

    board->slot_onTeacherOffline();
    QVERIFY(!board->onlineTest()->pageWindow());
    QCOMPARE(board->onlineTest()->currentTestId(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), kBrowserWaitMs);
}

QTEST_MAIN(tst_StudentClassBoardRedPacket)
#include "tst_studentclassboardredpacket.moc"
