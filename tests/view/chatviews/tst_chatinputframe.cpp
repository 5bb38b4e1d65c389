#include "analyticstap.h"
#include "reportrecorder.h"
#include "uisupport.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/chatinputframe.h"
#include "view/chatviews/csnapshotbutton.h"
#include "view/chatviews/luchatinputframe.h"
#include "view/chatviews/mychatedit.h"
#include "view/mainwindow.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/smallclasschatview/smallclasschatpopview.h"
#include "view/snapshootview/snappopupmenu.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// The chat page's view with a browser that records the scripts it is asked
// to run.
class RecordingChatView : public CefChatWebView
{
public:
    QStringList scripts;
    void load(const QString &) override {}
    void executeJavaScript(const QString &script) override { scripts.append(script); }
};

QStringList toolButtons(const ChatInputFrame &bar)
{
    QStringList names;
    for (const char *name : {"snapShotButton", "loadImageButton", "forbiddenButton"}) {
        if (bar.findChild<QPushButton *>(QLatin1String(name)))
            names << QLatin1String(name);
    }
    return names;
}

} // namespace

/*
 * The chat input bar: its buttons by class type, role and login, the
 * teacher's mute-all state against the chat page's answers, the snapshot
 * click, and the snapshot buttons' pop-ups.
 */
class tst_ChatInputFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buttonsByClassAndRole_data();
    void buttonsByClassAndRole();
    void lightSkinBar();
    void studentButtonsFollowTheOwnMute();
    void muteAllClickReachesThePage();
    void muteAllFollowsThePage_data();
    void muteAllFollowsThePage();
    void snapshotClick_data();
    void snapshotClick();
    void snapshotButtonPopUps_data();
    void snapshotButtonPopUps();
    void spaceDoesNotClickTheSnapshotButton();

private:
    void setUser(const QString &type, const QString &token = QStringLiteral("tok"));
    std::unique_ptr<ChatInputFrame> makeBar(int appMode);

    AnalyticsTap m_analytics;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<RecordingChatView> m_chatView;
};

void tst_ChatInputFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_analytics.start());
    MsgChannelManager::instance()->createCommunicators();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->setGeometry(0, 0, 900, 700);
}

void tst_ChatInputFrame::cleanupTestCase()
{
    m_mainWindow.reset();
    m_analytics.stop();
}

void tst_ChatInputFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","lessonType":0})"));
    m_context->currentClass->setParent(m_context.get());
    m_chatView = std::make_unique<RecordingChatView>();
    m_context->chatWebView = m_chatView.get();
    setUser(QStringLiteral("student"));
    m_analytics.clear();
}

void tst_ChatInputFrame::cleanup()
{
    m_mainWindow->unshareScreen();
    m_context->chatWebView = nullptr;
    m_chatView.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    m_user.reset();
}

void tst_ChatInputFrame::setUser(const QString &type, const QString &token)
{
    m_user = std::make_unique<User>(QStringLiteral("u1"),
                                    QStringLiteral("Una"),
                                    QString(),
                                    type,
                                    token,
                                    QString(),
                                    QString());
    m_context->currentUser = m_user.get();
}

std::unique_ptr<ChatInputFrame> tst_ChatInputFrame::makeBar(int appMode)
{
    m_context->appMode = appMode;
    auto bar = std::make_unique<ChatInputFrame>();
    bar->setup();
    return bar;
}

