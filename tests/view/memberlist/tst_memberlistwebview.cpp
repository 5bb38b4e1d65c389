#include "analyticstap.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "webpagesupport.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/memberlist/cefmemberlistwebadapter.h"
#include "view/memberlist/memberlistwebview.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QMovie>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// The member list with a browser view that records the page calls.
class RecordingMemberList : public MemberListWebView
{
public:
    RecordingView *page = nullptr;

    QStringList scripts() const { return page->scripts; }
    // The page calls whose text holds fragment, in order.
    QStringList scriptsWith(const QString &fragment) const
    {
        return page->scripts.filter(fragment);
    }
    void clearScripts() { page->scripts.clear(); }
    void finishLoad(bool ok) { Q_EMIT page->loadFinished(ok); }

protected:
    CefWebView *createWebView() override
    {
        page = new RecordingView;
        page->setParent(this);
        return page;
    }
};

class RecordingChatView : public CefChatWebView
{
public:
    QStringList scripts;
    void load(const QString &) override {}
    void executeJavaScript(const QString &script) override { scripts.append(script); }
};

OnlineMemberItem member(const QString &uid,
                        bool handup = false,
                        bool canTalk = false,
                        const QString &avatar = QString())
{
    OnlineMemberItem item;
    item.uid = uid;
    item.username = "name " + uid;
    item.avatar = avatar;
    item.handup = handup;
    item.canTalk = canTalk;
    return item;
}

const QString kWholeList = QStringLiteral("window.stuList.setStudentInfoEx(JSON.stringify(");

} // namespace

/*
 * The member-list page view and its bridge: what reaches the page, and what
 * the page's calls do in the class, with a browser view that records the
 * scripts it is given.
 */
class tst_MemberListWebView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fullListIsSentOnlyWhenItChanged();
    void wholeClassMuted();
    void classSizeLimits_data();
    void classSizeLimits();
    void finishedClassLowersHandsAndTalk();
    void memberTextsCannotChangeTheScript();
    void pageMutes_data();
    void pageMutes();
    void experienceLessonMuteOutlivesAPageLoad();
    void coHostRequestsAreTimedAndReported();
    void maskFollowsTheChat();
    void resetKeepsTheRefreshAndIgnoresALateLoad();

private:
    RecordingMemberList *makeList();

    AnalyticsTap m_analytics;
    std::unique_ptr<ClientContext> m_context;
    ClassEntry *m_class = nullptr;
    std::unique_ptr<QWidget> m_page;
};

void tst_MemberListWebView::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    StateLocalSaver::createInstance();
    MsgChannelManager::instance()->createCommunicators();
    QVERIFY(m_analytics.start());
}

void tst_MemberListWebView::cleanupTestCase()
{
    m_analytics.stop();
    StateLocalSaver::destroyInstance();
}

void tst_MemberListWebView::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_class = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_class->setParent(m_context.get());
    m_class->status = 2;
    m_context->currentClass = m_class;
    m_context->appMode = AppModeLargeClass;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    LargeClassStudentInfo *model = LargeClassStudentInfo::instance();
    model->clearData();
    model->setIsAllMute(false);
    model->setIsAllMic(false);
    m_page = std::make_unique<QWidget>();
    m_analytics.clear();
}

void tst_MemberListWebView::cleanup()
{
    m_page.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    MsgChannelManager::instance()->getOnlineListCommunicator()->reset();
}

RecordingMemberList *tst_MemberListWebView::makeList()
{
    auto *list = new RecordingMemberList;
    list->setParent(m_page.get());
    list->initialize();
    return list;
}

