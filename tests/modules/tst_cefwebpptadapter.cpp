#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/docadapter/studentwebpptadapter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"
#include "notificationcenter.h"
#include "utils/standardpath/standardpath.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/pagecontrol/lupagecontrolbar.h"

#include <cefmanager.h>
#include <cefwebview.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kBrowserWaitMs = 60000;
const QString kDoc = QStringLiteral("doc-1");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");

// A player of the courseware page at url, opened, loaded and then shown.
template<typename Player>
std::unique_ptr<Player> openLoaded(QWidget *host, const QUrl &url)
{
    auto player = std::make_unique<Player>(kDoc, host, DocType::WebPPT);
    if (!player->openPresentationWithBackups(url.toString(), {}))
        return nullptr;
    if (!QTest::qWaitFor([&] { return player->IsloadCompleted(); }, kBrowserWaitMs))
        return nullptr;
    player->show();
    player->resize(nullptr);
    return player;
}

// A page of slides of the test's own, with script run first. The page
// records what it was asked in fixture.calls, and when in fixture.times:
// milliseconds since fixture.mark.
QByteArray slidesPage(const QString &script)
{
    return QStringLiteral("<!DOCTYPE html><html><head><title>Slides</title></head><body><script>"
                          "window.fixture = { calls: [], times: [], counts: 0, index: 0,"
                          " mark: Date.now() };"
                          "function record(what) { fixture.calls.push(what);"
                          " fixture.times.push(Date.now() - fixture.mark); }"
                          "%1</script></body></html>")
            .arg(script)
            .toUtf8();
}

// A converted presentation of ten pages of three steps; its turns by the
// page bar go through clickToGoToSlide.
const QString kPresentation = QStringLiteral(
        "window.slidesCount = 10; window.currentSlideStep = 0;"
        "window.playbackController = {"
        " currentSlideIndex: function () { return fixture.index; },"
        " currentSlide: function () { return { animationSteps: function () {"
        "  return { count: function () { return 3; } }; } }; } };"
        "window.clickToGoToSlide = record;"
        "window.gotoSlide = function (index, step) { record('goto ' + index + ',' + step); };"
        "window.clientGetSlideNotes = function (page) { return 'notes of page ' + page; };");

} // namespace

/*
 * The web courseware player with a courseware page in the real browser,
 * served from the loopback: the page turns, reports its turns, receives the
 * others' messages and states, and hears when it is shown. The bridge's
 * outgoing messages are checked against the command they make.
 */
class tst_CefWebPPTAdapter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherPageTurnsAndReportsItsOwnTurns();
    void studentCopyTurnsOnceLoaded();
    void wheelOverAScrollingPageGoesToTheWhiteboard_data();
    void wheelOverAScrollingPageGoesToTheWhiteboard();
    void pageHearsMessagesStatesAndVisibility();
    void pageStateGoesToEveryoneOrOneUser();
    void pageMessagesBecomeCommands_data();
    void pageMessagesBecomeCommands();
    void stepReportsPassOnOnlyChanges();
    void refreshRotatesThroughTheBackups_data();
    void refreshRotatesThroughTheBackups();
    void pageErrorsToastOnTheBoard_data();
    void pageErrorsToastOnTheBoard();
    void courseReadyIsAnnouncedOnceAfterTheLoad();
    void pageRetriesAndClosesThroughThePlayer();
    void previewSupportNeedsAListOfPages_data();
    void previewSupportNeedsAListOfPages();
    void studentPageScrollsByRateOnceItsAreaIsKnown();
    void replayedClicksReachThePageAndTheirEchoIsDropped();
    void replayedClicksPauseAfterAHundredInTenSeconds();
    void firstJumpGoesToTheStoredPage_data();
    void firstJumpGoesToTheStoredPage();
    void loadProbesThePageThenCountsItsPages_data();
    void loadProbesThePageThenCountsItsPages();
    void malformedProbeAnswerWaitsForARefresh();
    void queuedTurnsRunHalfASecondLaterInOrder();
    void turnsStayWithinThePages_data();
    void turnsStayWithinThePages();
    void pageIsAskedWhereItStands_data();
    void pageIsAskedWhereItStands();
    void currentPageIsPrintedForTheBlackboard();
    void studentBarSitsCentredNearTheBottom_data();
    void studentBarSitsCentredNearTheBottom();
    void studentBarFollowsShowAndHideOnly();

private:
    void signIn(const QString &id, const QString &type);
    QVariant inPage(CefWebPPTAdapter *player, const QString &expression)
    {
        return evalInPage(player->pageBridge(), expression);
    }

    HttpServer m_server;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<QWidget> m_host;
};

void tst_CefWebPPTAdapter::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.listen());
    serveCoursewarePage(m_server, QStringLiteral("/course"));
    UserManager::soleInstance->addUser(R"({"id":"S1","name":"Sam","type":"student"})");
}

void tst_CefWebPPTAdapter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c-1","teacher_id":"T1"})"));
    m_session = std::make_unique<LoopbackImSession>(kTeacher);
    ImSession::imSession = m_session.get();
    m_host = std::make_unique<QWidget>();
    m_host->resize(640, 360);
    m_host->show();
    m_server.clearRequests();
}

