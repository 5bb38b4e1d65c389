#include "adapter/imsession/defaultonlinedocsession.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "httpserver.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "reportrecorder.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/classreward/classreward.h"
#include "view/classreward/classrewardplayer.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/dialog/dialogbase.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/previewframe.h"

#include <QGraphicsOpacityEffect>
#include <QtTest>

#include <memory>

namespace {

const QSize kBoardSize(1366, 768);

// How often gather mode was opened: each opening reports the click.
int gatherOpenings(const ReportRecorder &reports)
{
    int openings = 0;
    for (const QVariantList &call : reports.arguments(QStringLiteral("ReportUserOptWithParas")))
        openings += call.value(2).toString() == QLatin1String("AggregationMode_Click_FallIn");
    return openings;
}

class ToolsBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;
    using TeacherClassBoard::popStartClassTipBox;
    using TeacherClassBoard::reportStudentRewardNum;
    using TeacherClassBoard::showSaveBlackBoardWritingRetryDlg;
};

// The opacity a frame shows with: its window's, or its opacity effect's.
qreal shownOpacity(const QWidget *frame)
{
    if (frame->isWindow())
        return qRound(frame->windowOpacity() * 100) / 100.0;
    const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(frame->graphicsEffect());
    return effect ? qRound(effect->opacity() * 100) / 100.0 : 1.0;
}

} // namespace

/*
 * The teacher's roll call, gather mode and rewards on a real board over a
 * recording in-class session: what the teacher is told, what opens and what
 * is reported. The sign-in window runs in the real browser (its own test).
 */
class tst_TeacherClassBoardTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rollCallNeedsTwoStudentsOnline_data();
    void rollCallNeedsTwoStudentsOnline();
    void exercisesCloseTheRollCallFirst();
    void gatherChecksBeforeOpening_data();
    void gatherChecksBeforeOpening();
    void gatherDimsTheFloatingFrames();
    void rewardAnimationByItsId_data();
    void rewardAnimationByItsId();
    void rewardDuringScreenShare_data();
    void rewardDuringScreenShare();
    void refusedRewardIsExplained_data();
    void refusedRewardIsExplained();
    void boardGoneUnderItsDialog_data();
    void boardGoneUnderItsDialog();
    void listRewardGoesThroughTheClassReward();
    void lastListRewardIsReported();

private:
    ToolsBoard *setUpBoard();
    QString text(const char *key) const
    {
        return UISettings::soleInstance()->getString(QLatin1String(key));
    }

    std::unique_ptr<RecordingDocSessions> m_sessions;
    BoardWindow m_boardWindow;
    QPointer<ToolsBoard> m_board;
    HttpServer m_collector;
};

void tst_TeacherClassBoardTools::initTestCase()
{
    qRegisterMetaType<ClassReward::ClassRewardErrorCode>();
    loadShippedUiTables(QStringLiteral("en"));
    m_sessions = std::make_unique<RecordingDocSessions>();
    // Analytics events go to a collector on the loopback.
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
    ClientContext analytics;
    ClientContext::clientContext = &analytics;
    analytics.setParameter(QStringLiteral("metricpostServerUrl"),
                           m_collector.url(QStringLiteral("/sa")).toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
}

void tst_TeacherClassBoardTools::cleanupTestCase()
{
    MetricpostManager::instance()->unInit();
    m_sessions.reset();
}

void tst_TeacherClassBoardTools::init()
{
    m_boardWindow.open(kBoardSize);
    m_boardWindow.enterRunningClass(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher","token":"tok"})"));
    m_boardWindow.context->appMode = AppMode1vsN;
    m_boardWindow.context->runTimeState->setMsgChannelConnect(true);
}

void tst_TeacherClassBoardTools::cleanup()
{
    DialogBase::setModalHook({});
    m_boardWindow.close(m_board);
}

ToolsBoard *tst_TeacherClassBoardTools::setUpBoard()
{
    m_board = m_boardWindow.addBoardOnSlides<ToolsBoard>(kBoardSize);
    m_boardWindow.window->show();
    return m_board;
}

