#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/largeclassstudentinfo.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/chatview.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/exploreframe/largeclassexploreframe.h"
#include "view/mainwindow.h"
#include "view/memberlist/memberlistwebview.h"
#include "view/memberlist/reconnecttipbar.h"
#include "view/memberlist/tabbtnmemberlistview.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_LargeClassExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void panelByClassStatus_data();
    void panelByClassStatus();
    void memberListAddress_data();
    void memberListAddress();
    void memberCountIsThrottled();
    void memberCountWindowEnds();
    void unreadBadge_data();
    void unreadBadge();
    void tabsAndRedDot();
    void screenShareMovesTheChat();
    void replayReadyClearsTheSeats_data();
    void replayReadyClearsTheSeats();
    void podiumHintAfterTheLastSeat();
    void reconnectBarFollowsTheChannel();

private:
    void setUser(const QString &type);
    LargeClassExploreFrame *makePanel();
    TabBtnMemberListView *memberTab(LargeClassExploreFrame *panel) const;
    QPushButton *chatTab(LargeClassExploreFrame *panel) const;
    QLabel *badge(LargeClassExploreFrame *panel) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_page;
    ClassEntry *m_class = nullptr; // the context's
};

void tst_LargeClassExploreFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    MsgChannelManager::instance()->createCommunicators();
}

void tst_LargeClassExploreFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_class = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_class->setParent(m_context.get());
    m_class->status = 2;
    m_context->currentClass = m_class;
    m_context->appMode = AppModeLargeClass;
    m_context->setLanguage(QStringLiteral("en"));
    setUser(QStringLiteral("teacher"));
    m_page = std::make_unique<QWidget>();
}

void tst_LargeClassExploreFrame::cleanup()
{
    m_page.reset();
    MemberCountThrottle::setTimerScale(1.0);
    LargeClassStudentInfo::instance()->setOnlineStudentCount(0);
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_LargeClassExploreFrame::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

LargeClassExploreFrame *tst_LargeClassExploreFrame::makePanel()
{
    auto *panel = new LargeClassExploreFrame(m_page.get());
    panel->setup();
    return panel;
}

TabBtnMemberListView *tst_LargeClassExploreFrame::memberTab(LargeClassExploreFrame *panel) const
{
    return panel->findChild<TabBtnMemberListView *>(
            QStringLiteral("lg_cls_exp_frm_member_tab_title"));
}

QPushButton *tst_LargeClassExploreFrame::chatTab(LargeClassExploreFrame *panel) const
{
    return panel->findChild<QPushButton *>(QStringLiteral("lg_cls_exp_frm_chat_tab_title"));
}

QLabel *tst_LargeClassExploreFrame::badge(LargeClassExploreFrame *panel) const
{
    return panel->findChild<QLabel *>(QStringLiteral("unreadChatMsgLabel"));
}

void tst_LargeClassExploreFrame::panelByClassStatus_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("speedClass");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("memberList");
    QTest::addColumn<bool>("inviteButton");
    QTest::newRow("waiting") << 1 << false << "" << true << false;
    QTest::newRow("running speed class") << 2 << true << "" << true << true;
    QTest::newRow("running, scenario 1") << 2 << false << "1" << true << true;
    QTest::newRow("running, scenario 10") << 2 << false << "10" << true << false;
    QTest::newRow("finished") << 3 << false << "" << false << false;
}