void tst_CefWebPPTAdapter::cleanup()
{
    m_host.reset();
    ImSession::imSession = nullptr;
    m_session.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_CefWebPPTAdapter::signIn(const QString &id, const QString &type)
{
    m_user = std::make_unique<User>(
            id, id, QString(), type, QStringLiteral("tok"), QString(), QString());
    m_context->currentUser = m_user.get();
}

void tst_CefWebPPTAdapter::teacherPageTurnsAndReportsItsOwnTurns()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    auto player = std::make_unique<CefWebPPTAdapterAsync>(kDoc, m_host.get(), DocType::WebPPT);
    QSignalSpy counted(player.get(), &SlideAdapter::signal_updatePageCount);
    QSignalSpy moved(player.get(), &SlideAdapter::signal_updateCurrentPage);
    QVERIFY(player->openPresentationWithBackups(m_server.url("/course?lesson=1").toString(), {}));
    QTRY_VERIFY_WITH_TIMEOUT(player->IsloadCompleted(), kBrowserWaitMs);
    QVERIFY(player->opened());
    QCOMPARE(m_server.requests("/course").constFirst().query.queryItemValue("type"),
             QStringLiteral("thum"));
    QCOMPARE(player->getOpenFinalDocUrl(),
             m_server.url("/course?lesson=1").toString() + QStringLiteral("&type=thum"));
    QCOMPARE(player->getOriginalDocUrl(), m_server.url("/course?lesson=1").toString());
    QCOMPARE(counted.constFirst(), QVariantList{5});
    QCOMPARE(player->getPageCount(), 5);

    // The teacher turns inside the page: the player follows.
    inPage(player.get(), QStringLiteral("nextPage(), 1"));
    QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty(), kBrowserWaitMs);
    QCOMPARE(moved.constFirst(), QVariantList({2, 0}));
    QCOMPARE(player->getCurrentPageIndex(), 2);

    // A direct turn runs at once, and answers nothing of its own.
    QVERIFY(!player->toPage(4, 0));
    QVERIFY(!player->toPage(-1, 0));
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(3)")),
                              kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), 4, kBrowserWaitMs);
}

void tst_CefWebPPTAdapter::studentCopyTurnsOnceLoaded()
{
    signIn(kStudent, QStringLiteral("student"));
    auto player = std::make_unique<StudentWebPPTAdapter>(kDoc, m_host.get(), DocType::WebPPT);
    QSignalSpy flipped(player.get(), &StudentWebPPTAdapter::signal_gotopage);
    // Not opened: no page to turn.
    QVERIFY(!player->toPage(3, 1));
    QVERIFY(player->openPresentationWithBackups(m_server.url("/course").toString(), {}));
    // The teacher's page arrives before the page loaded: kept until then.
    QVERIFY(player->toPage(3, 1));
    QVERIFY(!player->IsloadCompleted());
    QTRY_VERIFY_WITH_TIMEOUT(player->IsloadCompleted(), kBrowserWaitMs);
    QCOMPARE(m_server.requests("/course").constFirst().query.queryItemValue("role"),
             QStringLiteral("student"));
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(2,1)")),
                              kBrowserWaitMs);
    // The page's own bar saw the page move, once loaded.
    QTRY_VERIFY_WITH_TIMEOUT(flipped.contains(QVariantList({kDoc, 3, 0})), kBrowserWaitMs);
    // No page 0 and no step -1 on a student's copy.
    QVERIFY(!player->toPage(0, 0));
    QVERIFY(!player->toPage(3, -1));
    QVERIFY(player->toPage(5, 0));
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(2,1);gotoSlide(4,0)")),
                              kBrowserWaitMs);
}

void tst_CefWebPPTAdapter::pageHearsMessagesStatesAndVisibility()
{
    signIn(kStudent, QStringLiteral("student"));
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);

    const QString text = QStringLiteral("it's \"odd\"\\\n</script>");
    player->onDocSendMessage(text, QStringLiteral(R"({"answer":[1,"b"]})"));
    player->setJsPenetrateCmd(text);
    player->hide();
    player->show();
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(player.get(), QStringLiteral("fixture.shown.join(',')")).toString(),
            QStringLiteral("show,hide,show"),
            kBrowserWaitMs);
    const QJsonArray messages
            = QJsonDocument::fromJson(
                      inPage(player.get(), QStringLiteral("JSON.stringify(fixture.messages)"))
                              .toString()
                              .toUtf8())
                      .array();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).toObject().value("msg").toString(), text);
    // The body reaches the page as an object, not as text.
    QCOMPARE(messages.at(0).toObject().value("body").toObject().value("answer").toArray(),
             QJsonArray({1, "b"}));
    QCOMPARE(inPage(player.get(), QStringLiteral("fixture.states.length")).toInt(), 1);
    QCOMPARE(inPage(player.get(), QStringLiteral("fixture.states[0]")).toString(), text);
}

void tst_CefWebPPTAdapter::pageStateGoesToEveryoneOrOneUser()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    QSignalSpy states(player.get(), &SlideAdapter::signal_jsPenetrateCmd);

    // The page reports its state with pages counted from 0.
    inPage(player.get(), QStringLiteral("NBRDocJSSDK.notifyJsStatusCmd(0, 2, 'picked:b'), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, kBrowserWaitMs);
    QCOMPARE(states.constFirst(),
             QVariantList({kDoc, 1, 2, QStringLiteral("picked:b"), QString()}));

    // A student asks for the document: the page's state goes to it alone.
    player->syncJsStatus(kStudent);
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 2, kBrowserWaitMs);
    QCOMPARE(states.constLast().value(3).toString(), QStringLiteral("state-of-page-1"));
    QCOMPARE(states.constLast().value(4).toString(), kStudent);
}

void tst_CefWebPPTAdapter::pageMessagesBecomeCommands_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("command"); // empty: nothing is sent

    const QString sent = QStringLiteral(
            R"({"cmd": "docSendMessage","docID": "doc-1","content":{"msg":"%1", "body":%2}})");
    QTest::newRow("teacher, to the room")
            << kTeacher << false << "answer"
            << R"( {"a": [1, 2]} )" << QString() << sent.arg("answer", R"({"a":[1,2]})");
    QTest::newRow("teacher, to one user, a bare value")
            << kTeacher << false << "score"
            << "42" << kStudent << sent.arg("score", "42");
    QTest::newRow("message name escaped") << kTeacher << false << "a\"b"
                                          << "true" << QString() << sent.arg("a\\\"b", "true");
    QTest::newRow("body that is no JSON") << kTeacher << false << "x"
                                          << "1}, \"cmd\": \"removeDoc\"" << QString() << QString();
    QTest::newRow("student with the courseware right")
            << kStudent << true << "move"
            << "[3]" << QString() << sent.arg("move", "[3]");
    QTest::newRow("student without it") << kStudent << false << "move"
                                        << "[3]" << QString() << QString();
}