void tst_ChatInputFrame::buttonsByClassAndRole_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("smallClassParameter");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("height");

    const QStringList snapOnly{"snapShotButton"};
    const QStringList withPictures{"snapShotButton", "loadImageButton"};
    const QStringList all{"snapShotButton", "loadImageButton", "forbiddenButton"};
    QTest::newRow("large class, student") << int(AppModeLargeClass) << "student"
                                          << "tok"
                                          << ""
                                          << "" << snapOnly << 152;
    QTest::newRow("large class, teacher") << int(AppModeLargeClass) << "teacher"
                                          << "tok"
                                          << ""
                                          << "" << all << 152;
    QTest::newRow("one-to-many, student") << int(AppMode1vsN) << "student"
                                          << "tok"
                                          << ""
                                          << "" << withPictures << 152;
    QTest::newRow("small class, student") << int(AppModeSmallClass) << "student"
                                          << "tok"
                                          << ""
                                          << "" << withPictures << 152;
    QTest::newRow("small class, partial") << int(AppModeSmallClass) << "student"
                                          << "tok"
                                          << "partial"
                                          << "" << snapOnly << 152;
    QTest::newRow("small class, super")
            << int(AppModeSmallClass) << "teacher"
            << "tok"
            << "super"
            << "" << QStringList{"snapShotButton", "forbiddenButton"} << 152;
    QTest::newRow("large-group class") << int(AppModeSmallClass) << "student"
                                       << "tok"
                                       << ""
                                       << "largeGroupClass" << snapOnly << 152;
    QTest::newRow("no token: no tool row") << int(AppModeLargeClass) << "teacher"
                                           << ""
                                           << ""
                                           << "" << QStringList() << 152;
    QTest::newRow("one-to-one") << int(AppMode1vs1) << "student"
                                << "tok"
                                << ""
                                << "" << snapOnly << 62;
    QTest::newRow("one-to-one without a token") << int(AppMode1vs1) << "student"
                                                << ""
                                                << ""
                                                << "" << QStringList() << 62;
}

void tst_ChatInputFrame::buttonsByClassAndRole()
{
    QFETCH(int, appMode);
    QFETCH(QString, role);
    QFETCH(QString, token);
    QFETCH(QString, smallClassParameter);
    QFETCH(QString, smallClassMode);
    QFETCH(QStringList, buttons);
    QFETCH(int, height);

    setUser(role, token);
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassParameter);
    m_context->smallClassMode = smallClassMode;
    const std::unique_ptr<ChatInputFrame> bar = makeBar(appMode);

    QCOMPARE(toolButtons(*bar), buttons);
    QCOMPARE(bar->height(), height);
    QVERIFY(bar->getChatEditor());
    auto *send = bar->findChild<QPushButton *>(QStringLiteral("sendChatMsgButton"));
    QVERIFY(send);
    QCOMPARE(send->text(), QStringLiteral("send"));
    if (auto *snapshot = bar->findChild<QPushButton *>(QStringLiteral("snapShotButton"))) {
        if (appMode == AppMode1vs1)
            QVERIFY(qobject_cast<CSnapshotButtonFor1VS1 *>(snapshot));
        else
            QVERIFY(qobject_cast<CSnapshotButton *>(snapshot));
    }
    if (auto *pictures = bar->findChild<QPushButton *>(QStringLiteral("loadImageButton"))) {
        QCOMPARE(pictures->toolTip(), QStringLiteral("Send pictures"));
        QSignalSpy scan(NotificationCenter::instance(), &NotificationCenter::signal_scanuploadshot);
        pictures->click();
        QCOMPARE(scan.count(), 1);
        QCOMPARE(scan.first().first().toString(), QStringLiteral("im"));
    }

    // The bar follows the editor's growth, never below its own height.
    Q_EMIT bar->getChatEditor()->areaheighChanged(30);
    QCOMPARE(bar->height(), height + 30);
    Q_EMIT bar->getChatEditor()->areaheighChanged(-100);
    QCOMPARE(bar->height(), height);
}

void tst_ChatInputFrame::lightSkinBar()
{
    m_context->appMode = AppMode1vsN;
    LuChatInputFrame bar;
    bar.setup();
    QCOMPARE(bar.height(), 50);
    QVERIFY(bar.getChatEditor()->styleSheet().contains(QStringLiteral("#b0b8c4")));
    bar.changeStyle(false);
    QVERIFY(bar.getChatEditor()->styleSheet().contains(QStringLiteral("#4cffffff")));
}

void tst_ChatInputFrame::studentButtonsFollowTheOwnMute()
{
    const std::unique_ptr<ChatInputFrame> bar = makeBar(AppMode1vsN);
    bar->setButtonEnable(true);
    for (const QString &name : toolButtons(*bar))
        QVERIFY(!bar->findChild<QPushButton *>(name)->isEnabled());
    bar->setButtonEnable(false);
    for (const QString &name : toolButtons(*bar))
        QVERIFY(bar->findChild<QPushButton *>(name)->isEnabled());

    setUser(QStringLiteral("teacher"));
    const std::unique_ptr<ChatInputFrame> teacherBar = makeBar(AppMode1vsN);
    teacherBar->setButtonEnable(true);
    QVERIFY(teacherBar->findChild<QPushButton *>(QStringLiteral("snapShotButton"))->isEnabled());
}

