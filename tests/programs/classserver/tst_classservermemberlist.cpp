#include "classserverrun.h"
#include "logcapture.h"
#include "webpagesupport.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/memberlist/cefmemberlistwebadapter.h"
#include "view/memberlist/memberlistwebview.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <cefmanager.h>

#include <QSignalSpy>
#include <QtTest>

// The browser's hooks go in before QTEST_MAIN makes the application.
static const int browserRegistered = (RegisterBrowserApp(), 0);

namespace {

constexpr int kPageWaitMs = 60000;
// A student whose name would run if it were taken as markup, and one whose
// id would end a script's text if it were placed there unescaped.
const QString kMarkupName = QStringLiteral("<img src=x onerror=\"window.hacked=1\">Tom");
const QString kQuotedId = QStringLiteral("s'2\\");

OnlineMemberItem student(const QString &uid, const QString &name)
{
    OnlineMemberItem item;
    item.uid = uid;
    item.username = name;
    item.device = 1;
    return item;
}

// The chat view the mutes go through; its page is not loaded.
class QuietChatView : public CefChatWebView
{
public:
    QStringList scripts;
    void load(const QString &) override {}
    void executeJavaScript(const QString &script) override { scripts.append(script); }
};

} // namespace

/*
 * The member-list page of the local class server in the real browser of a
 * teacher's member list: the client fills it, and the teacher's actions on
 * it reach the class.
 */
class tst_ClassServerMemberList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void teacherSeesAndActsOnTheMembers();
    void chatPageMemberHandlersCheckTheirArguments();

private:
    ClassServerRun m_server;
    QString m_teacherToken;
};

void tst_ClassServerMemberList::initTestCase()
{
    QCOMPARE(browserRegistered, 0);
    QVERIFY(m_server.start(ClassServerRun::demonstrationSeed()));
    m_teacherToken = m_server.logIn("teacher", "pw-t");
    QVERIFY(!m_teacherToken.isEmpty());
}

void tst_ClassServerMemberList::cleanupTestCase()
{
    QCOMPARE(m_server.stop(), 0);
}