void tst_CefWebPPTAdapter::pageMessagesBecomeCommands()
{
    QFETCH(QString, user);
    QFETCH(bool, right);
    QFETCH(QString, msg);
    QFETCH(QString, body);
    QFETCH(QString, target);
    QFETCH(QString, command);
    signIn(user, user == kTeacher ? QStringLiteral("teacher") : QStringLiteral("student"));
    UserManager::soleInstance->getUserState(kStudent)->setAuthorizeCoursware(right);

    CefWebPPTAdapterAsync player(kDoc, m_host.get(), DocType::WebPPT);
    RecordingView view;
    CefNBRDocJSSDK bridge(&view, &player);
    if (target.isEmpty())
        bridge.sendMessage(msg, body);
    else
        bridge.sendMessageWithTarget(msg, body, target);

    if (command.isEmpty()) {
        QVERIFY(m_session->messages.isEmpty());
        return;
    }
    QCOMPARE(m_session->messages.size(), 1);
    const LoopbackImSession::Message &message = m_session->messages.constFirst();
    QCOMPARE(message.path, QStringLiteral("sendOnlineDocCmd"));
    QCOMPARE(LoopbackImSession::commandTextOf(message.message, QStringLiteral("onlineDoc")),
             command);
    QCOMPARE(message.target, target);
    QCOMPARE(message.dropIfOffline, false);
}

void tst_CefWebPPTAdapter::stepReportsPassOnOnlyChanges()
{
    CefWebPPTAdapterAsync player(kDoc, m_host.get(), DocType::WebPPT);
    RecordingView view;
    CefNBRDocJSSDK bridge(&view, &player);
    QSignalSpy pages(&bridge, &CefNBRDocJSSDK::signal_pageChangedPageIdAndStepCount);
    QSignalSpy steps(&bridge, &CefNBRDocJSSDK::signal_pageChangedPageIdAndStepId);

    bridge.notifyPageStepChanged(1, 0); // the very first report passes
    bridge.notifyPageChanged(3, 2);
    bridge.notifyPageStepChanged(3, 0); // the page change said so already
    bridge.notifyPageStepChanged(3, 1);
    bridge.notifyPageStepChanged(3, 1);
    bridge.notifyPageStepChanged(3, -1);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.constFirst(), QVariantList({3, 2}));
    QCOMPARE(steps.size(), 2);
    QCOMPARE(steps.at(0), QVariantList({1, 0}));
    QCOMPARE(steps.at(1), QVariantList({3, 1}));

    // A message function must be a name: anything else would run as script.
    bridge.setMsgCallback(QStringLiteral("alert(1);f"));
    bridge.onDocSendMessage(QStringLiteral("m"), QStringLiteral("{}"));
    QVERIFY(view.scripts.isEmpty());
    bridge.setMsgCallback(QStringLiteral("course.onMessage"));
    bridge.onDocSendMessage(QStringLiteral("it's"), QStringLiteral(R"({"a":1})"));
    const QString call = R"(course.onMessage({"msg": "it\'s", "body":{"a":1}}))";
    QCOMPARE(view.scripts, QStringList{call});
}

void tst_CefWebPPTAdapter::refreshRotatesThroughTheBackups_data()
{
    QTest::addColumn<QStringList>("backups");
    QTest::addColumn<QStringList>("loaded"); // paths, one per refresh

    QTest::newRow("two backups") << QStringList{"/b1", "/b2"}
                                 << QStringList{"/b1", "/b2", "/course", "/b1", "/b2"};
    // A backup comes with the teacher's command: no local file loads.
    QTest::newRow("a backup that is no web address")
            << QStringList{"/b1", "file:///etc/hosts"}
            << QStringList{"/b1", "/course", "/course", "/b1"};
    QTest::newRow("no backups") << QStringList{} << QStringList{"/course", "/course"};
}

void tst_CefWebPPTAdapter::refreshRotatesThroughTheBackups()
{
    QFETCH(QStringList, backups);
    QFETCH(QStringList, loaded);
    signIn(kTeacher, QStringLiteral("teacher"));
    serveCoursewarePage(m_server, QStringLiteral("/b1"));
    serveCoursewarePage(m_server, QStringLiteral("/b2"));
    QStringList backupUrls;
    for (const QString &backup : backups)
        backupUrls << (backup.startsWith('/') ? m_server.url(backup).toString() : backup);

    CefWebPPTAdapterAsync player(kDoc, m_host.get(), DocType::WebPage);
    QSignalSpy opened(&player, &SlideAdapter::signal_slideOpened);
    QVERIFY(player.openPresentationWithBackups(m_server.url("/course").toString(), backupUrls));
    const auto pageLoads = [this] {
        QStringList paths;
        // The courseware cache asks for the package of each page it opened.
        for (const HttpServer::Request &request : m_server.requests())
            if (request.path != QLatin1String("/favicon.ico")
                && !request.path.endsWith(QLatin1String(".zip")))
                paths << request.path;
        return paths;
    };
    // Each source loads whole before the next refresh.
    QSignalSpy loads(player.pageBridge(), &CefWebAdapter::signal_loadSuccess);
    QTRY_COMPARE_WITH_TIMEOUT(loads.size(), 1, kBrowserWaitMs);
    QStringList expected{"/course"};
    for (const QString &path : loaded) {
        player.refresh();
        expected << path;
        QTRY_COMPARE_WITH_TIMEOUT(loads.size(), expected.size(), kBrowserWaitMs);
        QCOMPARE(pageLoads(), expected);
    }
    // Each refresh closes the courseware until its page is probed again.
    QCOMPARE(opened.count(QVariantList{false}), loaded.size());
    QTRY_COMPARE_WITH_TIMEOUT(opened.constLast(), QVariantList{true}, kBrowserWaitMs);
    // The main address keeps its role parameter; a backup is loaded as given.
    const QList<HttpServer::Request> mainLoads = m_server.requests("/course");
    QCOMPARE(mainLoads.constLast().query.queryItemValue("type"), QStringLiteral("thum"));
    if (!m_server.requests("/b1").isEmpty())
        QVERIFY(m_server.requests("/b1").constFirst().query.isEmpty());
}