void tst_ChatInputFrame::muteAllClickReachesThePage()
{
    setUser(QStringLiteral("teacher"));
    const std::unique_ptr<ChatInputFrame> bar = makeBar(AppModeLargeClass);
    auto *muteAll = bar->findChild<QPushButton *>(QStringLiteral("forbiddenButton"));
    QCOMPARE(muteAll->toolTip(), QStringLiteral("Silenced all"));

    muteAll->click();
    QVERIFY(bar->isAllMuted());
    QCOMPARE(muteAll->toolTip(), QStringLiteral("Cancelled silence all"));
    QVERIFY(muteAll->styleSheet().contains(QStringLiteral("icon_forbidden_all.png")));
    QCOMPARE(m_chatView->scripts, QStringList{"CHAT.unspeakOperate('0','enable')"});
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PC_Chat_Mute_Click")).value("mute_chat"),
                 QStringLiteral("mute"));

    muteAll->click();
    QVERIFY(!bar->isAllMuted());
    QVERIFY(muteAll->styleSheet().contains(QStringLiteral("icon_forbidden_all_cancel.png")));
    QCOMPARE(m_chatView->scripts.last(), QStringLiteral("CHAT.unspeakOperate('0','disable')"));
    QTRY_COMPARE(m_analytics.lastEvent(QStringLiteral("PC_Chat_Mute_Click")).value("mute_chat"),
                 QStringLiteral("unmute"));
}

void tst_ChatInputFrame::muteAllFollowsThePage_data()
{
    QTest::addColumn<bool>("clickedFirst");
    QTest::addColumn<QString>("answer"); // "result:<target>:<op>:<code>" or "list:<json>"
    QTest::addColumn<bool>("allMuted");

    QTest::newRow("everyone muted, confirmed") << false << "result:0:enable:1" << true;
    QTest::newRow("one student unmuted, confirmed") << true << "result:123:disable:1" << false;
    QTest::newRow("one student muted, confirmed") << true << "result:123:enable:1" << false;
    QTest::newRow("failed operation keeps the click") << true << "result:0:disable:0" << true;
    QTest::newRow("list of everyone") << false << R"(list:["0"])" << true;
    QTest::newRow("list of everyone and one") << false << R"(list:["0","123"])" << false;
    QTest::newRow("list of one") << false << R"(list:["123"])" << false;
    QTest::newRow("not a list") << false << "list:{" << false;
}

void tst_ChatInputFrame::muteAllFollowsThePage()
{
    QFETCH(bool, clickedFirst);
    QFETCH(QString, answer);
    QFETCH(bool, allMuted);

    setUser(QStringLiteral("teacher"));
    const std::unique_ptr<ChatInputFrame> bar = makeBar(AppModeLargeClass);
    auto *muteAll = bar->findChild<QPushButton *>(QStringLiteral("forbiddenButton"));
    if (clickedFirst)
        muteAll->click();
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    connect(members,
            &OnlineListCommunicator::sigUnspeakOpResult,
            bar.get(),
            &ChatInputFrame::slotUnspeakOpResult);
    connect(members,
            &OnlineListCommunicator::sigUnspeakList,
            bar.get(),
            &ChatInputFrame::slotUnspeakList);

    const QStringList parts = answer.split(QLatin1Char(':'));
    if (parts.first() == QLatin1String("result"))
        Q_EMIT members->sigUnspeakOpResult(parts.at(1), parts.at(2), parts.at(3).toInt());
    else
        Q_EMIT members->sigUnspeakList(answer.mid(5));

    QCOMPARE(bar->isAllMuted(), allMuted);
    QCOMPARE(muteAll->toolTip(),
             allMuted ? QStringLiteral("Cancelled silence all") : QStringLiteral("Silenced all"));
}

void tst_ChatInputFrame::snapshotClick_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("withClass");
    // In order: "hide" (the small chat window hides), "snap" (a snapshot).
    QTest::addColumn<QStringList>("events");

    QTest::newRow("small class: the chat hides first")
            << int(AppModeSmallClass) << 0 << false << true << QStringList{"hide", "snap"};
    QTest::newRow("one-to-one") << int(AppMode1vs1) << 0 << true << true << QStringList{"snap"};
    QTest::newRow("one-to-one experience lesson, sharing")
            << int(AppMode1vs1) << 2 << true << true << QStringList();
    QTest::newRow("large class") << int(AppModeLargeClass) << 0 << false << true
                                 << QStringList{"snap"};
    QTest::newRow("large class, sharing")
            << int(AppModeLargeClass) << 0 << true << true << QStringList();
    QTest::newRow("no class") << int(AppModeLargeClass) << 0 << false << false << QStringList();
}