void tst_MemberListWebView::fullListIsSentOnlyWhenItChanged()
{
    RecordingMemberList *list = makeList();
    QVector<OnlineMemberItem> members{member("a"), member("b", true)};
    list->onRecvOnlineMembersList(members, "[]");
    QCOMPARE(list->scriptsWith(kWholeList).size(), 1);

    // The same members, with only names, avatars or devices changed.
    list->clearScripts();
    members[1].username = "renamed";
    members[1].avatar = "http://127.0.0.1/b.png";
    members[0].device = 4;
    list->onRecvOnlineMembersList(members, "[]");
    QVERIFY(list->scripts().isEmpty());

    // Another mute list: applied and sent again.
    list->onRecvOnlineMembersList(members, R"(["b"])");
    const QStringList sent = list->scriptsWith(kWholeList);
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.first().contains("'uid':'b', 'uname':'" + encodeQStringToBase64("renamed")));
    QVERIFY(sent.first().contains("'muted':'true'"));
    QCOMPARE(sent.first().count("'muted':'true'"), 1);

    // A changed hand counts as a change.
    list->clearScripts();
    members[0].handup = true;
    list->onRecvOnlineMembersList(members, R"(["b"])");
    QCOMPARE(list->scriptsWith(kWholeList).size(), 1);
}

void tst_MemberListWebView::wholeClassMuted()
{
    RecordingMemberList *list = makeList();
    list->onRecvOnlineMembersList(
            {member("a", false, false, "abcd"), member("b", false, false, "http://x/b.png")},
            R"(["0"])");
    const QStringList sent = list->scripts();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0),
             QString("window.stuList.setMsgAuthResult(JSON.stringify({'uid':'0', 'toAll':'true', "
                     "'mute':'true', 'error':'false'}));"));
    QVERIFY(sent.at(1).startsWith(kWholeList));
    QCOMPARE(sent.at(1).count("'muted':'true'"), 2);
    QVERIFY(sent.at(1).contains("'uid':'a', 'uname':'" + encodeQStringToBase64("name a")
                                + "', 'avatar':''"));
    QVERIFY(sent.at(1).contains("'avatar':'http://x/b.png'"));

    // Who enters now is muted too.
    list->clearScripts();
    list->slotMemberEnterRoom(member("c"));
    QCOMPARE(list->scripts().size(), 1);
    QVERIFY(list->scripts().first().contains("'uid':'c', 'uname':'"));
    QVERIFY(list->scripts().first().contains("'muted':'true'"));
    QVERIFY(list->scripts().first().endsWith("'type':'in'}));"));
}

void tst_MemberListWebView::classSizeLimits_data()
{
    QTest::addColumn<QString>("talkLimit"); // "-": not configured
    QTest::addColumn<QString>("chatLimit");
    QTest::addColumn<int>("members");
    QTest::addColumn<QStringList>("calls");

    const QStringList chatClosed{
            "window.stuList.setIsAllowChat(JSON.stringify({'status':'false'}));",
            "window.webAdapter.setMsgAuth(JSON.stringify({'uid':'0', 'toAll':'true', "
            "'mute':'true', 'error':'false'}));"};
    const QStringList talkClosed{
            "window.stuList.setIsAllowTalk(JSON.stringify({'status':'false'}));",
            "window.stuList.switchMic(JSON.stringify({'status':'false'}));"};
    QTest::newRow("not configured") << "-"
                                    << "-" << 3 << QStringList();
    QTest::newRow("empty") << ""
                           << "" << 3 << QStringList();
    QTest::newRow("chat limit reached") << "-"
                                        << "3" << 3 << chatClosed;
    QTest::newRow("below the chat limit") << "-"
                                          << "4" << 3 << QStringList();
    QTest::newRow("chat limit 0") << "-"
                                  << "0" << 1 << chatClosed;
    QTest::newRow("talk limit reached") << "2"
                                        << "-" << 2 << talkClosed;
}