void tst_CefWebPPTAdapter::pageErrorsToastOnTheBoard_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("toastKey"); // empty: no toast at all
    QTest::addColumn<bool>("loadEnd");     // signal_loadend at the error

    QTest::newRow("teacher, buffering, hidden: at the next show")
            << "teacher"
            << "BUFFERING_LOAD_ERROR" << false << "pptBufferingStateError" << false;
    QTest::newRow("student, buffering, visible")
            << "student"
            << "BUFFERING_LOAD_ERROR" << true << "pptBufferingStateError" << true;
    QTest::newRow("teacher, script, visible")
            << "teacher"
            << "SCRIPT_LOAD_ERROR" << true << "pptErrorHappened" << true;
    QTest::newRow("student, style sheet, visible: no text")
            << "student"
            << "CSS_LOAD_ERROR" << true << QString() << true;
    QTest::newRow("student, style sheet, hidden")
            << "student"
            << "CSS_LOAD_ERROR" << false << QString() << false;
    QTest::newRow("assistant") << "assistant"
                               << "BUFFERING_LOAD_ERROR" << true << QString() << false;
    QTest::newRow("online state") << "teacher"
                                  << "ONLINE_STATUS_CHANGED" << true << QString() << false;
    QTest::newRow("type in another case") << "teacher"
                                          << "css_load_error" << true << QString() << false;
}

void tst_CefWebPPTAdapter::pageErrorsToastOnTheBoard()
{
    QFETCH(QString, userType);
    QFETCH(QString, error);
    QFETCH(bool, visible);
    QFETCH(QString, toastKey);
    QFETCH(bool, loadEnd);
    // A main window with its class room page: the board the toasts go to.
    loadShippedUiTables(QStringLiteral("en"));
    signIn(userType == QLatin1String("teacher") ? kTeacher : kStudent, userType);
    MainViewsCenter::initialize();
    auto window = std::make_unique<MainWindow>();
    window->resize(1000, 700);
    ToastTipManager::instance()->init(window.get());
    window->setupClassRoomPage();
    QVERIFY(MainViewsCenter::viewsCenter->getClassBoard());
    const auto closeWindow = qScopeGuard([&window] {
        ToastTipManager::instance()->uninit();
        window.reset();
        MainViewsCenter::uninitialize();
    });

    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    if (!visible)
        player->hide();
    QSignalSpy loadEnds(player.get(), &SlideAdapter::signal_loadend);
    inPage(player.get(),
           QStringLiteral(
                   "NBRDocJSSDK.onError('%1', 'bad'); NBRDocJSSDK.notifyInternalVersion('v')")
                   .arg(error));
    QTRY_COMPARE_WITH_TIMEOUT(player->internalVersion(), QStringLiteral("v"), kBrowserWaitMs);
    QCOMPARE(loadEnds.size(), loadEnd ? 1 : 0);

    const QStringList expected
            = toastKey.isEmpty() ? QStringList()
                                 : QStringList{UISettings::soleInstance()->getString(toastKey)};
    if (visible)
        QCOMPARE(shownToastTexts(), expected);
    else
        QVERIFY(shownToastTexts().isEmpty());
    // A waiting toast shows at the next show, once.
    player->show();
    player->hide();
    player->show();
    QCOMPARE(shownToastTexts(), expected);
}

void tst_CefWebPPTAdapter::courseReadyIsAnnouncedOnceAfterTheLoad()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    CefWebPPTAdapterAsync player(kDoc, m_host.get(), DocType::WebPage);
    QVERIFY(player.openPresentationWithBackups(m_server.url("/course").toString(), {}));
    // Ready before the load completed: nothing yet.
    QVERIFY(QMetaObject::invokeMethod(&player, "onCourseReady", Q_ARG(bool, true)));
    QTRY_VERIFY_WITH_TIMEOUT(player.IsloadCompleted(), kBrowserWaitMs);
    // The load's own announcement is made: readiness adds one.
    QSignalSpy opened(&player, &SlideAdapter::signal_slideOpened);
    QSignalSpy loadEnds(&player, &SlideAdapter::signal_loadend);

    inPage(&player,
           QStringLiteral(
                   "NBRDocJSSDK.icourseReady(false); NBRDocJSSDK.icourseReady(true);"
                   "NBRDocJSSDK.icourseReady(true); NBRDocJSSDK.notifyInternalVersion('2.1')"));
    QTRY_COMPARE_WITH_TIMEOUT(player.internalVersion(), QStringLiteral("2.1"), kBrowserWaitMs);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.constFirst(), QVariantList{true});
    QCOMPARE(loadEnds.size(), 1);
}