void tst_LargeClassExploreFrame::panelByClassStatus()
{
    QFETCH(int, status);
    QFETCH(bool, speedClass);
    QFETCH(QString, scenario);
    QFETCH(bool, memberList);
    QFETCH(bool, inviteButton);
    m_class->status = status;
    m_class->isSpeedClass = speedClass;
    m_class->setScenario(scenario);

    LargeClassExploreFrame *panel = makePanel();
    panel->setup();
    m_page->show();

    QCOMPARE(bool(panel->memberList()), memberList);
    QCOMPARE(panel->findChildren<MemberListWebView *>().size(), memberList ? 1 : 0);
    QCOMPARE(bool(panel->findChild<QPushButton *>(QStringLiteral("inviteStudentButton"))),
             inviteButton);
    QVERIFY(panel->noticeBoardFrame()->canEdit());
    auto *chatUnderline
            = panel->findChild<QLabel *>(QStringLiteral("lg_cls_exp_frm_chat_tab_block"));
    QCOMPARE(memberTab(panel)->isVisible(), status != 3);
    QCOMPARE(chatUnderline->isVisible(), status != 3);
    QVERIFY(panel->findChild<QFrame *>(QStringLiteral("messageFrame"))->isVisible());
    if (memberList)
        QVERIFY(!panel->memberList()->isVisible());

    // Finished later: the same plain chat without tabs; running changes nothing.
    m_class->status = 2;
    panel->classStatusUpdated(m_class);
    QCOMPARE(memberTab(panel)->isVisible(), status != 3);
    m_class->status = 3;
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_class);
    QVERIFY(!memberTab(panel)->isVisible());
    QVERIFY(!chatUnderline->isVisible());
    QVERIFY(!panel->findChild<QFrame *>(QStringLiteral("containerFrame"))->isVisible());
}

void tst_LargeClassExploreFrame::memberListAddress_data()
{
    QTest::addColumn<bool>("linkMic");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<QString>("address");
    const QString tail = QStringLiteral("&classstatus=2&watcher=%1&pcnewarch=1&lessontype=%2"
                                        "&experiencelesson=%3");
    const int mode = ClassEntry(QStringLiteral(R"({"id":"c1"})")).getClassMode();
    QTest::newRow("link-mic, mixed stream off")
            << true << ""
            << "teacher"
            << "en" << 0 << "?classtype=interactive&language=en" + tail.arg(0).arg(mode).arg(0);
    QTest::newRow("link-mic, backup mix stream")
            << true << "true"
            << "teacher"
            << "ch" << 0 << "?classtype=common&language=ch" + tail.arg(0).arg(mode).arg(0);
    QTest::newRow("no link-mic, assistant, experience lesson")
            << false << ""
            << "assistant"
            << "en" << 2 << "?classtype=common&language=en" + tail.arg(1).arg(mode).arg(1);
}

void tst_LargeClassExploreFrame::memberListAddress()
{
    QFETCH(bool, linkMic);
    QFETCH(QString, backupMixStream);
    QFETCH(QString, role);
    QFETCH(QString, language);
    QFETCH(int, lessonType);
    QFETCH(QString, address);
    m_context->setParameter(QStringLiteral("userListPageUrl"),
                            QStringLiteral("http://127.0.0.1/list"));
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    m_context->setLanguage(language);
    m_class->needLianMai = linkMic;
    m_class->lessonType = lessonType;
    setUser(role);
    LargeClassExploreFrame *panel = makePanel();

    panel->classBoardReady();

    QCOMPARE(panel->memberList()->pageUrl(), "http://127.0.0.1/list" + address + "&pcnewarch=1");
    QCOMPARE(panel->noticeBoardFrame()->canEdit(), true);
}

void tst_LargeClassExploreFrame::memberCountIsThrottled()
{
    MemberCountThrottle::setTimerScale(0.02);
    LargeClassExploreFrame *panel = makePanel();
    LargeClassStudentInfo *members = LargeClassStudentInfo::instance();
    NotificationCenter *hub = NotificationCenter::instance();

    members->setOnlineStudentCount(3);
    Q_EMIT hub->signal_memberCountChanged(3);
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(3)"));
    members->setOnlineStudentCount(7);
    Q_EMIT hub->signal_memberCountChanged(7);
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(3)"));
    QTRY_COMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(7)"));

    // The window closed: the next change shows at once.
    members->setOnlineStudentCount(8);
    Q_EMIT hub->signal_memberCountChanged(8);
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(8)"));
}