void tst_ChatInputFrame::snapshotClick()
{
    QFETCH(int, appMode);
    QFETCH(int, lessonType);
    QFETCH(bool, sharing);
    QFETCH(bool, withClass);
    QFETCH(QStringList, events);

    m_context->currentClass->lessonType = lessonType;
    const std::unique_ptr<ChatInputFrame> bar = makeBar(appMode);
    bar->setSnapshotDelayMs(20);
    if (sharing)
        m_mainWindow->shareScreen();
    if (!withClass)
        m_context->currentClass = nullptr;
    NotificationCenter *hub = NotificationCenter::instance();
    QStringList seen;
    connect(hub, &NotificationCenter::signal_showSmallClassChatView, bar.get(), [&seen](bool show) {
        seen << (show ? QStringLiteral("show") : QStringLiteral("hide"));
    });
    connect(hub, &NotificationCenter::signal_takeSnapshot, bar.get(), [&seen](const QString &from) {
        seen << (from == QLatin1String("im") ? QStringLiteral("snap") : from);
    });
    ReportRecorder reports;

    bar->findChild<QPushButton *>(QStringLiteral("snapShotButton"))->click();

    if (events.contains(QStringLiteral("snap")))
        QTRY_COMPARE(seen, events);
    else
        QCOMPARE(seen, events);
    const QList<QVariantList> sent = reports.arguments(QStringLiteral("ReportUserOptWithParas"));
    QCOMPARE(sent.size(), withClass ? 1 : 0);
    if (withClass)
        QCOMPARE(sent.first().mid(0, 2), (QVariantList{"common", "57"}));
}

void tst_ChatInputFrame::snapshotButtonPopUps_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("shown");

    QTest::newRow("small class") << int(AppModeSmallClass) << false << true << true;
    QTest::newRow("large class") << int(AppModeLargeClass) << false << true << false;
    QTest::newRow("large class, sharing") << int(AppModeLargeClass) << true << true << true;
    QTest::newRow("disabled button") << int(AppModeSmallClass) << false << false << false;
    QTest::newRow("one-to-one menu") << int(AppMode1vs1) << false << true << true;
}

void tst_ChatInputFrame::snapshotButtonPopUps()
{
    QFETCH(int, appMode);
    QFETCH(bool, sharing);
    QFETCH(bool, enabled);
    QFETCH(bool, shown);

    const std::unique_ptr<ChatInputFrame> bar = makeBar(appMode);
    bar->show();
    QVERIFY(QTest::qWaitForWindowExposed(bar.get()));
    if (sharing)
        m_mainWindow->shareScreen();
    auto *button = bar->findChild<QPushButton *>(QStringLiteral("snapShotButton"));
    button->setEnabled(enabled);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(button, &enter);

    FrameBase *popUp = nullptr;
    if (auto *menuButton = qobject_cast<CSnapshotButtonFor1VS1 *>(button)) {
        popUp = menuButton->popMenu();
        QCOMPARE(menuButton->popMenu()->snapButton()->text(), QStringLiteral("Snapshot"));
        QCOMPARE(menuButton->popMenu()->scanUploadButton()->text(), QStringLiteral("Scan upload"));
    } else {
        popUp = qobject_cast<CSnapshotButton *>(button)->popView();
    }
    QVERIFY(popUp);
    QCOMPARE(popUp->isVisible(), shown);
    if (!shown)
        return;
    // Above the button, its bottom on the button's top or just above it.
    const QPoint buttonTop = button->mapToGlobal(QPoint(0, 0));
    QVERIFY(popUp->geometry().bottom() < buttonTop.y());
    QVERIFY(popUp->geometry().bottom() >= buttonTop.y() - 6);
}

void tst_ChatInputFrame::spaceDoesNotClickTheSnapshotButton()
{
    const std::unique_ptr<ChatInputFrame> bar = makeBar(AppModeLargeClass);
    auto *button = bar->findChild<CSnapshotButton *>(QStringLiteral("snapShotButton"));
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 0);
    // The mouse still clicks it.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

QTEST_MAIN(tst_ChatInputFrame)
#include "tst_chatinputframe.moc"