void tst_CefWebPPTAdapter::pageRetriesAndClosesThroughThePlayer()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    QSignalSpy retries(player.get(), &CefWebPPTAdapter::signal_retry);
    QSignalSpy titles(player.get(), &CefWebPPTAdapter::signal_onTitleChanged);
    inPage(player.get(), QStringLiteral("document.title = 'Lesson 2'; NBRDocJSSDK.retry(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(retries.size(), 1, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(titles.constLast(), QVariantList{"Lesson 2"}, kBrowserWaitMs);

    // The page closes its window: the view goes, and a new open makes another.
    // Not awaited: the page is gone before it could answer.
    player->pageBridge()->eval(QStringLiteral("NBRDocJSSDK.closeWindow()"));
    QTRY_VERIFY_WITH_TIMEOUT(!player->getView(), kBrowserWaitMs);
    QVERIFY(!player->pageBridge());
    QVERIFY(player->openPresentationWithBackups(m_server.url("/course").toString(), {}));
    QVERIFY(player->getView());
    QVERIFY(!player->openPresentationWithBackups(m_server.url("/course").toString(), {}));
}

void tst_CefWebPPTAdapter::previewSupportNeedsAListOfPages_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<int>("announced");

    QTest::newRow("one page") << R"([{"url":"p1.png"}])" << 1;
    QTest::newRow("empty list") << "[]" << 0;
    QTest::newRow("object") << R"({"url":"p1.png"})" << 0;
    QTest::newRow("no JSON") << "[{" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_CefWebPPTAdapter::previewSupportNeedsAListOfPages()
{
    QFETCH(QString, info);
    QFETCH(int, announced);
    CefWebPPTAdapterAsync player(kDoc, m_host.get(), DocType::WebPage);
    QSignalSpy support(&player, &CefWebPPTAdapter::signal_previewSupport);
    QVERIFY(QMetaObject::invokeMethod(&player, "slot_previewInfo", Q_ARG(QString, info)));
    QCOMPARE(support.size(), announced);
}

void tst_CefWebPPTAdapter::studentPageScrollsByRateOnceItsAreaIsKnown()
{
    signIn(kStudent, QStringLiteral("student"));
    m_host->resize(1000, 800);
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    QCOMPARE(player->getWebviewHeight(), 800);
    // Scrolls the page records; the page object that scrolls comes later.
    inPage(player.get(),
           QStringLiteral("window.slideAPI = { scrollTo: function (offset) {"
                          " fixture.calls.push('scrollTo(' + offset + ')'); } }, 1"));
    const auto calls = [&player, this] {
        return inPage(player.get(), QStringLiteral("fixture.calls.join(';')")).toString();
    };
    player->toPage(2, 0);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), 2, kBrowserWaitMs);
    QSignalSpy areas(player.get(), &CefWebPPTAdapter::signal_updateScribbleCanvasArea4Student);
    QSignalSpy offsets(player.get(), &CefWebPPTAdapter::signal_updateScribbleScrollOffset4Student);

    // Before the page said how tall it is: kept.
    QVERIFY(player->scrollByRate(0.5, 2));
    // A page no taller than the view does not scroll.
    inPage(player.get(), QStringLiteral("webAdapter.notifyUpdateCanvasArea(600), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(player->getContentHeight(), 600, kBrowserWaitMs);
    QVERIFY(areas.isEmpty());
    inPage(player.get(), QStringLiteral("webAdapter.notifyUpdateCanvasArea(4000), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(
            calls(), QStringLiteral("gotoSlide(1,0);scrollTo(2000)"), kBrowserWaitMs);
    QCOMPARE(areas.constFirst(), QVariantList({kDoc, 0, 4000}));

    // Another page's scroll is dropped, not kept.
    QVERIFY(player->scrollByRate(0.3, 3));
    QVERIFY(player->scrollByRate(0.1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(
            calls(), QStringLiteral("gotoSlide(1,0);scrollTo(2000);scrollTo(400)"), kBrowserWaitMs);

    inPage(player.get(), QStringLiteral("webAdapter.notifyUpdateScrollOffset(1000), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(offsets.size(), 1, kBrowserWaitMs);
    QCOMPARE(offsets.constFirst(), QVariantList({kDoc, 1000}));
    QCOMPARE(player->getCurrentScrollRate(), 0.25);
}

void tst_CefWebPPTAdapter::replayedClicksReachThePageAndTheirEchoIsDropped()
{
    signIn(kStudent, QStringLiteral("student"));
    m_host->resize(800, 400);
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    // The page reports each click a pixel off, as pages that round do.
    inPage(player.get(),
           QStringLiteral("fixture.clicks = []; document.addEventListener('click', function (e) {"
                          " fixture.clicks.push(e.clientX + ',' + e.clientY);"
                          " NBRDocJSSDK.mouseclick(e.clientX + 1, e.clientY + 1); }), 1"));
    QSignalSpy clicks(player.get(), &SlideAdapter::signal_mouseClickedEvent);

    QVERIFY(player->simulatedMouseEvent(kTeacher, "Tess", 1, 100, 50, 1000, 500, false));
    QTRY_COMPARE_WITH_TIMEOUT(
            inPage(player.get(), QStringLiteral("fixture.clicks.join(';')")).toString(),
            QStringLiteral("80,40"),
            kBrowserWaitMs);
    // The page's own click is passed on; the echo before it was not.
    inPage(player.get(), QStringLiteral("NBRDocJSSDK.mouseclick(84, 40), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(clicks.size(), 1, kBrowserWaitMs);
    QCOMPARE(clicks.constFirst(), QVariantList({1, QPoint(84, 40), QSize(800, 400)}));

    // No replays while switched off, nor for a picture without a size.
    player->enableSimulatedMouseEvent(false);
    QVERIFY(!player->simulatedMouseEvent(kTeacher, "Tess", 1, 100, 50, 1000, 500, false));
    player->enableSimulatedMouseEvent(true);
    QVERIFY(!player->simulatedMouseEvent(kTeacher, "Tess", 1, 100, 50, 0, 500, false));
}

void tst_CefWebPPTAdapter::replayedClicksPauseAfterAHundredInTenSeconds()
{
    signIn(kStudent, QStringLiteral("student"));
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    ReportRecorder reports;
    for (int i = 0; i < 100; ++i)
        QVERIFY(player->simulatedMouseEvent(kTeacher, "Tess", 1, i, 10, 640, 360, false));
    QVERIFY(!player->simulatedMouseEvent(kTeacher, "Tess", 1, 5, 5, 640, 360, false));
    QVERIFY(!player->simulatedMouseEvent(kTeacher, "Tess", 1, 5, 5, 640, 360, false));
    const QVariantList silent{
            QStringLiteral("error"),
            QStringLiteral("simulatedMouseEvent-simulating-mouse-event-silent-begin")};
    QCOMPARE(reports.arguments(QStringLiteral("ReportClientLog")), QList<QVariantList>{silent});
    // Silent until every replayed click is older than ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
            player->simulatedMouseEvent(kTeacher, "Tess", 1, 5, 5, 640, 360, false), 30000);
    QCOMPARE(reports.arguments(QStringLiteral("ReportClientLog")).size(), 1);
}

void tst_CefWebPPTAdapter::firstJumpGoesToTheStoredPage_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("calls");   // the turns the page was asked for
    QTest::addColumn<QString>("current"); // the stored page after the jump

    QTest::newRow("page 7") << "7"
                            << "gotoSlide(6)"
                            << "7";
    QTest::newRow("page 1") << "1"
                            << ""
                            << "1";
    QTest::newRow("page 0") << "0"
                            << ""
                            << "1";
    QTest::newRow("nothing stored") << ""
                                    << ""
                                    << "1";
    QTest::newRow("no number") << "x3"
                               << ""
                               << "1";
}

void tst_CefWebPPTAdapter::firstJumpGoesToTheStoredPage()
{
    QFETCH(QString, stored);
    QFETCH(QString, calls);
    QFETCH(QString, current);
    signIn(kTeacher, QStringLiteral("teacher"));
    const QString url = m_server.url("/course").toString();
    serializationCenter *store = getSerializationCenter();
    store->setIsTeacher(true);
    store->setClassId(QStringLiteral("i1"), QStringLiteral("c-1"));
    store->addDocToListIfNeeded(url, QStringLiteral("Course"), QString(), QString());
    store->setDocPageId(url, stored);
    const auto closeStore = qScopeGuard([store] {
        store->setIsTeacher(false);
        store->setClassId(QString(), QString());
    });

    // The teacher's page jumps a second after it opened.
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), QUrl(url));
    QVERIFY(player);
    QTRY_COMPARE_WITH_TIMEOUT(store->getDocLastPageId(url), current, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(calls),
                              kBrowserWaitMs);
}

void tst_CefWebPPTAdapter::loadProbesThePageThenCountsItsPages_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("slideType");
    QTest::addColumn<int>("docType");
    QTest::addColumn<int>("previews");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("probes");
    QTest::addColumn<int>("counts"); // how often the page was asked its count
    QTest::addColumn<QString>("calls");

    QTest::newRow("slide page of a PDF")
            << "window.slideAPI = { slideType: 'pdf', slidesInfo: [],"
               " slidesCount: function () { fixture.counts++; return 8; } };"
            << "pdf" << 2 << 1 << 0 << 8 << 1 << 1 << "";
    // The converted presentation gets the listener of its turns.
    QTest::newRow("converted presentation")
            << "window.playbackController = {};"
               "Object.defineProperty(window, 'slidesCount', { get: function () {"
               " fixture.counts++; return 5; } });"
               "function listener(what) { return function () {"
               " return { addHandler: function () { record(what); } }; }; }"
               "window.restrictedPlaybackController = { slideChangeEvent: listener('slides'),"
               " stepChangeEvent: listener('steps') };"
            << "web_ppt" << 5 << 0 << 1 << 5 << 1 << 1 << "slides;steps";
    // Four more probes a second apart, then open without a count.
    QTest::newRow("no script object") << ""
                                      << "icourse" << 11 << 0 << 0 << 0 << 5 << 0 << "";
    QTest::newRow("a count that stays 0")
            << "window.slideAPI = { slideType: 'word',"
               " slidesCount: function () { fixture.counts++; return 0; } };"
            << "word" << 12 << 1 << 0 << 0 << 1 << 5 << "";
    QTest::newRow("a count that is no number")
            << "window.slideAPI = { slideType: 'pdf',"
               " slidesCount: function () { fixture.counts++; return '7'; } };"
            << "pdf" << 2 << 1 << 0 << -1 << 1 << 5 << "";
}

void tst_CefWebPPTAdapter::loadProbesThePageThenCountsItsPages()
{
    QFETCH(QString, script);
    QFETCH(QString, slideType);
    QFETCH(int, docType);
    QFETCH(int, previews);
    QFETCH(int, notes);
    QFETCH(int, pageCount);
    QFETCH(int, probes);
    QFETCH(int, counts);
    QFETCH(QString, calls);
    signIn(kStudent, QStringLiteral("student"));
    m_server.route(QStringLiteral("/slides"), 200, slidesPage(script), "text/html");
    LogCapture log;

    StudentWebPPTAdapter player(kDoc, m_host.get(), DocType::WebPPT);
    QSignalSpy opened(&player, &SlideAdapter::signal_slideOpened);
    QSignalSpy previewSupport(&player, &CefWebPPTAdapter::signal_previewSupport);
    QSignalSpy notesSupport(&player, &CefWebPPTAdapterAsync::signal_notesSupport);
    QSignalSpy loadEnds(&player, &SlideAdapter::signal_loadend);
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::Unknown);
    QVERIFY(player.openPresentationWithBackups(m_server.url("/slides").toString(), {}));
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::LoadStart);
    QTRY_VERIFY_WITH_TIMEOUT(player.opened(), kBrowserWaitMs);

    QCOMPARE(opened, QList<QVariantList>{QVariantList{true}});
    QCOMPARE(loadEnds.size(), 1);
    QVERIFY(player.IsloadCompleted());
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::LoadingCompleted);
    QCOMPARE(player.getSlideType(), slideType);
    QCOMPARE(player.getDocType(), docType);
    QCOMPARE(player.getPageCount(), pageCount);
    QCOMPARE(previewSupport.size(), previews);
    QCOMPARE(notesSupport.size(), notes);
    QCOMPARE(log.count(QStringLiteral("DocPT:CefWebPPTAdapterAsync::getSlideType()")), probes);
    QCOMPARE(inPage(&player, QStringLiteral("fixture.counts")).toInt(), counts);
    QCOMPARE(inPage(&player, QStringLiteral("fixture.calls.join(';')")).toString(), calls);
    for (const char *step : {"[Unknown] ==> [LoadStart]",
                             "[LoadStart] ==> [LoadEnd]",
                             "[LoadEnd] ==> [GetSlideType]",
                             "[GetPageCount] ==> [LoadingCompleted]"})
        QVERIFY2(log.contains(QLatin1String(step)), step);

    // A completed player stays so: only a refresh starts over.
    player.LoadingStateChange(CefWebPPTAdapterAsync::LoadEnd);
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::LoadingCompleted);
}

