#include "boardprobe.h"
#include "classboardfixture.h"
#include "loopbackimsession.h"
#include "redpacketfixture.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpacketgamestate.h"
#include "notificationcenter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/webonlinetestdialog.h"
#include "view/mainwindow.h"
#include "view/popup/webonlinetestpopup.h"

#include <cefmanager.h>

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

using RedPacketBoard = TeacherBoardProbe<>;

const QSize kBoardSize(1280, 720);
const QString kTeacher = QStringLiteral("me");
const QString kInteractionPath = QStringLiteral("/interaction");
const QString kTestPath = QStringLiteral("/test/teacher.html");
const QDateTime kNow(QDate(2026, 5, 4), QTime(10, 0, 0));

QString command(const QString &cmd, const QJsonObject &args)
{
    return QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("cmd"), cmd}, {QStringLiteral("args"), args}})
                    .toJson(QJsonDocument::Compact));
}

QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

/*
 * The teacher's red packets and online tests: whether a red-packet game is
 * restored, the red-packet interaction page and the commands it hears, and
 * the online test of each class type. Page windows load their pages from
 * the loopback in the real browser; what the board sends goes through a
 * recording in-class session.
 */
class tst_TeacherClassBoardRedPacket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void restoreDecision_data();
    void restoreDecision();
    void smallClassRoomEntryRestoresTheGame();
    void toolCaseOpensTheRedPacketPage();
    void receivedRedPacketCommands();
    void redPacketCommandsObeyOnlyTheTeacher();
    void onlineTestByClassType_data();
    void onlineTestByClassType();
    void testStartedInTheAppReplacesTheWindow();
    void classResetClosesTheTestWindows();

private:
    RedPacketBoard *setUpBoard(int appMode);
    void saveGame(const QString &beginTime, const QString &id);

    std::unique_ptr<LoopbackImSession> m_session;
    BoardWindow m_boardWindow;
    QPointer<RedPacketBoard> m_board;
    HttpServer m_server;
};

void tst_TeacherClassBoardRedPacket::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    WebOnlineTestDialog::setLoadTimeOutSeconds(50);
    QVERIFY(m_server.listen());
    const QByteArray page = "<!DOCTYPE html><html><body>page</body></html>";
    m_server.route(
            kInteractionPath + QStringLiteral("/view/redPacket.html"), 200, page, "text/html");
    m_server.route(kTestPath, 200, page, "text/html");
    m_session = std::make_unique<LoopbackImSession>(kTeacher);
    m_session->inclassOpen = true;
    ImSession::imSession = m_session.get();
    RedPacketGameState::setClock([] { return kNow; });
}

void tst_TeacherClassBoardRedPacket::cleanupTestCase()
{
    RedPacketGameState::setClock({});
    ImSession::imSession = nullptr;
    m_session.reset();
    UserStateStore::stop();
}

void tst_TeacherClassBoardRedPacket::init()
{
    m_boardWindow.open(kBoardSize);
    m_boardWindow.enterRunningClass(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"),
            QStringLiteral(R"({"id":"c1","roomid":"c1","category":"smallClass"})"));
    m_boardWindow.context->currentClass->teacherId = kTeacher;
    m_boardWindow.context->setParameter(QStringLiteral("interactionHtmlUrl"),
                                        m_server.url(kInteractionPath).toString());
    m_boardWindow.context->setParameter(QStringLiteral("onlinetestUrl"),
                                        m_server.url(kTestPath).toString());
    m_session->messages.clear();
}

void tst_TeacherClassBoardRedPacket::cleanup()
{
    m_boardWindow.close(m_board);
}

RedPacketBoard *tst_TeacherClassBoardRedPacket::setUpBoard(int appMode)
{
    m_boardWindow.context->appMode = appMode;
    m_board = m_boardWindow.addBoardOnSlides<RedPacketBoard>(kBoardSize);
    m_boardWindow.window->show();
    return m_board;
}

void tst_TeacherClassBoardRedPacket::saveGame(const QString &beginTime, const QString &id)
{
    // The class's values load first, as when the class room is entered.
    QVERIFY(UserStateStore::signIn(kTeacher));
    QSignalSpy loaded(StateLocalSaver::instance(),
                      &StateLocalSaver::signal_classSaveDataReadFinished);
    StateLocalSaver::instance()->initClassSaveData();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
    StateLocalSaver::saveDataBindCourse(QStringLiteral("redPacketBeginTime"), beginTime, false);
    StateLocalSaver::saveDataBindCourse(QStringLiteral("redPacketId"), id, false);
}

