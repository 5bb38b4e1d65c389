#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/imsession/defaultimsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/chatviews/cefchatwebadapter.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/chatviews/chatinputframe.h"
#include "view/chatviews/mychatedit.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/imframe.h"
#include "view/memberlist/onlinelistcommunicator.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/snapshootview/snapimageviewer.h"

#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QVariantList kJoinReport{"common", "13", "chat join sucess"};
const QVariantList kDisconnectReport{"common", "14", "chat disconnect"};

} // namespace

class tst_ExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void setupBuildsThePanelOnce_data();
    void setupBuildsThePanelOnce();
    void seatStripCarriesThePanelWidth();
    void fullScreenWidth_data();
    void fullScreenWidth();
    void chatFrameRestartsTheSession_data();
    void chatFrameRestartsTheSession();
    void chatStateReachesTheInput();
    void oneImageViewerAtATime();

private:
    void setUser(const QString &type);

    std::unique_ptr<ClientContext> m_context;
    ClassEntry *m_class = nullptr; // the context's
};

void tst_ExploreFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    MsgChannelManager::instance()->createCommunicators();
}

void tst_ExploreFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_class = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_class->setParent(m_context.get());
    m_context->currentClass = m_class;
    m_context->appMode = AppModeLargeClass;
    setUser(QStringLiteral("teacher"));
}

void tst_ExploreFrame::cleanup()
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_ExploreFrame::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

using PanelFactory = std::function<ExploreFrame *(QWidget *)>;
Q_DECLARE_METATYPE(PanelFactory)

void tst_ExploreFrame::setupBuildsThePanelOnce_data()
{
    QTest::addColumn<PanelFactory>("makePanel");
    QTest::newRow("side panel") << PanelFactory([](QWidget *p) { return new ExploreFrame(p); });
}

void tst_ExploreFrame::setupBuildsThePanelOnce()
{
    QFETCH(PanelFactory, makePanel);
    QWidget page;
    ExploreFrame *panel = makePanel(&page);

    panel->setup();
    CefChatWebView *chat = panel->chatWebView();
    panel->setup();

    QVERIFY(chat);
    QCOMPARE(panel->chatWebView(), chat);
    QCOMPARE(m_context->chatWebView, chat);
    QCOMPARE(panel->findChildren<ImFrame *>().size(), 1);
    QCOMPARE(panel->findChildren<CefChatWebView *>().size(), 1);
    QCOMPARE(panel->findChildren<ChatInputFrame *>().size(), 1);
    QCOMPARE(panel->width(), 240);
    QCOMPARE(panel->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);

    // panel > message frame > chat frame > page, separator and input.
    auto *messageFrame = panel->findChild<QFrame *>(QStringLiteral("messageFrame"));
    QVERIFY(messageFrame);
    QCOMPARE(panel->layout()->indexOf(messageFrame), 0);
    auto *imFrame = messageFrame->findChild<ImFrame *>(QStringLiteral("imFrame"));
    QVERIFY(imFrame);
    QCOMPARE(chat->objectName(), QStringLiteral("imContent"));
    QCOMPARE(chat->parentWidget(), imFrame);
    QVERIFY(chat->getChatChannel());
    auto *separator = imFrame->findChild<QLabel *>(QStringLiteral("classBoardSeparatorLine"));
    QVERIFY(separator);
    QCOMPARE(separator->size(), QSize(340, 1));
    QCOMPARE(imFrame->layout()->indexOf(chat), 0);
    QCOMPARE(imFrame->layout()->indexOf(separator), 1);
    QCOMPARE(imFrame->layout()->indexOf(imFrame->chatInputFrame()), 2);

    // The context forgets a chat view that is gone.
    delete panel;
    QCOMPARE(m_context->chatWebView, nullptr);
}

void tst_ExploreFrame::seatStripCarriesThePanelWidth()
{
    ExploreFrame panel;
    panel.setup();
    QSignalSpy widthChanged(&panel, &ExploreFrame::signal_widthChanged);
    panel.attachActorsPreviewFrame(nullptr);
    auto *seats = new ActorsPreviewFrame;

    panel.attachActorsPreviewFrame(seats);
    Q_EMIT seats->signal_widthChanged(300);

    QCOMPARE(panel.layout()->indexOf(seats), 0);
    QCOMPARE(seats->parentWidget(), &panel);
    QCOMPARE(seats->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(panel.width(), 300);
    QCOMPARE(widthChanged.count(), 1);
}

void tst_ExploreFrame::fullScreenWidth_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("fullScreenWidth");
    QTest::newRow("large class, teacher") << int(AppModeLargeClass) << "teacher" << 320;
    QTest::newRow("large class, student") << int(AppModeLargeClass) << "student" << 240;
    QTest::newRow("large class, assistant") << int(AppModeLargeClass) << "assistant" << 240;
    QTest::newRow("large class, no user") << int(AppModeLargeClass) << "" << 240;
    QTest::newRow("one-to-one, student") << int(AppMode1vs1) << "student" << 320;
}