void tst_CefWebPPTAdapter::wheelOverAScrollingPageGoesToTheWhiteboard_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("relayed");
    QTest::newRow("a PDF's pages scroll")
            << "window.slideAPI = { slideType: 'pdf', slidesCount: function () { return 3; } };"
            << 1;
    QTest::newRow("slides turn") << kPresentation << 0;
}

// A wheel turn over the page itself, where it lands when the drawing does
// not take the mouse: a page that scrolls hands it to the whiteboard, whose
// scroll bar moves the page and its drawing together.
void tst_CefWebPPTAdapter::wheelOverAScrollingPageGoesToTheWhiteboard()
{
    QFETCH(QString, script);
    QFETCH(int, relayed);
    signIn(kTeacher, QStringLiteral("teacher"));
    m_server.route(QStringLiteral("/wheel"), 200, slidesPage(script), "text/html");
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/wheel"));
    QVERIFY(player);
    QWidget *view = player->getView();
    const QPoint centre = view->rect().center();
    QWidget *underPointer = view->childAt(centre);
    QVERIFY(underPointer);
    QSignalSpy wheels(NotificationCenter::instance(), &NotificationCenter::signal_courseWheelEvent);

    QWheelEvent turn(underPointer->mapFrom(view, centre),
                     view->mapToGlobal(centre),
                     QPoint(),
                     QPoint(0, -120),
                     Qt::NoButton,
                     Qt::NoModifier,
                     Qt::NoScrollPhase,
                     false);
    QApplication::sendEvent(underPointer, &turn);

    QCOMPARE(wheels.size(), relayed);
}