void tst_TeacherClassBoardRedPacket::restoreDecision_data()
{
    QTest::addColumn<QString>("beginTime");
    QTest::addColumn<QString>("interactionId");
    QTest::addColumn<bool>("restored");

    const auto before = [](int seconds) {
        return kNow.addSecs(-seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    };
    QTest::newRow("begun-179s-ago") << before(179) << "7" << true;
    QTest::newRow("begun-180s-ago") << before(180) << "7" << false;
    QTest::newRow("id-cleared") << before(10) << "-1" << false;
    QTest::newRow("time-cleared") << "-1"
                                  << "7" << false;
    QTest::newRow("nothing-saved") << ""
                                   << "" << false;
}

void tst_TeacherClassBoardRedPacket::restoreDecision()
{
    QFETCH(QString, beginTime);
    QFETCH(QString, interactionId);
    QFETCH(bool, restored);
    RedPacketBoard *board = setUpBoard(AppModeSmallClass);
    saveGame(beginTime, interactionId);
    QCOMPARE(board->RedPacketRestoreLastInteractive(), restored);
}

void tst_TeacherClassBoardRedPacket::smallClassRoomEntryRestoresTheGame()
{
    m_boardWindow.context->setParameter(QStringLiteral("redPacketUrl"),
                                        m_server.url("/game/").toString());
    RedPacketBoard *board = setUpBoard(AppModeSmallClass);
    saveGame(kNow.addSecs(-100).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             QStringLiteral("7"));

    board->enteredStreamRoom(QStringLiteral("c1"));
    QVERIFY(board->redPacket()->shownGame());
    // The game goes on where it was: step 2, 100 s in.
    QCOMPARE(board->redPacket()->shownGame()->url(),
             m_server.url("/game/").toString() + "view/krfRedPacket.html?step=2&time=100");
    QVERIFY(board->redPacket()->shownGame()->isVisible());

    // The game's stop clears what was saved: the next entry restores nothing.
    board->slot_redPacketStop(QStringLiteral("{}"));
    QVERIFY(!board->RedPacketRestoreLastInteractive());
}

void tst_TeacherClassBoardRedPacket::toolCaseOpensTheRedPacketPage()
{
    addStudent(QStringLiteral("s1"), true);
    addStudent(QStringLiteral("s2"), true);
    addStudent(QStringLiteral("s3"), false);
    RedPacketBoard *board = setUpBoard(AppMode1vsN);
    ReportRecorder reports;

    board->OpenNormalRedPacket(1);
    QPointer<WebOnlineTestDialog> window = board->onlineTest()->pageWindow();
    QVERIFY(window);
    const QString url = m_server.url(kInteractionPath).toString()
                        + "/view/redPacket.html?studentNum=2&from=1&packetType=1";
    QCOMPARE(window->url(), url);
    // A one-pixel strip along the bottom of the board until the page loads.
    QCOMPARE(window->size(), QSize(board->m_contentFrame->width(), 1));
    QCOMPARE(window->pos(), board->mapToGlobal(QPoint(0, board->height() - 2)));
    QCOMPARE(interactionReports(reports, "open_page"),
             (QList<QVariantList>{{2, "redpk_interaction", "open_page", "0", url, "success"}}));

    // In a same-city class the loaded page takes its size, with the window's
    // shadow round it (in any other the page covers the board's content).
    m_boardWindow.context->currentClass->sameCity = true;
    QTRY_VERIFY_WITH_TIMEOUT(window->isLoadOk(), 60000);
    QCOMPARE(window->size(), QSize(390 + 12, 576 + 12));
}

void tst_TeacherClassBoardRedPacket::receivedRedPacketCommands()
{
    RedPacketBoard *board = setUpBoard(AppMode1vsN);
    WebOnlineTest *test = board->m_webOnlineTest;
    test->RegisterRPReportCallback(QStringLiteral("onReport"));
    test->RegisterRpStopCallback(QStringLiteral("onStop"));
    board->OpenNormalRedPacket(1);
    QPointer<WebOnlineTestDialog> first = board->onlineTest()->pageWindow();
    ReportRecorder reports;
    QSignalSpy pageCalls(test, &WebOnlineTest::signal_ReportRedPacketCallback);

    // A packet started on another teacher client opens the page anew.
    const QString start = command("startRP",
                                  {{"interactionId", 0},
                                   {"mode", 2},
                                   {"type", "avg"},
                                   {"studentDiamondList", QJsonArray()}});
    test->onReceivedRedPacketCmd(start, "1.0", kTeacher);
    QVERIFY(board->onlineTest()->pageWindow());
    QVERIFY(board->onlineTest()->pageWindow() != first);
    QVERIFY(board->onlineTest()->pageWindow()->url().contains("&from=2&"));
    QTRY_VERIFY(first.isNull());
    QCOMPARE(interactionReports(reports, "open_page"),
             (QList<QVariantList>{{2, "redpk_interaction", "open_page", "0", start, "success"}}));

    // A student's report reaches the page's callback with the score as text.
    const QString report = command(
            "reportRP",
            {{"interactionId", 0}, {"mode", 2}, {"userName", "Ann \"A\""}, {"score", 12}});
    test->onReceivedRedPacketCmd(report, "1.0", QStringLiteral("s1"));
    QCOMPARE(pageCalls.size(), 1);
    QCOMPARE(pageCalls.at(0).at(0).toString(), QStringLiteral("onReport"));
    QCOMPARE(objectOf(pageCalls.at(0).at(1).toString()),
             (QJsonObject{{"userName", "Ann \"A\""}, {"score", "12"}}));
    QCOMPARE(interactionReports(reports, "recv_report").value(0).value(0).toInt(), 2);

    // The close runs the page's stop callback without argument; a game with
    // an interaction id reports mode 1.
    const QString close = command("closeRP", {{"interactionId", 5}, {"mode", 1}});
    test->onReceivedRedPacketCmd(close, "1.0", kTeacher);
    QCOMPARE(pageCalls.size(), 2);
    QCOMPARE(pageCalls.at(1), (QVariantList{"onStop", QString()}));
    QCOMPARE(interactionReports(reports, "recv_close"),
             (QList<QVariantList>{{1, "redpk_interaction", "recv_close", "5", close, "success"}}));
}

void tst_TeacherClassBoardRedPacket::redPacketCommandsObeyOnlyTheTeacher()
{
    RedPacketBoard *board = setUpBoard(AppMode1vsN);
    WebOnlineTest *test = board->m_webOnlineTest;
    ReportRecorder reports;

    // A student's client cannot start or close the teacher's packets.
    test->onReceivedRedPacketCmd(command("startRP", {{"type", "avg"}}), "1.0", "s1");
    test->onReceivedRedPacketCmd(command("closeRP", {}), "1.0", "s1");
    QVERIFY(!board->onlineTest()->pageWindow());
    QVERIFY(interactionReports(reports, "open_page").isEmpty());
    QVERIFY(interactionReports(reports, "recv_close").isEmpty());

    // A page callback that is no plain name is refused.
    test->RegisterRPReportCallback(QStringLiteral("onReport"));
    test->RegisterRPReportCallback(QStringLiteral("alert(1);x"));
    QCOMPARE(test->getRedPacketCallback(), QStringLiteral("onReport"));
}

void tst_TeacherClassBoardRedPacket::onlineTestByClassType_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("withUrl");
    QTest::addColumn<QString>("classType");
    QTest::addColumn<bool>("popup");
    QTest::addColumn<bool>("window");

    QTest::newRow("one-to-one") << int(AppMode1vs1) << true << "largeclass" << false << false;
    QTest::newRow("one-to-n") << int(AppMode1vsN) << true << "largeclass" << false << true;
    QTest::newRow("large") << int(AppModeLargeClass) << true << "largeclass" << true << false;
    QTest::newRow("large-no-url") << int(AppModeLargeClass) << false << "largeclass" << false
                                  << false;
    QTest::newRow("small") << int(AppModeSmallClass) << true << "smallclass" << false << true;
    QTest::newRow("small-no-url") << int(AppModeSmallClass) << false << "smallclass" << false
                                  << false;
}