void tst_ClassServerMemberList::teacherSeesAndActsOnTheMembers()
{
    // The page's address, from the large class's configuration.
    const ClassServerRun::Reply lines = m_server.post(
            "/service/large/lines", {{"room_id", ClassServerRun::kDemoClass}}, m_teacherToken);
    QVERIFY(lines.ok());
    const QString pageUrl = lines.body.value("data").toObject().value("userListPageUrl").toString();
    QVERIFY(pageUrl.startsWith(m_server.baseUrl()));

    ClientContext context;
    ClientContext::clientContext = &context;
    User teacher(
            ClassServerRun::kDemoTeacher, "Ms Lin", QString(), "teacher", m_teacherToken, "", "");
    context.currentUser = &teacher;
    context.currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(ClassServerRun::kDemoClass));
    context.currentClass->status = 2;
    QuietChatView chat;
    context.chatWebView = &chat;
    OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator();
    QVERIFY(online);

    MemberListWebView list;
    list.initialize();
    connect(online,
            &OnlineListCommunicator::sigUnspeakOpResult,
            &list,
            &MemberListWebView::slotUnspeakOpResult);
    list.resize(320, 480);
    list.tabToDisplay(true);
    CefMemberListWebAdapter *bridge = list.webAdapter();
    QSignalSpy ready(bridge, &CefMemberListWebAdapter::signal_readyToRefresh);
    list.loadPage(pageUrl
                  + "?classtype=common&language=en&classstatus=2&watcher=0&pcnewarch=1"
                    "&lessontype=0&experiencelesson=0");
    // The page announces itself and gets the class status.
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, kPageWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(bridge, "document.getElementById('status').textContent").toString(),
            QString("2"),
            kPageWaitMs);

    const QString shown = QStringLiteral(
            "Array.prototype.map.call(document.querySelectorAll('#members li'),"
            " function (li) { return li.getAttribute('data-uid') + '=' +"
            " li.querySelector('.title').textContent + li.querySelector('.state').textContent; })");
    list.onRecvOnlineMembersList({student("s1", kMarkupName), student(kQuotedId, "Ann")}, "[]");
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(bridge, shown).toStringList(),
            (QStringList{"s1=" + kMarkupName + " (device 1) ", kQuotedId + "=Ann (device 1) "}),
            kPageWaitMs);
    QCOMPARE(evalInPage(bridge, "String(window.hacked)").toString(), QString("undefined"));

    // One leaves, the class is muted from the page, the mute comes back.
    list.slotMemberOffline(kQuotedId, false);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(bridge, shown).toStringList().size(), 1, kPageWaitMs);
    // Muting is for the configured page only.
    LogCapture refusals;
    context.setParameter("userListPageUrl", "http://127.0.0.2:1/pages/memberlist");
    evalInPage(bridge, "document.getElementById('muteAll').click()");
    QTRY_COMPARE_WITH_TIMEOUT(
            refusals.count("CefMemberListWebAdapter::setMsgAuth refused from"), 1, kPageWaitMs);
    QVERIFY(chat.scripts.filter("CHAT.unspeakOperate").isEmpty());
    context.setParameter("userListPageUrl", pageUrl);
    evalInPage(bridge, "document.getElementById('muteAll').click()");
    QTRY_COMPARE_WITH_TIMEOUT(chat.scripts.filter("CHAT.unspeakOperate"),
                              QStringList{"CHAT.unspeakOperate('0','enable')"},
                              kPageWaitMs);
    online->onUnspeakResult("0", "enable", 1);
    QTRY_COMPARE_WITH_TIMEOUT(evalInPage(bridge, shown).toStringList(),
                              QStringList{"s1=" + kMarkupName + " (muted, device 1) "},
                              kPageWaitMs);

    // Co-hosting a student from the page: the class board is asked.
    QSignalSpy control(NotificationCenter::instance(),
                       &NotificationCenter::signal_controlUserStream);
    evalInPage(bridge, "document.querySelectorAll('#members li button')[1].click()");
    QTRY_COMPARE_WITH_TIMEOUT(control.count(), 1, kPageWaitMs);
    QCOMPARE(control.first().first().toString(), QString("s1"));

    // A search from the page reaches the bridge decoded; its answer is shown.
    LogCapture log;
    evalInPage(bridge,
               "document.getElementById('keyword').value = 'T\u00f6m';"
               "document.querySelector('#search button').click()");
    QTRY_VERIFY_WITH_TIMEOUT(log.contains("MemberListWebAdapter::searchMembers:T%C3%B6m"),
                             kPageWaitMs);
    list.slot_onRecvSearchResult(QStringLiteral(
            R"({"keyword":"t","data":["{\"uid\":\"s1\",\"username\":\"Tom's\"}"]})"));
    QTRY_COMPARE_WITH_TIMEOUT(
            evalInPage(bridge,
                       "Array.prototype.map.call(document.querySelectorAll('#found li'),"
                       " function (li) { return li.textContent; })")
                    .toStringList(),
            QStringList{"Tom's"},
            kPageWaitMs);

    context.chatWebView = nullptr;
    delete context.currentClass;
    context.currentClass = nullptr;
    context.currentUser = nullptr;
    ClientContext::clientContext = nullptr;
    LargeClassStudentInfo::instance()->clearData();
}

void tst_ClassServerMemberList::chatPageMemberHandlersCheckTheirArguments()
{
    ClientContext context;
    ClientContext::clientContext = &context;
    OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator();
    QSignalSpy results(online, &OnlineListCommunicator::sigUnspeakOpResult);
    CefChatWebView chat;
    CefChatWebAdapter *bridge = chat.getChatChannel();
    // Bound once: a second registration with the same list adds nothing.
    QSignalSpy rebound(bridge, &CefApiAdapter::pageInterfaceChanged);
    bridge->registerOnlineListCommunicatorJsApi();
    QCOMPARE(rebound.count(), 0);

    QSignalSpy loaded(&chat, &CefWebView::loadFinished);
    chat.load(m_server.baseUrl() + "/pages/memberlist");
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, kPageWaitMs);
    // Two arguments where three are due: refused, nothing forwarded; then
    // the right call.
    LogCapture log;
    evalInPage(bridge,
               "window.onlinemeber.onUnspeakResult('0', 'enable');"
               "window.onlinemeber.onUnspeakResult('0', 'enable', 1); true");
    QTRY_COMPARE_WITH_TIMEOUT(results.count(), 1, kPageWaitMs);
    QCOMPARE(results.first(), (QVariantList{"0", "enable", 1}));
    QCOMPARE(log.count("onlinemeber.onUnspeakResult was not run"), 1);
    ClientContext::clientContext = nullptr;
}

QTEST_MAIN(tst_ClassServerMemberList)
#include "tst_classservermemberlist.moc"