void tst_CefWebPPTAdapter::malformedProbeAnswerWaitsForARefresh()
{
    // A slide type with a "|" in it: the first load's answer has four parts.
    const QString script = QStringLiteral(
            "if (sessionStorage.getItem('again')) {"
            " window.slideAPI = { slideType: 'pdf', slidesCount: function () { return 3; } };"
            "} else { sessionStorage.setItem('again', '1');"
            " window.slideAPI = { slideType: 'pdf|x', slidesCount: function () { return 3; } }; }");
    m_server.route(QStringLiteral("/twice"), 200, slidesPage(script), "text/html");
    signIn(kStudent, QStringLiteral("student"));
    StudentWebPPTAdapter player(kDoc, m_host.get(), DocType::WebPPT);
    QSignalSpy answers(&player, &CefWebPPTAdapterAsync::signal_updateSlideType);
    QSignalSpy opened(&player, &SlideAdapter::signal_slideOpened);
    QVERIFY(player.openPresentationWithBackups(m_server.url("/twice").toString(), {}));
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, kBrowserWaitMs);
    QCOMPARE(answers.constFirst().constFirst().toStringList().size(), 4);
    QCOMPARE(player.getSlideType(), QStringLiteral("icourse"));
    // Its queued step ran, and left the load where it was.
    QCoreApplication::sendPostedEvents(&player, QEvent::MetaCall);
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::GetSlideType);
    QVERIFY(!player.IsloadCompleted());

    player.refresh();
    QCOMPARE(player.loadingState(), CefWebPPTAdapterAsync::LoadStart);
    QTRY_VERIFY_WITH_TIMEOUT(player.IsloadCompleted(), kBrowserWaitMs);
    QCOMPARE(player.getSlideType(), QStringLiteral("pdf"));
    QCOMPARE(player.getPageCount(), 3);
    QCOMPARE(opened, QList<QVariantList>({QVariantList{false}, QVariantList{true}}));

    // Refreshed once completed: the next load is probed again.
    player.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 4, kBrowserWaitMs);
    QCOMPARE(opened.constLast(), QVariantList{true});
}

void tst_CefWebPPTAdapter::queuedTurnsRunHalfASecondLaterInOrder()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    m_server.route(QStringLiteral("/slides"), 200, slidesPage(kPresentation), "text/html");
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/slides"));
    QVERIFY(player);
    const auto calls = [&player, this] {
        return inPage(player.get(), QStringLiteral("fixture.calls.join(';')")).toString();
    };
    inPage(player.get(), QStringLiteral("fixture.mark = Date.now(), 1"));
    QVERIFY(player->toFirstPage());
    QVERIFY(player->toNextPage());
    QVERIFY(player->toLastPage());
    QTRY_COMPARE_WITH_TIMEOUT(calls(), QStringLiteral("first;next;last"), kBrowserWaitMs);
    const QVariantList times = inPage(player.get(), QStringLiteral("fixture.times")).toList();
    QCOMPARE(times.size(), 3);
    for (const QVariant &time : times)
        QVERIFY2(time.toInt() >= 450, qPrintable(time.toString()));

    // A finished print runs the oldest waiting turn at once; its own timer
    // then runs the next one, and the last timer finds nothing.
    QElapsedTimer sincePublished;
    sincePublished.start();
    QVERIFY(player->toLastPage());
    QVERIFY(player->toFirstPage());
    auto *view = qobject_cast<CefWebView *>(player->getView());
    QVERIFY(QMetaObject::invokeMethod(view, "pdfPrintFinished"));
    QCoreApplication::sendPostedEvents(player.get(), QEvent::MetaCall);
    const QString afterPrint = calls();
    if (sincePublished.elapsed() < 450)
        QCOMPARE(afterPrint, QStringLiteral("first;next;last;last"));
    QTRY_COMPARE_WITH_TIMEOUT(
            calls(), QStringLiteral("first;next;last;last;first"), kBrowserWaitMs);
    QVERIFY(!player->consumeWaitEvalJs());
}

void tst_CefWebPPTAdapter::turnsStayWithinThePages_data()
{
    QTest::addColumn<QString>("report"); // where the page says it stands
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("turn");
    QTest::addColumn<bool>("turned");

    // The index counts from 0: on page 10 of 10 its steps may still follow.
    QTest::newRow("next on the last page")
            << "fixture.index = 9; NBRDocJSSDK.notifyPageChanged(10, 2)" << 10 << 0 << "next"
            << true;
    QTest::newRow("next past the last page")
            << "fixture.index = 10; NBRDocJSSDK.notifyPageChanged(11, 2)" << 11 << 0 << "next"
            << false;
    QTest::newRow("previous on the first step") << "" << 1 << 0 << "previous" << false;
    QTest::newRow("previous on a later step")
            << "window.currentSlideStep = 1; NBRDocJSSDK.notifyPageStepChanged(1, 1)" << 1 << 1
            << "previous" << true;
}

void tst_CefWebPPTAdapter::turnsStayWithinThePages()
{
    QFETCH(QString, report);
    QFETCH(int, page);
    QFETCH(int, step);
    QFETCH(QString, turn);
    QFETCH(bool, turned);
    signIn(kStudent, QStringLiteral("student"));
    m_server.route(QStringLiteral("/slides"), 200, slidesPage(kPresentation), "text/html");
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/slides"));
    QVERIFY(player);
    QCOMPARE(player->getPageCount(), 10);
    if (!report.isEmpty())
        inPage(player.get(), report + QStringLiteral(", 1"));
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), page, kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentStepIndex(), step, kBrowserWaitMs);

    const bool answer
            = turn == QLatin1String("next") ? player->toNextPage() : player->toPreviousPage();
    QCOMPARE(answer, turned);
    if (turned)
        QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                                  QVariant(turn),
                                  kBrowserWaitMs);
    else
        QVERIFY(!player->consumeWaitEvalJs());
}