void tst_TeacherClassBoardRedPacket::onlineTestByClassType()
{
    QFETCH(int, appMode);
    QFETCH(bool, withUrl);
    QFETCH(QString, classType);
    QFETCH(bool, popup);
    QFETCH(bool, window);
    if (!withUrl)
        m_boardWindow.context->setParameter(QStringLiteral("onlinetestUrl"), QString());
    addStudent(QStringLiteral("s1"), true);
    RedPacketBoard *board = setUpBoard(appMode);
    ReportRecorder reports;

    board->openOnlineTest();
    QList<QVariantList> clicks;
    for (const QVariantList &call : reports.arguments(QStringLiteral("ReportUserOptWithParas"))) {
        if (call.value(2).toString() == QLatin1String("OnlineTest_Click"))
            clicks << call;
    }
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).value(1).toString(), QStringLiteral("78"));
    using Params = QMap<QString, QString>;
    QCOMPARE(clicks.at(0).value(3).value<Params>(), (Params{{"classtype", classType}}));

    QCOMPARE(board->onlineTest()->strip() != nullptr, popup);
    if (popup) {
        // A 200-pixel strip along the bottom of the courseware.
        const QWidget *slide = board->m_slideFrame;
        QCOMPARE(board->onlineTest()->strip()->size(), QSize(slide->width(), 200));
        QCOMPARE(board->onlineTest()->strip()->pos(),
                 board->mapToGlobal(QPoint(slide->x(), slide->height() - 201)));
        QCOMPARE(board->onlineTest()->strip()->url(), m_server.url(kTestPath).toString());
    }
    QCOMPARE(board->onlineTest()->pageWindow() != nullptr, window);
    if (window) {
        const QString url = board->onlineTest()->pageWindow()->url();
        QCOMPARE(url,
                 m_server.url(kTestPath).toString()
                         + "?deviceName=pc&classType=7&userRole=teacher&language=ch&cid=c1&tid=me"
                           "&onlinecnt=1&from=new&source=1");
        QCOMPARE(interactionReports(reports, "open_page"),
                 (QList<QVariantList>{{2, "xz_interaction", "open_page", "0", url, "success"}}));
        // The window holds the whole program while it is open, and the room
        // hears nothing yet; once it has gone, students still showing the
        // last test close it.
        QPointer<WebOnlineTestDialog> shown = board->onlineTest()->pageWindow();
        QCOMPARE(shown->windowModality(), Qt::ApplicationModal);
        QVERIFY(m_session->messages.isEmpty());
        board->closeOnlineTestDialog(false);
        QTRY_VERIFY_WITH_TIMEOUT(shown.isNull(), 60000);
        QCOMPARE(m_session->messages.size(), 1);
        QCOMPARE(LoopbackImSession::commandTextOf(m_session->messages.at(0).message, "onlineTest"),
                 QStringLiteral(R"({"cmd": "closedialog","id": "-1"})"));
    }
}