void tst_TeacherClassBoardTools::rollCallNeedsTwoStudentsOnline_data()
{
    QTest::addColumn<int>("online");
    QTest::addColumn<QString>("tipKey");
    QTest::newRow("nobody") << 0 << "randomRollCallwith0student";
    QTest::newRow("one") << 1 << "randomRollCallwith1student";
    QTest::newRow("two") << 2 << QString();
    QTest::newRow("three") << 3 << QString();
}

void tst_TeacherClassBoardTools::rollCallNeedsTwoStudentsOnline()
{
    QFETCH(int, online);
    QFETCH(QString, tipKey);
    setUpBoard();
    for (int i = 0; i < online; ++i)
        addStudent(QStringLiteral("s%1").arg(i), true);
    // A student who is not in the room does not count.
    addStudent(QStringLiteral("away"), false);
    DialogAnswerer answerer;
    ReportRecorder reports;
    QSignalSpy events(MetricpostManager::instance(), &MetricpostManager::signal_inner_metricpost);

    // The class room page connects the tool case's button to this slot.
    m_board->slot_randomRollCall();

    if (!tipKey.isEmpty()) {
        QCOMPARE(answerer.texts(), QStringList{UISettings::soleInstance()->getString(tipKey)});
        QVERIFY(reports.arguments("ReportUserOptWithParas").isEmpty());
        return;
    }
    QCOMPARE(answerer.count(), 0);
    const QVariantList report = reports.arguments("ReportUserOptWithParas").constFirst();
    QCOMPARE(report.mid(0, 3), (QVariantList{"common", "77", "PCRandomRollCallClick"}));
    QTRY_COMPARE(events.count(), 1);
    QCOMPARE(events.constFirst().constFirst().toString(), QStringLiteral("PC_Redenvelope_Click"));
}

void tst_TeacherClassBoardTools::exercisesCloseTheRollCallFirst()
{
    setUpBoard();
    QSignalSpy rollCallClosing(NotificationCenter::instance(),
                               &NotificationCenter::signal_onTrigStudentModelDlg);

    // The tool case's button reaches the board after its click has finished.
    Q_EMIT NotificationCenter::instance()->signal_showExercise();
    QCOMPARE(rollCallClosing.count(), 0);
    QTRY_COMPARE(rollCallClosing.count(), 1);
}

void tst_TeacherClassBoardTools::gatherChecksBeforeOpening_data()
{
    QTest::addColumn<bool>("channelUp");
    QTest::addColumn<int>("mainContent");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<int>("seats");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("channel down") << false << 0 << false << 2 << "netdisconnectcannotgather";
    QTest::newRow("core video is the main content")
            << true << 1 << false << 2 << "muststepdownfirst";
    QTest::newRow("core video while sharing the screen") << true << 1 << true << 2 << QString();
    QTest::newRow("thirty seats") << true << 0 << false << 30 << QString();
    QTest::newRow("thirty-one seats") << true << 0 << false << 31 << "gatherexceedcount";
}

void tst_TeacherClassBoardTools::gatherChecksBeforeOpening()
{
    QFETCH(bool, channelUp);
    QFETCH(int, mainContent);
    QFETCH(bool, sharing);
    QFETCH(int, seats);
    QFETCH(QString, refusal);
    ToolsBoard *board = setUpBoard();
    auto *container = new ActorsPreviewFrame(board);
    for (int i = 0; i < seats; ++i)
        new PreviewFrame(container);
    board->attachActorsPreviewFrame(container, false);
    m_boardWindow.context->runTimeState->setMsgChannelConnect(channelUp);
    board->m_mainContent = mainContent;
    board->m_isScreenSharing = sharing;
    ReportRecorder reports;

    board->slot_openGatherMode();
    // Gather mode opens only after the request has returned.
    QCOMPARE(gatherOpenings(reports), 0);

    if (!refusal.isEmpty()) {
        QCOMPARE(shownToastTexts(), QStringList{UISettings::soleInstance()->getString(refusal)});
        return;
    }
    QTRY_COMPARE(gatherOpenings(reports), 1);
    QCOMPARE(shownToastTexts(), QStringList());
}