void tst_MemberListWebView::classSizeLimits()
{
    QFETCH(QString, talkLimit);
    QFETCH(QString, chatLimit);
    QFETCH(int, members);
    QFETCH(QStringList, calls);
    if (talkLimit != "-")
        m_context->setParameter("large_stop_connect_student", talkLimit);
    if (chatLimit != "-")
        m_context->setParameter("large_stop_talk_student", chatLimit);

    RecordingMemberList *list = makeList();
    QVector<OnlineMemberItem> items;
    for (int i = 0; i < members; ++i)
        items.append(member(QString::number(i)));
    list->onRecvOnlineMembersList(items, "[]");
    const QStringList limitCalls = list->scripts().filter(
            QRegularExpression("setIsAllow|switchMic|webAdapter\\.setMsgAuth"));
    QCOMPARE(limitCalls, calls);
    if (calls.isEmpty() || chatLimit == "-" || chatLimit == "0")
        return;
    // Below the limit again: chat opens for the class.
    list->clearScripts();
    list->onRecvOnlineMembersList({}, "[]");
    QCOMPARE(list->scripts().filter(QRegularExpression("setIsAllow|webAdapter\\.setMsgAuth")),
             (QStringList{"window.stuList.setIsAllowChat(JSON.stringify({'status':'true'}));",
                          "window.webAdapter.setMsgAuth(JSON.stringify({'uid':'0', 'toAll':'true', "
                          "'mute':'false', 'error':'false'}));"}));
}

void tst_MemberListWebView::finishedClassLowersHandsAndTalk()
{
    RecordingMemberList *list = makeList();
    list->onRecvOnlineMembersList({member("a", true, true), member("b", true)}, "[]");
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(
            "a", StreamType(StreamType_Audio | StreamType_Video));
    QCOMPARE(list->talkingUserId(), QString("a"));
    QVERIFY(list->scripts().contains(
            "window.stuList.setAudioAndVedioInfo(JSON.stringify({'uid':'a', 'type':3}))"));
    list->clearScripts();

    m_class->status = 3;
    Q_EMIT NotificationCenter::instance()->signal_classEnd(m_class);
    const QStringList sent = list->scripts();
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.at(0).startsWith(kWholeList));
    QCOMPARE(sent.at(0).count("'handup': 0"), 2);
    QCOMPARE(sent.at(0).count("'canTalk': 0"), 2);
    QCOMPARE(sent.at(0).count("'talking': 0"), 2);
    QCOMPARE(sent.at(1), QString("window.stuList.updateClassStatus(3);"));
    QVERIFY(list->talkingUserId().isEmpty());
}

void tst_MemberListWebView::memberTextsCannotChangeTheScript()
{
    RecordingMemberList *list = makeList();
    const QString uid = QStringLiteral("x'); window.hacked=1; ('\\");
    list->onRecvOnlineMembersList({member(uid, false, false, "http://x/'a\\.png")}, "[]");
    list->slotMemberOffline(uid, true);
    list->slot_onRecvSearchResult(QStringLiteral("{\"keyword\":\"o'k\",\"data\":[]}"));
    list->slotUnspeakOpResult(uid, "enable", 1);
    const QString escapedUid = jsStringContent(uid);
    QVERIFY(escapedUid.contains("\\'"));
    const QStringList sent = list->scripts();
    QCOMPARE(sent.size(), 4);
    QVERIFY(sent.at(0).contains("'uid':'" + escapedUid + "'"));
    QVERIFY(sent.at(0).contains("'avatar':'http://x/\\'a\\\\.png'"));
    QVERIFY(sent.at(1).startsWith(
            "window.stuList.setStudentStatusEx(JSON.stringify({'data':{'uid':'" + escapedUid
            + "'"));
    QVERIFY(sent.at(1).endsWith("'type':'out'}));"));
    QCOMPARE(sent.at(2),
             "window.stuList.setSearchReslt('" + encodeUrl("{\"keyword\":\"o'k\",\"data\":[]}")
                     + "')");
    QVERIFY(!encodeUrl("'").contains('\''));
    QVERIFY(sent.at(3).startsWith("window.stuList.setMsgAuthResult(JSON.stringify({'uid':'"
                                  + escapedUid + "', 'toAll':'false'"));
}

void tst_MemberListWebView::pageMutes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("chatCall");

    QTest::newRow("whole class") << R"({"uid":"7","toAll":"true","mute":"true"})"
                                 << "CHAT.unspeakOperate('0','enable')";
    QTest::newRow("lift one") << R"({"uid":"7","toAll":"false","mute":"false"})"
                              << "CHAT.unspeakOperate('7','disable')";
    QTest::newRow("anything but false mutes") << R"({"uid":"7","mute":"no"})"
                                              << "CHAT.unspeakOperate('7','enable')";
    QTest::newRow("quote in the id") << "{\"uid\":\"7')\",\"mute\":\"true\"}"
                                     << "CHAT.unspeakOperate('7\\')','enable')";
}

