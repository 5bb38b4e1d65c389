#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "clientcontext.h"
#include "controller/handsuphandler.h"
#include "controller/studentclasscontroller.h"
#include "mainfunctions.h"
#include "model/classentry.h"
#include "model/classtypes.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/chatviews/noticeboardframe.h"
#include "view/exploreframe/membercountthrottle.h"
#include "view/exploreframe/studentlargeclassexploreframe.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
const QString kReport = QStringLiteral("ReportUserOptWithParas");
const QString kHandDownImage = QStringLiteral("image: url(':/icon/images/large_class_handup');");
} // namespace

class tst_StudentLargeClassExploreFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonOfferedWhileTalkingRuns_data();
    void buttonOfferedWhileTalkingRuns();
    void countdownRunsDownThenHides();
    void handKeptThenReportedDown();
    void talkEndRaisesTheHandAfresh();
    void memberCountText();
    void seatPicture_data();
    void seatPicture();

private:
    StudentLargeClassExploreFrame *makePanel();
    QPushButton *handsUpButton(QWidget *panel) const;
    QLabel *countdown(QWidget *panel) const;
    QStringList reportedOperations() const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_page;
    std::unique_ptr<ReportRecorder> m_reports;
    ClassEntry *m_class = nullptr;           // the context's
    ClassController *m_controller = nullptr; // the context's
};

void tst_StudentLargeClassExploreFrame::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    MsgChannelManager::instance()->createCommunicators();
}

void tst_StudentLargeClassExploreFrame::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_class = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_class->setParent(m_context.get());
    m_class->status = 2;
    m_context->currentClass = m_class;
    m_context->appMode = AppModeLargeClass;
    m_controller = new StudentClassController(m_context.get());
    m_controller->setStreamTalkEnabled(true);
    m_context->classController = m_controller;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"student"})"));
    m_page = std::make_unique<QWidget>();
    m_reports = std::make_unique<ReportRecorder>();
}

void tst_StudentLargeClassExploreFrame::cleanup()
{
    m_page.reset();
    m_reports.reset();
    HandsUpHandler::setKeepTimeScale(1.0);
    StudentLargeClassExploreFrame::setCountdownScale(1.0);
    MemberCountThrottle::setTimerScale(1.0);
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

StudentLargeClassExploreFrame *tst_StudentLargeClassExploreFrame::makePanel()
{
    auto *panel = new StudentLargeClassExploreFrame(m_page.get());
    panel->setup();
    m_page->show();
    return panel;
}

QPushButton *tst_StudentLargeClassExploreFrame::handsUpButton(QWidget *panel) const
{
    for (QPushButton *button : panel->findChildren<QPushButton *>())
        if (button->styleSheet().contains(QLatin1String("large_class_handup")))
            return button;
    return nullptr;
}

QLabel *tst_StudentLargeClassExploreFrame::countdown(QWidget *panel) const
{
    for (QLabel *label : panel->findChildren<QLabel *>())
        if (label->styleSheet() == QLatin1String("background:transparent;"))
            return label;
    return nullptr;
}

QStringList tst_StudentLargeClassExploreFrame::reportedOperations() const
{
    QStringList operations;
    for (const QVariantList &call : m_reports->arguments(kReport))
        operations << call.value(1).toString() + ' ' + call.value(2).toString();
    return operations;
}

void tst_StudentLargeClassExploreFrame::buttonOfferedWhileTalkingRuns_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("streamTalk");
    QTest::addColumn<bool>("offered");
    QTest::newRow("running, talk enabled") << 2 << true << true;
    QTest::newRow("running, talk disabled") << 2 << false << false;
    QTest::newRow("finished, talk enabled") << 3 << true << false;
    QTest::newRow("waiting, talk enabled") << 1 << true << false;
}

void tst_StudentLargeClassExploreFrame::buttonOfferedWhileTalkingRuns()
{
    QFETCH(int, status);
    QFETCH(bool, streamTalk);
    QFETCH(bool, offered);
    StudentLargeClassExploreFrame *panel = makePanel();
    QPushButton *button = handsUpButton(panel);
    QVERIFY(button && !button->isVisible());
    QVERIFY(!panel->findChild<NoticeBoardFrame *>()->canEdit());
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_class);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(reportedOperations(), QStringList{"55 handup"});

    m_class->status = status;
    m_controller->setStreamTalkEnabled(streamTalk);
    Q_EMIT NotificationCenter::instance()->signal_classStatusUpdated(m_class);

    QCOMPARE(button->isVisible(), offered);
    QCOMPARE(countdown(panel)->isVisible(), offered);
    // A hand lowered because the button went is not reported.
    QCOMPARE(bool(UserManager::soleInstance->getSelfState()->isHandup()), offered);
    QCOMPARE(reportedOperations(), QStringList{"55 handup"});
    if (!offered)
        QVERIFY(button->styleSheet().contains(kHandDownImage));

    // Talking switched off lowers the hand quietly too.
    Q_EMIT NotificationCenter::instance()->signal_enableStreamTalk(false);
    QVERIFY(!button->isVisible());
    QVERIFY(!UserManager::soleInstance->getSelfState()->isHandup());
    QCOMPARE(reportedOperations(), QStringList{"55 handup"});
}