void tst_TeacherClassBoardRedPacket::testStartedInTheAppReplacesTheWindow()
{
    RedPacketBoard *board = setUpBoard(AppModeSmallClass);
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_startTestFromApp,
            board,
            &RedPacketBoard::onOnlineTestStartFromApp,
            Qt::QueuedConnection);
    board->openOnlineTest();
    QPointer<WebOnlineTestDialog> desktop = board->onlineTest()->pageWindow();
    QVERIFY(desktop);
    m_session->messages.clear();

    // The teacher's app starts a question: the desktop window closes without
    // telling the room, and the app's question opens with its answers.
    const QJsonObject start{{"cmd", "start"},
                            {"id", "9"},
                            {"args",
                             QJsonObject{{"type", "single&choice"},
                                         {"interactionId", 3},
                                         {"rightAnswer", QJsonArray{"A", "C"}}}},
                            {"url", "http://127.0.0.1/answer"}};
    board->m_webOnlineTest->onRecivedOnlineTestCmd(
            QString::fromUtf8(QJsonDocument(start).toJson(QJsonDocument::Compact)),
            "1.0",
            kTeacher);
    QTRY_VERIFY(desktop.isNull());
    QTRY_VERIFY(board->onlineTest()->pageWindow());
    QVERIFY(board->onlineTest()->pageWindow()->url().endsWith(
            "&source=2&questionType=single%26choice&rightAnswer=A_C"));
    QVERIFY(m_session->messages.isEmpty());
    QCOMPARE(board->m_webOnlineTest->currentTestId(), 9);
}

void tst_TeacherClassBoardRedPacket::classResetClosesTheTestWindows()
{
    RedPacketBoard *board = setUpBoard(AppModeSmallClass);
    board->openOnlineTest();
    QPointer<WebOnlineTestDialog> first = board->onlineTest()->pageWindow();
    // Asked again, the new window replaces the open one.
    board->openOnlineTest();
    QPointer<WebOnlineTestDialog> test = board->onlineTest()->pageWindow();
    QVERIFY(test && test != first);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 60000);
    const auto shownWindows = [] {
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<WebOnlineTestDialog *>(window) && window->isVisible();
        return shown;
    };
    QCOMPARE(shownWindows(), 1);
    board->classEndReset();
    QVERIFY(!board->onlineTest()->pageWindow());
    QTRY_VERIFY_WITH_TIMEOUT(test.isNull(), 60000);
    QCOMPARE(shownWindows(), 0);

    // Leaving for the normal state closes the large-class strip too.
    m_boardWindow.context->appMode = AppModeLargeClass;
    board->openOnlineTest();
    QPointer<WebOnlineTestPopup> strip = board->onlineTest()->strip();
    QVERIFY(strip);
    board->resetToNormalState();
    QVERIFY(!board->onlineTest()->strip());
    QTRY_VERIFY_WITH_TIMEOUT(strip.isNull(), 60000);
}

QTEST_MAIN(tst_TeacherClassBoardRedPacket)
#include "tst_teacherclassboardredpacket.moc"