void tst_CefWebPPTAdapter::pageIsAskedWhereItStands_data()
{
    QTest::addColumn<QString>("index"); // what the page answers for its index
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("step");

    QTest::newRow("4_2_1") << "4" << 5 << 1;
    QTest::newRow("an index that is no number") << "'x'" << 1 << 1;
}

void tst_CefWebPPTAdapter::pageIsAskedWhereItStands()
{
    QFETCH(QString, index);
    QFETCH(int, page);
    QFETCH(int, step);
    signIn(kStudent, QStringLiteral("student"));
    m_server.route(QStringLiteral("/slides"), 200, slidesPage(kPresentation), "text/html");
    const auto player = openLoaded<StudentWebPPTAdapter>(m_host.get(), m_server.url("/slides"));
    QVERIFY(player);
    QSignalSpy moved(player.get(), &SlideAdapter::signal_updateCurrentPage);
    QSignalSpy notes(player.get(), &CefWebPPTAdapterAsync::signal_updateNotes);

    // The notes come later; the first answer is what the player had.
    QCOMPARE(player->getSlideNotes(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(notes.size(), 1, kBrowserWaitMs);
    QCOMPARE(notes.constFirst(), QVariantList{QStringLiteral("notes of page 1")});
    QCOMPARE(player->getSlideNotes(), QStringLiteral("notes of page 1"));

    // The page says it moved; the player asks it where it stands.
    inPage(player.get(),
           QStringLiteral("fixture.index = %1; window.currentSlideStep = 1;"
                          " NBRDocJSSDK.notifyPageChanged(5, 2), 1")
                   .arg(index));
    const QVariantList answered{page, step};
    QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty() && moved.constLast() == answered, kBrowserWaitMs);
    QCOMPARE(player->getCurrentPageIndex(), page);
    QCOMPARE(player->getCurrentStepIndex(), step);
}

void tst_CefWebPPTAdapter::currentPageIsPrintedForTheBlackboard()
{
    signIn(kTeacher, QStringLiteral("teacher"));
    const auto player = openLoaded<CefWebPPTAdapterAsync>(m_host.get(), m_server.url("/course"));
    QVERIFY(player);
    QString folder;
    QVERIFY(StandardPath::getAppDataDir(folder));
    const QString file = folder + QStringLiteral("/savecoursewarecache/page_0.pdf");
    QFile::remove(file);

    QObject receiver;
    QList<QVariantList> calls;
    player->saveCoursewarePic(
            &receiver, [&calls](const QImage &image, bool ok, QPointer<QObject> to) {
                calls << QVariantList{image.isNull(), ok, QVariant::fromValue(to.data())};
            });
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 1, kBrowserWaitMs);
    QCOMPARE(calls.constFirst(), QVariantList({false, true, QVariant::fromValue(&receiver)}));
    QVERIFY(QFileInfo(file).size() > 0);

    // Without a view nothing is printed, and nothing calls back.
    CefWebPPTAdapterAsync unopened(kDoc, m_host.get(), DocType::WebPPT);
    unopened.saveCoursewarePic(&receiver, [&calls](const QImage &, bool, QPointer<QObject>) {
        calls << QVariantList{};
    });
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calls.size(), 1);
}

void tst_CefWebPPTAdapter::studentBarSitsCentredNearTheBottom_data()
{
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QPoint>("position");

    QTest::newRow("1000 x 600") << QSize(1000, 600) << QPoint(349, 520);
    // A board narrower than the bar: it overhangs both sides alike.
    QTest::newRow("narrower than the bar") << QSize(201, 600) << QPoint(-50, 520);
}

void tst_CefWebPPTAdapter::studentBarSitsCentredNearTheBottom()
{
    QFETCH(QSize, board);
    QFETCH(QPoint, position);
    signIn(kStudent, QStringLiteral("student"));
    QWidget boardWidget;
    boardWidget.resize(board);
    auto *slideFrame = new QWidget(&boardWidget);
    new QWidget(&boardWidget); // a sibling the bar goes above
    StudentWebPPTAdapter player(kDoc, slideFrame, DocType::WebPPT);
    auto *bar = boardWidget.findChild<LuPageControlBar *>();
    QVERIFY(bar);
    bar->setFixedSize(301, 40);

    player.show();
    QCOMPARE(bar->pos(), position);
    QCOMPARE(boardWidget.children().constLast(), bar);
}

void tst_CefWebPPTAdapter::studentBarFollowsShowAndHideOnly()
{
    signIn(kStudent, QStringLiteral("student"));
    QWidget boardWidget;
    boardWidget.resize(800, 500);
    boardWidget.show();
    auto *slideFrame = new QWidget(&boardWidget);
    auto player = std::make_unique<StudentWebPPTAdapter>(kDoc, slideFrame, DocType::WebPPT);
    QPointer<LuPageControlBar> bar = boardWidget.findChild<LuPageControlBar *>();
    QVERIFY(bar);
    QSignalSpy gotoPages(player.get(), &StudentWebPPTAdapter::signal_gotopage);

    // The bar starts hidden, and never shows: the student follows the teacher.
    QVERIFY(bar->isHidden());
    player->showContrlBar(true);
    player->show();
    QVERIFY(bar->isHidden());
    player->hide();
    QVERIFY(bar->isHidden());
    player->show();
    QCOMPARE(bar->pos(), QPoint((800 - bar->width()) / 2, 500 - 2 * bar->height()));

    // A page the bar reports before the courseware loaded goes nowhere.
    bar->ChangeSlidePageIndexByOther(2, 0, true);
    QVERIFY(gotoPages.isEmpty());

    QWidget refreshFrame;
    player->setContrlBarParent(&refreshFrame);
    QCOMPARE(bar->parentWidget(), &refreshFrame);
    player.reset();
    QVERIFY(!bar);

    // A bar whose parent went first is not deleted twice.
    auto late = std::make_unique<StudentWebPPTAdapter>(kDoc, slideFrame, DocType::WebPPT);
    auto *gone = new QWidget;
    late->setContrlBarParent(gone);
    delete gone;
    late.reset();
}

QTEST_MAIN(tst_CefWebPPTAdapter)
#include "tst_cefwebpptadapter.moc"