void tst_ExploreFrame::fullScreenWidth()
{
    QFETCH(int, appMode);
    QFETCH(QString, role);
    QFETCH(int, fullScreenWidth);
    m_context->appMode = appMode;
    if (role.isEmpty())
        m_context->currentUser = nullptr;
    else
        setUser(role);
    ExploreFrame panel;
    panel.setup();

    panel.showFullScreen();
    QCOMPARE(panel.width(), fullScreenWidth);
    panel.showNormal();
    QCOMPARE(panel.width(), 240);
}

void tst_ExploreFrame::chatFrameRestartsTheSession_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<int>("lessonType");
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<int>("closes");
    QTest::addColumn<bool>("openAfter");
    QTest::newRow("open session is restarted") << true << 0 << true << 1 << true;
    QTest::newRow("closed session is opened") << false << 0 << true << 0 << true;
    QTest::newRow("experience lesson stays closed") << true << 2 << true << 1 << false;
    QTest::newRow("no class stays closed") << true << 0 << false << 1 << false;
}

void tst_ExploreFrame::chatFrameRestartsTheSession()
{
    QFETCH(bool, openBefore);
    QFETCH(int, lessonType);
    QFETCH(bool, withClass);
    QFETCH(int, closes);
    QFETCH(bool, openAfter);
    m_class->lessonType = lessonType;
    if (!withClass)
        m_context->currentClass = nullptr;
    DefaultImSession session;
    ImSession::imSession = &session;
    if (openBefore)
        session.open(QStringLiteral("board"));
    // Closing an open session that has not joined yet reports it left.
    QSignalSpy left(&session, &ImSession::signal_left);

    ImFrame frame;
    frame.setup();
    frame.setup();
    ImSession::imSession = nullptr;

    QCOMPARE(left.count(), closes);
    QCOMPARE(session.isOpen(), openAfter);
    QCOMPARE(frame.findChildren<CefChatWebView *>().size(), 1);
}

void tst_ExploreFrame::chatStateReachesTheInput()
{
    setUser(QStringLiteral("student"));
    ReportRecorder reports;
    ImFrame frame;
    frame.setup();
    MyChatEdit *editor = frame.chatInputFrame()->getChatEditor();
    CefChatWebAdapter *channel = frame.chatContent()->getChatChannel();
    OnlineListCommunicator *members = MsgChannelManager::instance()->getOnlineListCommunicator();
    QVERIFY(editor && channel && members);
    QVERIFY(!editor->isEnabled());
    QCOMPARE(editor->placeholderText(), QStringLiteral("Waiting to enter the classroom..."));

    Q_EMIT channel->chatLogInSuccess();
    QVERIFY(editor->isEnabled());
    QCOMPARE(editor->placeholderText(), QStringLiteral("Enter here"));
    editor->setPlainText(QStringLiteral("draft"));

    Q_EMIT members->sigSelfUnspeakStateNotify(true);
    QVERIFY(!editor->isEnabled());
    QCOMPARE(editor->placeholderText(), QStringLiteral("You are muted."));
    Q_EMIT members->sigSelfUnspeakStateNotify(false);
    QVERIFY(editor->isEnabled());

    Q_EMIT channel->chatDisconnect();
    QVERIFY(!editor->isEnabled());
    QCOMPARE(reports.arguments("ReportCommonLog::keyInfo"),
             (QList<QVariantList>{kJoinReport, kDisconnectReport}));

    Q_EMIT channel->chatLogInSuccess();
    frame.reset();
    QVERIFY(!editor->isEnabled());
    QVERIFY(editor->toPlainText().isEmpty());
    QCOMPARE(frame.chatInputFrame()->getChatEditor(), editor);
}

void tst_ExploreFrame::oneImageViewerAtATime()
{
    ExploreFrame panel;
    panel.setup();
    ImFrame *imFrame = panel.findChild<ImFrame *>();
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_imImageViewerClick(QStringLiteral("http://127.0.0.1/a.png"), "a", 10, 10);
    QPointer<SnapImageViewer> first = imFrame->findChild<SnapImageViewer *>();
    QVERIFY(first);
    Q_EMIT hub->signal_imImageViewerClick(QStringLiteral("http://127.0.0.1/b.png"), "b", 10, 10);

    QTRY_VERIFY(!first);
    const QList<SnapImageViewer *> viewers = imFrame->findChildren<SnapImageViewer *>();
    QCOMPARE(viewers.size(), 1);
    QCOMPARE(viewers.first()->pictureUrl(), QStringLiteral("http://127.0.0.1/b.png"));
    QPointer<SnapImageViewer> second = viewers.first();

    panel.reset();
    QTRY_VERIFY(!second);
    QVERIFY(panel.chatWebView());
}

QTEST_MAIN(tst_ExploreFrame)
#include "tst_exploreframe.moc"