void tst_LargeClassExploreFrame::memberCountWindowEnds()
{
    LargeClassExploreFrame *panel = makePanel();
    LargeClassStudentInfo *members = LargeClassStudentInfo::instance();
    auto windowEnds = [panel] {
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(panel, &tick);
    };

    members->setOnlineStudentCount(5);
    panel->onMemeberChanged(5);
    panel->onMemeberChanged(-1);
    members->setOnlineStudentCount(9);
    windowEnds();
    // A negative latest count keeps the window open.
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(5)"));
    panel->onMemeberChanged(9);
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(5)"));
    windowEnds();
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(9)"));

    panel->reset();
    QCOMPARE(members->getOnlineStudentCount(), 0);
    QCOMPARE(memberTab(panel)->memberCountText(), QStringLiteral("Students(0)"));
}

void tst_LargeClassExploreFrame::unreadBadge_data()
{
    QTest::addColumn<bool>("membersSelected");
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << true << 1 << "1";
    QTest::newRow("99") << true << 99 << "99";
    QTest::newRow("100") << true << 100 << "99+";
    QTest::newRow("none") << true << 0 << "";
    QTest::newRow("negative") << true << -4 << "";
    QTest::newRow("chat tab selected") << false << 12 << "";
}

void tst_LargeClassExploreFrame::unreadBadge()
{
    QFETCH(bool, membersSelected);
    QFETCH(int, unread);
    QFETCH(QString, text);
    MainWindow window;
    LargeClassExploreFrame *panel = makePanel();
    m_page->show();
    if (membersSelected)
        memberTab(panel)->findChild<QPushButton *>()->click();
    CefChatWebAdapter *adapter = panel->chatWebView()->getChatChannel();

    Q_EMIT adapter->sigImUnreadMsgNumChanged(unread);

    QCOMPARE(badge(panel)->text(), text);
    QCOMPARE(badge(panel)->isVisible(), !text.isEmpty());

    // Back on the chat tab the badge goes.
    chatTab(panel)->click();
    QVERIFY(!badge(panel)->isVisible());
    QVERIFY(badge(panel)->text().isEmpty());
}

void tst_LargeClassExploreFrame::tabsAndRedDot()
{
    LargeClassExploreFrame *panel = makePanel();
    m_page->show();
    auto *messageFrame = panel->findChild<QFrame *>(QStringLiteral("messageFrame"));
    auto *memberUnderline
            = panel->findChild<QLabel *>(QStringLiteral("lg_cls_exp_frm_member_tab_block"));
    UserState hand(QStringLiteral("s2"), 0, false, false, true);

    panel->onUserHandupNotify(&hand);
    QVERIFY(memberTab(panel)->isRedDotShown());

    memberTab(panel)->findChild<QPushButton *>()->click();
    QVERIFY(!messageFrame->isVisible());
    QVERIFY(panel->memberList()->isVisible());
    QVERIFY(memberUnderline->isVisible());
    QVERIFY(memberTab(panel)->isTabSelect());
    QVERIFY(!memberTab(panel)->isRedDotShown());
    panel->onUserHandupNotify(&hand);
    QVERIFY(!memberTab(panel)->isRedDotShown());

    chatTab(panel)->click();
    QVERIFY(messageFrame->isVisible());
    QVERIFY(!panel->memberList()->isVisible());
    QVERIFY(!memberUnderline->isVisible());
    panel->onUserHandupNotify(&hand);
    QVERIFY(memberTab(panel)->isRedDotShown());
}

void tst_LargeClassExploreFrame::screenShareMovesTheChat()
{
    MainWindow window;
    LargeClassExploreFrame *panel = makePanel();
    m_page->show();
    ChatView *popup = panel->chatPopup();
    auto *chatArea = qobject_cast<QFrame *>(
            panel->findChild<QFrame *>(QStringLiteral("messageFrame"))->parentWidget());
    QVERIFY(popup && chatArea);
    QCOMPARE(chatArea->parentWidget(), panel);

    panel->shareScreen();
    QCOMPARE(popup->imFrame(), chatArea);
    QVERIFY(popup->isAncestorOf(chatArea));
    QCOMPARE(panel->layout()->indexOf(chatArea), -1);
    Q_EMIT NotificationCenter::instance()->signal_ChatBtnClicked();
    QVERIFY(popup->isVisible());

    panel->unshareScreen();
    QCOMPARE(chatArea->parentWidget(), panel);
    QVERIFY(panel->layout()->indexOf(chatArea) >= 0);
    QVERIFY(!popup->isVisible());

    // A later class on the same page still has its pop-up.
    panel->reset();
    QCOMPARE(panel->chatPopup(), popup);
    panel->shareScreen();
    QVERIFY(popup->isAncestorOf(chatArea));
    panel->unshareScreen();

    // A share told twice keeps one stand-in for the chat area, which the
    // end of the share takes out again (and the panel's end deletes once).
    const int items = panel->layout()->count();
    panel->shareScreen();
    panel->shareScreen();
    QCOMPARE(panel->layout()->count(), items);
    panel->unshareScreen();
    QCOMPARE(panel->layout()->count(), items);
    QCOMPARE(chatArea->parentWidget(), panel);
    delete panel;
}

