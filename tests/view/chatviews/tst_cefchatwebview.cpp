#include "logcapture.h"
#include "reportrecorder.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

namespace {

// Every delay and time-out of the view at a hundredth: a page has 300 ms to
// answer, checked every 20 ms.
constexpr qreal kTimeScale = 0.01;
constexpr int kWaitMs = 30000;
const QString kPage = QStringLiteral("http://chat.test/pages/chat?pcnewarch=1");
const QString kHttpsPage = QStringLiteral("https://chat.test/pages/chat?pcnewarch=1");

// The chat view with a browser that records what it is asked.
class RecordingChatView : public CefChatWebView
{
public:
    QStringList loads;
    QList<qint64> loadTimes; // of the clock below, in ms
    QElapsedTimer clock;
    QStringList scripts;
    int stops = 0;

    void load(const QString &url) override
    {
        loads.append(url);
        loadTimes.append(clock.elapsed());
    }
    void executeJavaScript(const QString &script) override { scripts.append(script); }
    void stop() override { ++stops; }
    void finishLoad(bool ok) { emit loadFinished(ok); }
};

} // namespace

/*
 * The chat view's road from entering a room to a page that answers, or to
 * giving up on one that never does, with its delays scaled down.
 */
class tst_CefChatWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void silentPageIsReloadedThenTriedOverHttpsThenGivenUp();
    void pageAnsweringLateStopsTheWatch();
    void silentPageIsReloadedAfterMoreThanThirtySeconds();
    void httpsRetryKeepsTheQueuedHints();
    void resetBeforeTheEntryLoadsNothing();
    void successfulLoadLogsIn();
    void answeredPageIsKeptForTheNextRoom();
    void experienceLessonHintsAndEcho();

private:
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<RecordingChatView> m_view;
};

void tst_CefChatWebView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->setParameter("imserverUrl", "http://chat.test:8080");
    m_user = std::make_unique<User>(QStringLiteral("s1"),
                                    QStringLiteral("Sam"),
                                    QString(),
                                    QStringLiteral("student"),
                                    QStringLiteral("tok"),
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","status":1})"));
    m_view = std::make_unique<RecordingChatView>();
    m_view->clock.start();
    m_view->setTimeScale(kTimeScale);
}

void tst_CefChatWebView::cleanup()
{
    m_view.reset();
    m_context.reset();
    m_user.reset();
}

void tst_CefChatWebView::silentPageIsReloadedThenTriedOverHttpsThenGivenUp()
{
    ReportRecorder reports;
    m_view->enterRoom(kPage);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.arguments("ReportCommonLog::error").isEmpty(), kWaitMs);
    QCOMPARE(reports.arguments("ReportCommonLog::error"),
             (QList<QVariantList>{
                     {"common", "6", "chat-page-load-failed-final:" + encodeUrl(kHttpsPage), ""}}));
    QCOMPARE(m_view->loads, (QStringList{kPage, kPage, kPage, kHttpsPage, kHttpsPage, kHttpsPage}));
    QCOMPARE(m_view->stops, 4);
    QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"),
             (QList<QVariantList>{
                     {"common", "7", "chat:reload chat page,time:1"},
                     {"common", "7", "chat:reload chat page,time:2"},
                     {"common", "6", "chat-page-load-failed,now try https:" + encodeUrl(kPage)},
                     {"common", "16", "chat use https page"},
                     {"common", "7", "chat:reload chat page,time:1"},
                     {"common", "7", "chat:reload chat page,time:2"}}));

    // Given up: nothing more is tried until a new room.
    QTest::qWait(1000);
    QCOMPARE(m_view->loads.size(), 6);

    // The https switch is there again for the next room.
    m_view->initPage(kPage);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->loads.size(), 10, kWaitMs);
    QCOMPARE(m_view->loads.last(), kHttpsPage);
}

void tst_CefChatWebView::pageAnsweringLateStopsTheWatch()
{
    // A tenth of the real clock: 10 s of margin stay 1 s under load.
    m_view->setTimeScale(0.1);
    ReportRecorder reports;
    m_view->enterRoom(kPage);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->loads.size(), 1, kWaitMs);
    QTest::qWait(2000); // 20 s of the real clock
    m_view->getChatChannel()->onStartConnect();
    QTest::qWait(4000);
    QCOMPARE(m_view->loads.size(), 1);
    QVERIFY(reports.arguments("ReportCommonLog::keyInfo").isEmpty());
}

void tst_CefChatWebView::resetBeforeTheEntryLoadsNothing()
{
    m_view->enterRoom(kPage);
    m_view->reset();
    QTest::qWait(200);
    QVERIFY(m_view->loads.isEmpty());
}