void tst_TeacherClassBoardTools::gatherDimsTheFloatingFrames()
{
    ToolsBoard *board = setUpBoard();
    FrameBase *refresh = board->m_refreshFrame;
    FrameBase *pageBar = board->m_slideControlBarContainer;
    QVERIFY(refresh);
    QVERIFY(pageBar);
    refresh->show();
    pageBar->hide();
    LogCapture log;

    board->tempHideContentOnGatherOpen();
    QVERIFY(log.contains("temphide:hide slideRefreshFrame"));
    QCOMPARE(shownOpacity(refresh), 0.01);
    // A hidden frame is left alone.
    QVERIFY(!log.contains("temphide:hide slideControlBarContainerFrame"));
    QCOMPARE(shownOpacity(pageBar), 1.0);

    // Both come back, shown or not.
    board->recoverDisplayContentOnGatherStop();
    QVERIFY(log.contains("temphide:recoverDisplay slideRefreshFrame"));
    QVERIFY(log.contains("temphide:recoverDisplay slideControlBarContainerFrame"));
    QCOMPARE(shownOpacity(refresh), 1.0);
    QCOMPARE(shownOpacity(pageBar), 1.0);
}

void tst_TeacherClassBoardTools::rewardAnimationByItsId_data()
{
    QTest::addColumn<QString>("animationId");
    QTest::addColumn<int>("player");
    QTest::addColumn<QString>("animation");
    QTest::newRow("1") << "1" << 1 << ":/gif/images/class_reward_2.pnga";
    QTest::newRow("2") << "2" << 2 << ":/gif/images/class_reward_3.pnga";
    QTest::newRow("empty") << "" << 0 << ":/gif/images/class_reward.pnga";
    QTest::newRow("3") << "3" << 0 << ":/gif/images/class_reward.pnga";
    QTest::newRow("other") << "gold" << 0 << ":/gif/images/class_reward.pnga";
}

void tst_TeacherClassBoardTools::rewardAnimationByItsId()
{
    QFETCH(QString, animationId);
    QFETCH(int, player);
    QFETCH(QString, animation);
    ToolsBoard *board = setUpBoard();

    board->playClassReward({QStringLiteral("s1")}, 2, animationId);

    for (int i = 0; i < 3; ++i)
        QCOMPARE(board->m_classRewardPlayers[i] != nullptr, i == player);
    QCOMPARE(board->m_classRewardPlayers[player]->animationPath(), animation);
    QCOMPARE(board->m_classRewardPlayers[player]->parentWidget(), m_boardWindow.window.get());
    // The same animation again plays on the same player.
    ClassRewardPlayer *first = board->m_classRewardPlayers[player];
    board->playClassReward({QStringLiteral("s2")}, 1, animationId);
    QCOMPARE(board->m_classRewardPlayers[player], first);
}

void tst_TeacherClassBoardTools::rewardDuringScreenShare_data()
{
    QTest::addColumn<bool>("newShare");
    QTest::addColumn<bool>("played");
    // The new share path plays it on the share's strip (no share manager
    // here: nothing plays); the old path plays it over the window.
    QTest::newRow("new share path") << true << false;
    QTest::newRow("old share path") << false << true;
}

void tst_TeacherClassBoardTools::rewardDuringScreenShare()
{
    QFETCH(bool, newShare);
    QFETCH(bool, played);
    ToolsBoard *board = setUpBoard();
    board->m_isScreenSharing = true;
    m_boardWindow.context->newScreenshareFlag = newShare;

    board->playClassReward({QStringLiteral("s1")}, 1, QStringLiteral("1"));

    QCOMPARE(board->m_classRewardPlayers[1] != nullptr, played);
}

void tst_TeacherClassBoardTools::refusedRewardIsExplained_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("toastKey");
    QTest::addColumn<QString>("dialogKey");
    QTest::newRow("too frequent") << 1 << "classreward_too_frequency" << QString();
    QTest::newRow("limit reached") << 2 << QString() << "classreward_max_reward";
    QTest::newRow("not supported") << 3 << QString() << "classreward_not_supported";
    QTest::newRow("network") << 4 << QString() << "classreward_neterror";
    QTest::newRow("unknown") << 6 << QString() << QString();
}