void tst_StudentLargeClassExploreFrame::countdownRunsDownThenHides()
{
    StudentLargeClassExploreFrame::setCountdownScale(0.005);
    StudentLargeClassExploreFrame *panel = makePanel();
    panel->classStarted(m_class);
    QPushButton *button = handsUpButton(panel);
    QLabel *label = countdown(panel);

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(label->text(), QStringLiteral("(60s)"));
    QVERIFY(label->isVisible());
    QCOMPARE(button->toolTip(), QStringLiteral("Cancel application"));
    QTRY_COMPARE(label->text(), QStringLiteral("(0s)"));
    QTRY_VERIFY(!label->isVisible());
    // The hand stays up for its keep time.
    QVERIFY(UserManager::soleInstance->getSelfState()->isHandup());

    panel->cancelLargeClassHandsUp();
    QVERIFY(!UserManager::soleInstance->getSelfState()->isHandup());
    QCOMPARE(button->toolTip(), QStringLiteral("Video-chat request"));
    QCOMPARE(reportedOperations(), QStringList{"55 handup"});
}

void tst_StudentLargeClassExploreFrame::handKeptThenReportedDown()
{
    HandsUpHandler::setKeepTimeScale(0.002);
    StudentLargeClassExploreFrame *panel = makePanel();
    panel->classStarted(m_class);
    QPushButton *button = handsUpButton(panel);

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->styleSheet().contains(
            QLatin1String("image: url(':/icon/images/large_class_handup_hover'); border")));
    QTRY_COMPARE(reportedOperations(), (QStringList{"55 handup", "63 cancel_hand_up"}));
    QVERIFY(button->styleSheet().contains(kHandDownImage));
    QVERIFY(!countdown(panel)->isVisible());
    QCOMPARE(m_reports->arguments(kReport).last().value(4).toString(),
             QStringLiteral("cancel_hand_up"));
    QCOMPARE(m_reports->arguments(kReport).first().value(4).toString(),
             QStringLiteral("student_handup"));
}

void tst_StudentLargeClassExploreFrame::talkEndRaisesTheHandAfresh()
{
    StudentLargeClassExploreFrame *panel = makePanel();
    panel->classStarted(m_class);
    QPushButton *button = handsUpButton(panel);
    NotificationCenter *hub = NotificationCenter::instance();
    QTest::mouseClick(button, Qt::LeftButton);

    Q_EMIT hub->signal_streamTalkStateChanged(true);
    QVERIFY(!button->isEnabled());
    Q_EMIT hub->signal_streamTalkStateChanged(false);
    QVERIFY(button->isEnabled());
    QCOMPARE(reportedOperations(), (QStringList{"55 handup", "55 handup"}));

    // The panel's reset leaves the hand as it is.
    panel->reset();
    QVERIFY(!button->isVisible());
    QVERIFY(UserManager::soleInstance->getSelfState()->isHandup());
}

void tst_StudentLargeClassExploreFrame::memberCountText()
{
    MemberCountThrottle::setTimerScale(0.02);
    StudentLargeClassExploreFrame *panel = makePanel();
    auto *count = panel->findChild<QLabel *>(QStringLiteral("largeclass-memeber-count"));
    QCOMPARE(count->text(), QStringLiteral("online(0 member)"));
    NotificationCenter *hub = NotificationCenter::instance();

    Q_EMIT hub->signal_memberCountChanged(12);
    QCOMPARE(count->text(), QStringLiteral("online(12 member)"));
    Q_EMIT hub->signal_memberCountChanged(13);
    QCOMPARE(count->text(), QStringLiteral("online(12 member)"));
    QTRY_COMPARE(count->text(), QStringLiteral("online(13 member)"));

    // The application's style sheet draws the count.
    qApp->setStyleSheet(applicationStyleSheet());
    count->ensurePolished();
    const int pixels = count->font().pixelSize();
    const QColor colour = count->palette().color(QPalette::WindowText);
    qApp->setStyleSheet(QString());
    QCOMPARE(pixels, 14);
    QCOMPARE(colour, QColor(0x77, 0x77, 0x77));
}

void tst_StudentLargeClassExploreFrame::seatPicture_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<bool>("linkMic");
    QTest::addColumn<bool>("picture");
    QTest::newRow("no seat, link-mic") << 0 << true << true;
    QTest::newRow("no seat, no link-mic") << 0 << false << false;
    QTest::newRow("a seat, link-mic") << 1 << true << false;
}

void tst_StudentLargeClassExploreFrame::seatPicture()
{
    QFETCH(int, seats);
    QFETCH(bool, linkMic);
    QFETCH(bool, picture);
    StudentLargeClassExploreFrame *panel = makePanel();
    auto *strip = new ActorsPreviewFrame;
    panel->attachActorsPreviewFrame(strip);
    auto *container = panel->findChild<QFrame *>(QStringLiteral("containerFrame"));
    QCOMPARE(strip->parentWidget(), container);
    m_controller->setLianMai(linkMic);

    Q_EMIT strip->signal_previewNumChanged(seats);

    QCOMPARE(container->styleSheet().contains(QLatin1String("bg_large_class_seat.png")), picture);
    if (!picture)
        QCOMPARE(container->styleSheet(),
                 QStringLiteral("#containerFrame{background:transparent;}"));

    // Full screen keeps the student's width.
    const int width = panel->width();
    panel->showFullScreen();
    QCOMPARE(panel->width(), width);
}

QTEST_MAIN(tst_StudentLargeClassExploreFrame)
#include "tst_studentlargeclassexploreframe.moc"