void tst_MemberListWebView::pageMutes()
{
    QFETCH(QString, command);
    QFETCH(QString, chatCall);
    RecordingChatView chat;
    m_context->chatWebView = &chat;
    RecordingMemberList *list = makeList();
    OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator();
    QSignalSpy results(online, &OnlineListCommunicator::sigUnspeakOpResult);

    list->webAdapter()->setMsgAuth(command);
    QCOMPARE(chat.scripts.filter("CHAT.unspeakOperate"), QStringList{chatCall});
    QCOMPARE(results.count(), 0);
    m_context->chatWebView = nullptr;
}

void tst_MemberListWebView::experienceLessonMuteOutlivesAPageLoad()
{
    m_class->lessonType = 2;
    RecordingChatView chat;
    m_context->chatWebView = &chat;
    RecordingMemberList *list = makeList();
    OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator();
    connect(online,
            &OnlineListCommunicator::sigUnspeakOpResult,
            list,
            &MemberListWebView::slotUnspeakOpResult);
    QSignalSpy results(online, &OnlineListCommunicator::sigUnspeakOpResult);

    list->webAdapter()->setMsgAuth(R"({"uid":"7","toAll":"true","mute":"true"})");
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.first(), (QVariantList{"0", "enable", 1}));
    QVERIFY(chat.scripts.filter("CHAT.").isEmpty());
    QVERIFY(list->isAllMuted());

    // A new page shows the class muted again; once unmuted, unmuted again.
    const QString shownMuted = "'uid':'0', 'toAll':'true', 'mute':'true', 'error':'false'";
    const QString shownOpen = "'uid':'0', 'toAll':'true', 'mute':'false', 'error':'false'";
    list->loadPage("http://127.0.0.1/list?a=1");
    list->clearScripts();
    list->finishLoad(true);
    QTRY_COMPARE_WITH_TIMEOUT(list->scriptsWith(shownMuted).size(), 1, kWaitMs);
    list->webAdapter()->setMsgAuth(R"({"uid":"7","toAll":"true","mute":"false"})");
    QVERIFY(!list->isAllMuted());
    list->clearScripts();
    list->finishLoad(true);
    QTRY_COMPARE_WITH_TIMEOUT(list->scriptsWith(shownOpen).size(), 1, kWaitMs);
    QVERIFY(list->scriptsWith(shownMuted).isEmpty());
    QVERIFY(!list->isAllMuted());
    m_context->chatWebView = nullptr;
}