void tst_TeacherClassBoardTools::refusedRewardIsExplained()
{
    QFETCH(int, code);
    QFETCH(QString, toastKey);
    QFETCH(QString, dialogKey);
    ToolsBoard *board = setUpBoard();
    DialogAnswerer answerer;
    LogCapture log;
    QSignalSpy popups(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);

    board->onSendClassRewardFailed(ClassReward::ClassRewardErrorCode(code));

    const UISettings *texts = UISettings::soleInstance();
    QCOMPARE(shownToastTexts(),
             toastKey.isEmpty() ? QStringList() : QStringList{texts->getString(toastKey)});
    QCOMPARE(answerer.texts(),
             dialogKey.isEmpty() ? QStringList() : QStringList{texts->getString(dialogKey)});
    // The dialog is announced before it shows and after it closed.
    QCOMPARE(popups.count(), dialogKey.isEmpty() ? 0 : 2);
    // Only the refusals beyond "too frequent" are logged.
    QCOMPARE(log.count(QStringLiteral("onSendClassRewardFailed: code="), QtCriticalMsg),
             code == 1 ? 0 : 1);
}

void tst_TeacherClassBoardTools::boardGoneUnderItsDialog_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("refused reward") << "reward";
    QTest::newRow("start confirmation") << "start";
    QTest::newRow("retry of the blackboard save") << "blackboard";
}

void tst_TeacherClassBoardTools::boardGoneUnderItsDialog()
{
    QFETCH(QString, dialog);
    ToolsBoard *board = setUpBoard();
    // The class ends while the dialog waits: the board, and the dialog with
    // it, go.
    DialogAnswerer answerer([this](QDialog *) { delete m_board.data(); });
    if (dialog == "reward")
        board->onSendClassRewardFailed(ClassReward::ClassRewardErrorCode(2));
    else if (dialog == "start")
        QVERIFY(!board->popStartClassTipBox(true));
    else
        board->showSaveBlackBoardWritingRetryDlg();
    QCOMPARE(answerer.count(), 1);
    QVERIFY(m_board.isNull());
}

void tst_TeacherClassBoardTools::listRewardGoesThroughTheClassReward()
{
    // A large class takes no rewards: the reward object refuses, and the
    // board explains the refusal.
    m_boardWindow.context->appMode = AppModeLargeClass;
    m_boardWindow.context->classReward = QSharedPointer<ClassReward>::create(AppModeLargeClass);
    ToolsBoard *board = setUpBoard();
    board->setCurrentClass(m_boardWindow.context->currentClass);
    DialogAnswerer answerer;
    LogCapture log;
    ReportRecorder reports;

    board->playClassRewardList({}, 3);
    QVERIFY(board->m_lastRewardUserIds.isEmpty());
    QCOMPARE(answerer.count(), 0);

    board->playClassRewardList({QStringLiteral("s1"), QStringLiteral("s2")}, 3);
    QCOMPARE(board->m_lastRewardUserIds, (QList<QString>{"s1", "s2"}));
    QCOMPARE(board->m_lastRewardCount, 3);
    QVERIFY(log.contains("--[ERROR] onClickClassRewardButton:"));
    QCOMPARE(answerer.texts(),
             QStringList{UISettings::soleInstance()->getString("classreward_not_supported")});
    // A refused reward is not reported as given.
    for (const QVariantList &call : reports.arguments("ReportUserOptWithParas"))
        QVERIFY(call.value(2).toString() != QLatin1String("student_reward_num"));
}

void tst_TeacherClassBoardTools::lastListRewardIsReported()
{
    ToolsBoard *board = setUpBoard();
    ReportRecorder reports;
    board->reportStudentRewardNum(); // no reward yet: nothing to report
    QVERIFY(reports.arguments("ReportUserOptWithParas").isEmpty());

    board->m_lastRewardUserIds = {QStringLiteral("s1"), QStringLiteral("s2")};
    board->m_lastRewardCount = 3;
    board->reportStudentRewardNum();

    const QList<QVariantList> calls = reports.arguments("ReportUserOptWithParas");
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().mid(0, 3), (QVariantList{"common", "60", "student_reward_num"}));
    const auto params = calls.first().value(3).value<QMap<QString, QString>>();
    QCOMPARE(params.value("guestids"), QStringLiteral("s1,s2"));
    QCOMPARE(params.value("rewardnum"), QStringLiteral("3"));
    QCOMPARE(params.size(), 2);
}

QTEST_MAIN(tst_TeacherClassBoardTools)
#include "tst_teacherclassboardtools.moc"