void tst_LargeClassExploreFrame::replayReadyClearsTheSeats_data()
{
    QTest::addColumn<int>("recordMode");
    QTest::addColumn<bool>("seatsShown");
    // Recorded with the seats: they stay, see-through over the replay.
    QTest::newRow("record mode 4") << 4 << true;
    QTest::newRow("record mode 1") << 1 << false;
}

void tst_LargeClassExploreFrame::replayReadyClearsTheSeats()
{
    QFETCH(int, recordMode);
    QFETCH(bool, seatsShown);
    LargeClassExploreFrame *panel = makePanel();
    m_page->show();
    auto *seats = panel->findChild<QFrame *>(QStringLiteral("containerFrame"));
    QVERIFY(seats && seats->isVisible());
    m_class->recordMode = recordMode;

    Q_EMIT NotificationCenter::instance()->signal_classReplayReady(nullptr);
    QVERIFY(seats->isVisible());
    Q_EMIT NotificationCenter::instance()->signal_classReplayReady(m_class);
    QCOMPARE(seats->isVisible(), seatsShown);
    if (seatsShown)
        QVERIFY(seats->styleSheet().contains(QStringLiteral("transparent")));
}

void tst_LargeClassExploreFrame::podiumHintAfterTheLastSeat()
{
    LargeClassExploreFrame *panel = makePanel();
    auto *seats = new ActorsPreviewFrame;
    panel->attachActorsPreviewFrame(seats);
    m_page->show();
    auto *container = panel->findChild<QFrame *>(QStringLiteral("containerFrame"));
    QCOMPARE(seats->parentWidget(), container);
    QLabel *name = nullptr;
    for (QLabel *label : container->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        if (label->text() == QLatin1String("Me"))
            name = label;
    QVERIFY(name);

    Q_EMIT seats->signal_previewNumChanged(0);
    QVERIFY(!name->isVisible());
    Q_EMIT seats->signal_previewNumChanged(1);
    QVERIFY(seats->isVisible());
    QVERIFY(container->styleSheet().contains(QLatin1String("transparent")));
    Q_EMIT seats->signal_previewNumChanged(0);
    QVERIFY(name->isVisible());
    QVERIFY(!seats->isVisible());
    QVERIFY(container->styleSheet().contains(QLatin1String("#0F0F14")));

    panel->setFixedWidth(300);
    QTRY_COMPARE(container->height(), 225);
    panel->classEnd(m_class);
    QVERIFY(!name->isVisible());
}

void tst_LargeClassExploreFrame::reconnectBarFollowsTheChannel()
{
    LargeClassExploreFrame *panel = makePanel();
    m_page->show();
    ReconnectTipBar *bar = panel->reconnectTipBar();
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("Network error, reconnecting..."));

    ChannelSignals *channel = MsgChannelManager::instance()->getSignalNotifier();
    Q_EMIT channel->streamDisconnect();
    QVERIFY(bar->isVisible());
    Q_EMIT channel->streamLogInSuccess();
    QVERIFY(!bar->isVisible());
    // Left while down: the next class starts without it.
    Q_EMIT channel->streamDisconnect();
    panel->reset();
    QVERIFY(!bar->isVisible());
}

QTEST_MAIN(tst_LargeClassExploreFrame)
#include "tst_largeclassexploreframe.moc"