void tst_MemberListWebView::coHostRequestsAreTimedAndReported()
{
    RecordingMemberList *list = makeList();
    CefMemberListWebAdapter *bridge = list->webAdapter();
    QSignalSpy control(NotificationCenter::instance(),
                       &NotificationCenter::signal_controlUserStream);
    ReportRecorder reports;
    const auto codes = [&reports] {
        QStringList codes;
        for (const QVariantList &report : reports.arguments("ReportUserOptWithParas"))
            codes.append(report.at(1).toString());
        return codes;
    };

    bridge->setAudioAndVideoAuth(R"({"uid":"9","type":1})");
    QCOMPARE(control.count(), 0); // after the page's call has returned
    QVERIFY(control.wait(kWaitMs));
    QCOMPARE(control.first().at(0).toString(), QString("9"));
    QCOMPARE(control.first().at(1).value<StreamType>(), StreamType(3));
    QCOMPARE(codes(), QStringList{"1010"});
    const QVariantList start = reports.arguments("ReportUserOptWithParas").first();
    QCOMPARE(start.at(0).toString(), QString("media"));
    QCOMPARE(start.at(2).toString(), QString("lianmaiStu"));
    QCOMPARE(start.at(4).toString(), QString("lianmaiStu:9,type:3"));
    QTRY_COMPARE(m_analytics.plainEvents().count(), 1);
    QCOMPARE(m_analytics.plainEvents().first().first().toString(), QString("PC_Lianmai_Click"));

    // Asked again before an answer: the first request ends, none starts.
    bridge->setAudioAndVideoAuth(R"({"uid":"9","type":2})");
    QCOMPARE(codes(), (QStringList{"1010", "1012"}));
    // An answer without a request updates the page only.
    bridge->updateUserStreamAuthorization("9", StreamType(3));
    QCOMPARE(codes(), (QStringList{"1010", "1012"}));

    // Answered: timed, reported with its result.
    bridge->setAudioAndVideoAuth(R"({"uid":"9","type":3})");
    bridge->updateUserStreamAuthorization("9", StreamType(3));
    QCOMPARE(codes(), (QStringList{"1010", "1012", "1010", "1011"}));
    const QVariantList answered = reports.arguments("ReportUserOptWithParas").last();
    QCOMPARE(answered.at(5).toInt(), 0);
    QTRY_COMPARE(m_analytics.lastEvent("PC_Lianmai_Status_Click"),
                 AnalyticsTap::Properties({{"lianmai_status", "success"}}));
    // An empty command does nothing.
    bridge->setAudioAndVideoAuth(QString());
    QCOMPARE(codes().size(), 4);
}

void tst_MemberListWebView::maskFollowsTheChat()
{
    RecordingMemberList *list = makeList();
    list->resize(300, 400);
    list->tabToDisplay(true);
    QVERIFY(list->maskView()->isVisibleTo(list));
    QCOMPARE(list->maskView()->text(), QString("Waiting to enter the classroom..."));
    QCOMPARE(list->maskView()->size(), QSize(300, 400));
    auto *animation = list->maskView()->findChild<QMovie *>();
    QVERIFY(animation && animation->isValid());
    QCOMPARE(animation->state(), QMovie::Running);

    list->slotChatLogInSuccess();
    QVERIFY(!list->maskView()->isVisibleTo(list));
    list->tabToDisplay(true);
    list->finishLoad(true);
    QVERIFY(!list->maskView()->isVisibleTo(list));

    list->onRecvOnlineMembersList({member("a")}, "[]");
    list->slotChatDisconnect();
    QVERIFY(list->maskView()->isVisibleTo(list));
    QCOMPARE(list->maskView()->textKey(), QString("memberlistoffline"));
    QCOMPARE(LargeClassStudentInfo::instance()->getOnlineMemberCount(), 0);
}

void tst_MemberListWebView::resetKeepsTheRefreshAndIgnoresALateLoad()
{
    RecordingMemberList *list = makeList();
    const QTimer &refresh = list->webAdapter()->refreshTimer();
    QVERIFY(refresh.isActive());
    QCOMPARE(refresh.interval(), 10000);
    list->loadPage("http://127.0.0.1/list?a=1");
    QCOMPARE(list->pageUrl(), QString("http://127.0.0.1/list?a=1&pcnewarch=1"));
    list->reset();
    QVERIFY(refresh.isActive());
    list->tabToDisplay(false);
    list->finishLoad(true);
    // The old page's result shows no mask and starts nothing.
    QVERIFY(!list->maskView()->isVisibleTo(list));

    // The page's ready call asks for the first members and gets the class
    // status and the whole list.
    m_context->setParameter("enableWebDebug", "true");
    OnlineListCommunicator *online = MsgChannelManager::instance()->getOnlineListCommunicator();
    online->setLogIn(true);
    list->clearScripts();
    list->webAdapter()->getUserList();
    QTRY_COMPARE_WITH_TIMEOUT(list->scripts().size(), 2, kWaitMs);
    QCOMPARE(list->scripts().at(0), QString("window.stuList.updateClassStatus(2);"));
    QVERIFY(list->scripts().at(1).startsWith(kWholeList));
}

QTEST_MAIN(tst_MemberListWebView)
#include "tst_memberlistwebview.moc"
