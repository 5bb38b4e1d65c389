#include "httpserver.h"
#include "loopbackimsession.h"
#include "webpagesupport.h"

#include "adapter/docadapter/studentwebpptadapter.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include <cefmanager.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    void pageHearsMessagesStatesAndVisibility();
    void pageStateGoesToEveryoneOrOneUser();
    void pageMessagesBecomeCommands_data();
    void pageMessagesBecomeCommands();
    void stepReportsPassOnOnlyChanges();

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
    QCOMPARE(m_server.requests("/course").constFirst().query.queryItemValue("type"),
             QStringLiteral("thum"));
    QCOMPARE(player->getOpenFinalDocUrl(),
             m_server.url("/course?lesson=1").toString() + QStringLiteral("&type=thum"));
    QCOMPARE(counted.constFirst(), QVariantList{5});

    // The teacher turns inside the page: the player follows.
    inPage(player.get(), QStringLiteral("nextPage(), 1"));
    QTRY_COMPARE_WITH_TIMEOUT(moved.size(), 1, kBrowserWaitMs);
    QCOMPARE(moved.constFirst(), QVariantList({2, 0}));
    QCOMPARE(player->getCurrentPageIndex(), 2);

    // A turn to where the page stands runs nothing; another one turns it.
    player->toPage(2, 0);
    player->toPage(4, 0);
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(3)")),
                              kBrowserWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), 4, kBrowserWaitMs);

    // The page bar's buttons stay within the five pages.
    QCOMPARE(player->getPageCount(), 5);
    QVERIFY(player->toLastPage());
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), 5, kBrowserWaitMs);
    QVERIFY(!player->toNextPage());
    QVERIFY(player->toFirstPage());
    QTRY_COMPARE_WITH_TIMEOUT(player->getCurrentPageIndex(), 1, kBrowserWaitMs);
    QVERIFY(!player->toPreviousPage());
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(3);gotoSlide(4);gotoSlide(0)")),
                              kBrowserWaitMs);
}

void tst_CefWebPPTAdapter::studentCopyTurnsOnceLoaded()
{
    signIn(kStudent, QStringLiteral("student"));
    auto player = std::make_unique<StudentWebPPTAdapter>(kDoc, m_host.get(), DocType::WebPPT);
    QVERIFY(player->openPresentationWithBackups(m_server.url("/course").toString(), {}));
    // The teacher's page arrives before the page loaded: kept until then.
    player->toPage(3, 1);
    QVERIFY(!player->IsloadCompleted());
    QTRY_VERIFY_WITH_TIMEOUT(player->IsloadCompleted(), kBrowserWaitMs);
    QCOMPARE(m_server.requests("/course").constFirst().query.queryItemValue("role"),
             QStringLiteral("student"));
    QTRY_COMPARE_WITH_TIMEOUT(inPage(player.get(), QStringLiteral("fixture.calls.join(';')")),
                              QVariant(QStringLiteral("gotoSlide(2,1)")),
                              kBrowserWaitMs);
    // No page 0 on a student's copy.
    player->toPage(0, 0);
    player->toPage(5, 0);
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

QTEST_MAIN(tst_CefWebPPTAdapter)
#include "tst_cefwebpptadapter.moc"