void tst_CefChatWebView::successfulLoadLogsIn()
{
    m_view->enterRoom(kPage);
    QTRY_COMPARE(m_view->loads.size(), 1);
    m_view->finishLoad(true);
    QCOMPARE(m_view->scripts,
             (QStringList{"CHAT.sendChatView('0','0')", "CHAT.isDisplayImage(1)"}));
    QTRY_COMPARE(m_view->scripts.size(), 4);
    QVERIFY(m_view->scripts.at(2).startsWith("ENTRY.setConfigInfo('"));
    QVERIFY(m_view->scripts.at(3).startsWith("ENTRY.enterRoom('"));

    // A load that fails is reported; the watch reloads later.
    ReportRecorder reports;
    m_view->finishLoad(false);
    QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"),
             (QList<QVariantList>{{"common", "6", "chat-page-load-failed,webview ret not ok"}}));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->loads.size(), 2, kWaitMs);
}

void tst_CefChatWebView::answeredPageIsKeptForTheNextRoom()
{
    m_view->enterRoom(kPage);
    QTRY_COMPARE(m_view->loads.size(), 1);
    m_view->getChatChannel()->onStartConnect();
    m_view->getChatChannel()->chatloginResponse(1);
    QTRY_VERIFY(m_view->getChatChannel()->isLogIn());

    LogCapture log;
    m_view->reset();
    QCOMPARE(m_view->scripts.last(), QStringLiteral("ENTRY.leaveRoom()"));
    QVERIFY(!m_view->getChatChannel()->isLogIn());
    m_view->scripts.clear();

    m_view->initPage(kPage);
    QVERIFY(log.contains("chat:chat init direct login"));
    QTRY_COMPARE(m_view->scripts.size(), 2);
    QVERIFY(m_view->scripts.at(0).startsWith("ENTRY.setConfigInfo('"));
    QCOMPARE(m_view->loads.size(), 1);

    // An experience lesson starts its page anew.
    delete m_context->currentClass;
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c2","lessonType":2})"));
    m_view->initPage(kPage);
    QCOMPARE(m_view->loads.size(), 2);
}

void tst_CefChatWebView::experienceLessonHintsAndEcho()
{
    auto *entry = m_context->currentClass;
    entry->startTime = QDateTime::fromSecsSinceEpoch(1700000000);
    entry->endTime = QDateTime::fromSecsSinceEpoch(1700003600);
    entry->status = 2;
    m_view->experienceLessonStatusChanged(entry);
    entry->status = 3;
    m_view->experienceLessonStatusChanged(entry);
    entry->status = 1;
    m_view->experienceLessonStatusChanged(entry);
    m_view->experienceLessonStatusChanged(nullptr);
    QCOMPARE(
            m_view->scripts,
            (QStringList{
                    "CHATDIS.initDisplay();CHATDIS.disClassStatusHint('start', 1700000000+'000');",
                    "CHATDIS.initDisplay();CHATDIS.disClassStatusHint('end', 1700003600+'000');"}));

    m_user->name = QStringLiteral("Sam\";evil();\"");
    m_view->appendText(QStringLiteral("hi\\\""));
    QCOMPARE(m_view->scripts.last(),
             QStringLiteral("try{CHAT.username=\"Sam\\\";evil();\\\"\";CHAT.avatar=\"\";"
                            "CHATDIS.addSendMsgDisplayItemWhenSend(\"hi\\\\\\\"\");}"
                            "catch(e){w.ENTRY.recordLogToFile('e','appendText failed');}"));
}

void tst_CefChatWebView::silentPageIsReloadedAfterMoreThanThirtySeconds()
{
    // A tenth of the real clock, checked every 200 ms: 30 s are 3000 ms.
    m_view->setTimeScale(0.1);
    m_view->enterRoom(kPage);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->loads.size(), 2, kWaitMs);
    const qint64 waited = m_view->loadTimes.at(1) - m_view->loadTimes.at(0);
    QVERIFY2(waited >= 3100, qPrintable(QString::number(waited)));
}

void tst_CefChatWebView::httpsRetryKeepsTheQueuedHints()
{
    m_view->enterRoom(kPage);
    QTRY_COMPARE(m_view->loads.size(), 1);
    Q_EMIT NotificationCenter::instance()->signal_displayClassOperate("start", "1700000000000");
    QTRY_COMPARE_WITH_TIMEOUT(m_view->loads.size(), 4, kWaitMs);
    QCOMPARE(m_view->loads.last(), kHttpsPage);

    // The https page answers: the hint queued for the first page reaches it.
    m_view->getChatChannel()->onStartConnect();
    QTRY_VERIFY(m_view->scripts.contains(
            QStringLiteral("CHAT.displayClassOperateFromClient('start','1700000000000')")));
}

QTEST_MAIN(tst_CefChatWebView)
#include "tst_cefchatwebview.moc"
