#include "adapter/docadapter/slideadapter.h"
#include "boardprobe.h"
#include "clientcontext.h"
#include "controller/handsuphandler.h"
#include "controller/upplatformlistmanager.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "uisupport.h"
#include "view/classboard/smallclassgroupwidget.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/animationbutton.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/exploreframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/replayer/replayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/watermask/watermarkframe.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// A student board whose protected members the tests read.
using TestStudentBoard = StudentBoardProbe<>;

// A document adapter that records what the board asks of it.
class RecordingAdapter : public SlideAdapter
{
public:
    void refresh() override { calls << QStringLiteral("refresh"); }
    bool toPage(int page, int step) override
    {
        calls << QStringLiteral("toPage %1 %2").arg(page).arg(step);
        return true;
    }
    bool scrollByRate(double rate, int page) override
    {
        calls << QStringLiteral("scrollByRate %1 %2").arg(rate).arg(page);
        return true;
    }
    void resize(QResizeEvent *event) override
    {
        calls << (event ? QStringLiteral("resize event") : QStringLiteral("resize null"));
    }

    QStringList calls;
};

const QString kLongGroupName = QStringLiteral("The Remarkably Long Named Group Of Stars");

} // namespace

class tst_StudentClassBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buildsThePartsOfTheClassType_data();
    void buildsThePartsOfTheClassType();
    void buttonsCarryTheirNamesAndActions();
    void setupRunsOnce();
    void largeClassArea_data();
    void largeClassArea();
    void largeClassLayout_data();
    void largeClassLayout();
    void largeClassLayoutKeepsTheToastShift();
    void watermarkCoversTheStage_data();
    void watermarkCoversTheStage();
    void replayFollowsTheRecordMode_data();
    void replayFollowsTheRecordMode();
    void buttonColumn_data();
    void buttonColumn();
    void groupWidgetShowsTheOwnGroup_data();
    void groupWidgetShowsTheOwnGroup();
    void boardFollowsTheGroups();
    void groupToastNamesTheGroup();
    void resetLowersARaisedHandWithoutRaisingItAgain();
    void resetReturnsTheBoardToIdle();
    void workingSpaceLaysOutOnlyOnAChange();
    void refreshReloadsTheCurrentDocument_data();
    void refreshReloadsTheCurrentDocument();
    void maximisedWindowShowsTheScribbleFrameToTheAuthorised_data();
    void maximisedWindowShowsTheScribbleFrameToTheAuthorised();

private:
    void setUser(const QString &type);
    void setClassType(int appMode, const QString &smallClassMode = QString());
    void makeBoard();
    void addOwnGroup(const QString &name, int total);

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ClientContext> m_context;
    TestStudentBoard *m_board = nullptr;
};

void tst_StudentClassBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    // The own user's state goes out through this session for the whole run.
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    m_session->open = true;
    m_session->sendAllowed = true;
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
}

void tst_StudentClassBoard::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_StudentClassBoard::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    setUser(QStringLiteral("student"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 1;
    setClassType(AppMode1vsN);
    m_session->sent.clear();
}

void tst_StudentClassBoard::cleanup()
{
    ToastTipManager::instance()->updatePaddingLeft(-ToastTipManager::instance()->paddingLeft());
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    ClientContext::clientContext = nullptr;
    m_context.reset();
    SmallClassGroupManager::instance()->reset();
    UserManager::soleInstance->reset();
}

void tst_StudentClassBoard::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

void tst_StudentClassBoard::setClassType(int appMode, const QString &smallClassMode)
{
    m_context->appMode = appMode;
    m_context->smallClassMode = smallClassMode;
}

void tst_StudentClassBoard::makeBoard()
{
    m_board = new TestStudentBoard(m_window.get());
    m_board->setup();
}

void tst_StudentClassBoard::addOwnGroup(const QString &name, int total)
{
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    groups->addUser(QStringLiteral("g1"), name, QString::number(total), QStringLiteral("me"));
    groups->distributeGroupIcon();
    Q_EMIT groups->signal_updateGroup();
}

void tst_StudentClassBoard::buildsThePartsOfTheClassType_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("handsUp");
    QTest::addColumn<bool>("chat");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("rank");
    QTest::addColumn<bool>("largeClassFrame");

    QTest::newRow("1-to-1") << 1 << ""
                            << "student" << false << false << false << false << false;
    QTest::newRow("IBL") << 1000 << ""
                         << "student" << false << false << false << false << false;
    QTest::newRow("1-to-N") << 2 << ""
                            << "student" << true << true << true << false << false;
    QTest::newRow("1-to-N assistant") << 2 << ""
                                      << "assistant" << false << true << false << false << false;
    QTest::newRow("large") << 3 << ""
                           << "student" << false << false << false << false << true;
    QTest::newRow("small") << 4 << ""
                           << "student" << true << true << true << true << false;
    QTest::newRow("small partial") << 4 << "partial"
                                   << "student" << true << true << true << true << false;
    QTest::newRow("large group") << 4 << "largeGroupClass"
                                 << "student" << false << true << true << true << false;
    QTest::newRow("small assistant") << 4 << ""
                                     << "assistant" << false << true << false << false << false;
}

void tst_StudentClassBoard::buildsThePartsOfTheClassType()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, role);
    QFETCH(bool, handsUp);
    QFETCH(bool, chat);
    QFETCH(bool, save);
    QFETCH(bool, rank);
    QFETCH(bool, largeClassFrame);
    setUser(role);
    setClassType(appMode, smallClassMode);
    makeBoard();

    QCOMPARE(m_board->m_handsUpButton != nullptr, handsUp);
    QCOMPARE(m_board->m_handsUpTipLabel != nullptr, handsUp);
    QCOMPARE(m_board->m_studentChatButton != nullptr, chat);
    QCOMPARE(m_board->m_studentSaveBlackboardButton != nullptr, save);
    QCOMPARE(m_board->m_studentRankButton != nullptr, rank);
    QCOMPARE(m_board->m_smallClassGroupWidget != nullptr, rank);
    QCOMPARE(m_board->m_largeClassFrame != nullptr, largeClassFrame);
    QVERIFY(m_board->m_refreshFrame);
    QVERIFY(m_board->m_refreshFrame->isHidden());
    QVERIFY(m_board->testAttribute(Qt::WA_ShowWithoutActivating));

    // Nothing shows before the class says so; without groups no rank either.
    for (QWidget *widget : {static_cast<QWidget *>(m_board->m_handsUpButton),
                            static_cast<QWidget *>(m_board->m_handsUpTipLabel),
                            static_cast<QWidget *>(m_board->m_studentChatButton),
                            static_cast<QWidget *>(m_board->m_studentSaveBlackboardButton),
                            static_cast<QWidget *>(m_board->m_studentRankButton),
                            static_cast<QWidget *>(m_board->m_smallClassGroupWidget)})
        QVERIFY(!widget || widget->isHidden());
}

void tst_StudentClassBoard::buttonsCarryTheirNamesAndActions()
{
    setClassType(AppModeSmallClass);
    makeBoard();

    QCOMPARE(m_board->m_handsUpButton->objectName(), QStringLiteral("HandsUpButton"));
    QCOMPARE(m_board->m_handsUpButton->size(), QSize(55, 55));
    QCOMPARE(m_board->m_handsUpTipLabel->size(), QSize(90, 32));
    QCOMPARE(m_board->m_handsUpTipLabel->text(),
             UISettings::soleInstance()->getString("handsUpTip"));
    QCOMPARE(m_board->m_studentRankButton->objectName(), QStringLiteral("student_rank_button"));
    QCOMPARE(m_board->m_studentRankButton->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_board->m_studentChatButton->objectName(), QStringLiteral("studentChatButton"));
    QCOMPARE(m_board->m_studentSaveBlackboardButton->objectName(),
             QStringLiteral("studentSaveBlackBoardButton"));
    for (QPushButton *button : {m_board->m_studentRankButton,
                                m_board->m_studentChatButton,
                                m_board->m_studentSaveBlackboardButton}) {
        QVERIFY(button->isFlat());
        QCOMPARE(button->size(), QSize(55, 55));
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    auto *unread = m_board->m_studentChatButton->findChild<QLabel *>(
            QStringLiteral("unreadChatMsgLabel"));
    QVERIFY(unread);
    QVERIFY(unread->isHidden());
    QCOMPARE(unread->height(), 16);

    auto *refresh
            = m_board->m_refreshFrame->findChild<QPushButton *>(QStringLiteral("refreshSlide"));
    QVERIFY(refresh);
    QCOMPARE(refresh->size(), QSize(20, 20));
    QCOMPARE(refresh->focusPolicy(), Qt::NoFocus);
    QVERIFY(refresh->styleSheet().contains(QStringLiteral(":/icon/lu_images/sliderefresh")));
    QVERIFY(m_board->m_refreshFrame->isTrackVisible());
    QCOMPARE(static_cast<QWidget *>(m_board->getToolFrame()), m_board->m_refreshFrame);
}

void tst_StudentClassBoard::setupRunsOnce()
{
    setClassType(AppModeSmallClass);
    makeBoard();
    const QSharedPointer<UpplatformListManager> onStage = m_board->m_upplatformListManager;
    QVERIFY(onStage);
    const int widgets = m_board->findChildren<QWidget *>().size();

    m_board->setup();
    QCOMPARE(m_board->findChildren<QWidget *>().size(), widgets);
    m_board->reset();
    m_board->setupWithoutCreate();
    QCOMPARE(m_board->m_upplatformListManager, onStage);
    QCOMPARE(m_board->findChildren<QWidget *>().size(), widgets);
}

void tst_StudentClassBoard::largeClassArea_data()
{
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QRect>("area");
    QTest::newRow("full HD") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("1000x700") << QSize(1000, 700) << QRect(4, 71, 992, 558);
    QTest::newRow("wide") << QSize(2000, 700) << QRect(384, 3, 1232, 693);
    QTest::newRow("narrow") << QSize(800, 600) << QRect(0, 75, 800, 450);
    QTest::newRow("empty") << QSize(0, 0) << QRect(0, 0, 0, 0);
}

void tst_StudentClassBoard::largeClassArea()
{
    QFETCH(QSize, board);
    QFETCH(QRect, area);
    QCOMPARE(StudentClassBoard::largeClassArea(board), area);
}

void tst_StudentClassBoard::largeClassLayout_data()
{
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QRect>("area");
    QTest::newRow("full HD") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("1000x700") << QSize(1000, 700) << QRect(4, 71, 992, 558);
}

void tst_StudentClassBoard::largeClassLayout()
{
    QFETCH(QSize, board);
    QFETCH(QRect, area);
    setClassType(AppModeLargeClass);
    makeBoard();
    auto *panel = new ExploreFrame(m_board);
    m_board->attacheExploreFrame(panel, nullptr);
    // The teacher's seat mask of the side panel, as the seat container puts it.
    auto *headerMask = new QFrame(panel);
    headerMask->setObjectName(QStringLiteral("teacherHeaderMaskFrame"));
    auto *headerIcon = new QToolButton(headerMask);
    headerIcon->setObjectName(QStringLiteral("teacherHeaderMaskFrameIcon"));
    headerIcon->setFixedSize(40, 40);
    m_window->show();
    m_board->resize(board);

    const int stage = int(0.75 * area.width());
    const int side = area.width() - stage;
    QTRY_COMPARE(m_board->m_coreVideoFrame->geometry(), area);
    FrameBase *frame = m_board->m_largeClassFrame;
    QVERIFY(frame->isWindow());
    QCOMPARE(frame->size(), area.size());
    QCOMPARE(m_board->mapFromGlobal(frame->pos()), area.topLeft());
    QCOMPARE(m_board->m_slideFrame->size(), QSize(2 * area.x() + stage, area.height()));
    // The right quarter of the class area is the side panel, inside the frame.
    QCOMPARE(panel->parentWidget(), frame);
    QCOMPARE(panel->geometry(), QRect(stage, 0, side, area.height()));
    QVERIFY(!panel->isHidden());
    QLabel *name = m_board->m_largeClassActorNameLabel;
    QVERIFY(name);
    QCOMPARE(name->parentWidget(), frame);
    QCOMPARE(name->geometry(), QRect(stage + 6, int(0.75 * side - 22), side - 20, 20));
    QCOMPARE(name->textFormat(), Qt::PlainText);
    // The mask covers the class area left of the side panel, so that its
    // notice is not cut by the panel; the teacher's seat mask keeps 4:3.
    QCOMPARE(m_board->m_contentMaskFrame->geometry(),
             QRect(area.topLeft(), QSize(stage, area.height())));
    QCOMPARE(headerMask->size(), QSize(side, int(0.75 * side)));
    QCOMPARE(headerIcon->pos(), QPoint((side - 40) / 2, (int(0.75 * side) - 40) / 2));
    QCOMPARE(ToastTipManager::instance()->paddingLeft(), -(side / 2));
}

void tst_StudentClassBoard::largeClassLayoutKeepsTheToastShift()
{
    setClassType(AppModeLargeClass);
    makeBoard();
    m_board->attacheExploreFrame(new ExploreFrame(m_board), nullptr);
    m_window->show();
    m_board->resize(1000, 700);
    QTRY_COMPARE(ToastTipManager::instance()->paddingLeft(), -124);

    // Laid out again and again, the stack stays where one layout puts it.
    m_board->ajustClassBoradContentSizeAndPos();
    m_board->ajustClassBoradContentSizeAndPos();
    QCOMPARE(ToastTipManager::instance()->paddingLeft(), -124);
    m_board->resize(1920, 1080);
    QTRY_COMPARE(ToastTipManager::instance()->paddingLeft(), -240);
}

void tst_StudentClassBoard::watermarkCoversTheStage_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("made");
    QTest::newRow("watermark on") << "1" << true;
    QTest::newRow("watermark off") << "0" << false;
}

void tst_StudentClassBoard::watermarkCoversTheStage()
{
    QFETCH(QString, status);
    QFETCH(bool, made);
    setClassType(AppModeLargeClass);
    m_context->setParameter(QStringLiteral("watermark_status"), status);
    m_context->setParameter(QStringLiteral("watermark_type"), QStringLiteral("1"));
    m_context->setParameter(QStringLiteral("watermark_text"), QStringLiteral("Ann 1234"));
    makeBoard();
    m_window->show();
    m_board->resize(1000, 700);

    QCOMPARE(m_board->m_largeClassWatermark != nullptr, made);
    if (made) {
        QCOMPARE(m_board->m_largeClassWatermark->parentWidget(), m_board->m_largeClassFrame);
        QTRY_COMPARE(m_board->m_largeClassWatermark->size(), QSize(744, 558));
    }
}

void tst_StudentClassBoard::replayFollowsTheRecordMode_data()
{
    QTest::addColumn<int>("recordMode");
    QTest::addColumn<QRect>("replay");
    QTest::addColumn<bool>("panelOverReplay");
    QTest::newRow("with side panel") << 4 << QRect(4, 71, 992, 558) << true;
    QTest::newRow("stage only") << 1 << QRect(4, 71, 744, 558) << false;
}

void tst_StudentClassBoard::replayFollowsTheRecordMode()
{
    QFETCH(int, recordMode);
    QFETCH(QRect, replay);
    QFETCH(bool, panelOverReplay);
    setClassType(AppModeLargeClass);
    m_context->currentClass->recordMode = recordMode;
    m_context->currentClass->teacherName = QStringLiteral("Ms <b>Li</b>");
    makeBoard();
    auto *panel = new ExploreFrame(m_board);
    m_board->attacheExploreFrame(panel, nullptr);
    m_window->show();
    m_board->resize(1000, 700);
    QTRY_COMPARE(m_board->m_coreVideoFrame->geometry(), QRect(4, 71, 992, 558));
    m_board->m_replayer = new ReplayerSpace::Replayer(m_board);

    m_board->resizeReplayFrame();

    QCOMPARE(m_board->m_replayer->geometry(), replay);
    QVERIFY(m_board->m_coreVideoFrame->isHidden());
    if (panelOverReplay) {
        QCOMPARE(panel->parentWidget(), m_board->m_replayer->maskFrame());
        QCOMPARE(panel->geometry(), QRect(744, 0, 248, 558));
        QCOMPARE(m_board->m_largeClassActorNameLabel->text(), QStringLiteral("Ms <b>Li</b>"));
    } else {
        QCOMPARE(panel->parentWidget(), m_board->m_largeClassFrame);
        QVERIFY(m_board->m_largeClassActorNameLabel->text().isEmpty());
    }
}

void tst_StudentClassBoard::buttonColumn_data()
{
    QTest::addColumn<bool>("chatShown");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<int>("saveY");
    QTest::addColumn<int>("rankY");
    // Offsets from the bottom edge.
    QTest::newRow("chat hidden") << false << true << 130 << 195;
    QTest::newRow("chat shown") << true << true << 195 << 260;
    QTest::newRow("chat shown, save hidden") << true << false << 195 << 195;
    QTest::newRow("both hidden") << false << false << 130 << 130;
}

void tst_StudentClassBoard::buttonColumn()
{
    QFETCH(bool, chatShown);
    QFETCH(bool, saveShown);
    QFETCH(int, saveY);
    QFETCH(int, rankY);
    setClassType(AppModeSmallClass);
    addOwnGroup(QStringLiteral("Stars"), 3);
    makeBoard();
    m_board->resize(1000, 700);
    m_board->m_studentChatButton->setVisible(chatShown);
    m_board->m_studentSaveBlackboardButton->setVisible(saveShown);
    m_board->adjustBtnsSizePos();

    const int w = 1000;
    const int h = 700;
    QCOMPARE(m_board->m_handsUpButton->pos(), QPoint(w - 65, h - 65));
    QCOMPARE(m_board->m_handsUpTipLabel->pos(), QPoint(w - 69 - 90, h - 65 + (55 - 32) / 2));
    QCOMPARE(m_board->m_studentChatButton->pos(), QPoint(w - 65, h - 130));
    QCOMPARE(m_board->m_studentSaveBlackboardButton->pos(), QPoint(w - 65, h - saveY));
    QCOMPARE(m_board->m_studentRankButton->pos(), QPoint(w - 65, h - rankY));
    QCOMPARE(m_board->m_smallClassGroupWidget->pos(), QPoint(w - 114 - 10, 170));
}

void tst_StudentClassBoard::groupWidgetShowsTheOwnGroup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << "Stars" << false;
    QTest::newRow("long") << kLongGroupName << true;
    QTest::newRow("markup") << "<b>Bold</b> <img src='x'>" << true;
}

void tst_StudentClassBoard::groupWidgetShowsTheOwnGroup()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    setClassType(AppModeSmallClass);
    SmallClassGroupWidget widget;
    widget.hide();
    auto *nameLabel = widget.findChild<QLabel *>(QStringLiteral("groupNameLabel"));
    auto *number = widget.findChild<QLabel *>(QStringLiteral("groupNumLabel"));
    QVERIFY(nameLabel->text().isEmpty());
    QCOMPARE(widget.size(), QSize(114, 70));

    addOwnGroup(name, 27);

    QVERIFY(!widget.isHidden());
    QCOMPARE(nameLabel->textFormat(), Qt::PlainText);
    QCOMPARE(nameLabel->text() != name, elided);
    if (elided)
        QVERIFY(nameLabel->text().endsWith(QChar(0x2026)));
    QVERIFY(nameLabel->fontMetrics().horizontalAdvance(nameLabel->text()) <= 80);
    // The tip shows the whole name as written, markup included.
    QTextDocument tipText;
    tipText.setHtml(nameLabel->toolTip());
    QCOMPARE(Qt::mightBeRichText(nameLabel->toolTip()) ? tipText.toPlainText()
                                                       : nameLabel->toolTip(),
             name);
    QCOMPARE(number->text(), QStringLiteral("27"));
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("groupIconLabel"))
                    ->styleSheet()
                    .contains(QStringLiteral("icon_lu_group_icon1")));
}

void tst_StudentClassBoard::boardFollowsTheGroups()
{
    setClassType(AppModeSmallClass);
    makeBoard();
    QVERIFY(m_board->m_studentRankButton->isHidden());
    QVERIFY(m_board->m_smallClassGroupWidget->isHidden());

    // Another student's group is not the own one.
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    groups->addUser(QStringLiteral("g2"), QStringLiteral("Moons"), QStringLiteral("1"), "s2");
    Q_EMIT groups->signal_updateGroup();
    QVERIFY(m_board->m_studentRankButton->isHidden());
    QVERIFY(m_board->m_smallClassGroupWidget->isHidden());

    addOwnGroup(QStringLiteral("Stars"), 5);
    QVERIFY(!m_board->m_studentRankButton->isHidden());
    QVERIFY(!m_board->m_smallClassGroupWidget->isHidden());

    groups->reset();
    Q_EMIT groups->signal_updateGroup();
    QVERIFY(m_board->m_studentRankButton->isHidden());
    QVERIFY(m_board->m_smallClassGroupWidget->isHidden());
}

void tst_StudentClassBoard::groupToastNamesTheGroup()
{
    setClassType(AppModeSmallClass);
    makeBoard();
    SmallClassGroupManager *groups = SmallClassGroupManager::instance();
    const QString text = UISettings::soleInstance()->getString("joinGroup").arg("Stars");
    QVERIFY(text.contains(QStringLiteral("Stars")));

    Q_EMIT groups->signal_showGroupToast();
    QVERIFY(ToastTipManager::instance()->shownToastIds().isEmpty());

    addOwnGroup(QStringLiteral("Stars"), 5);
    Q_EMIT groups->signal_showGroupToast();
    QVERIFY(ToastTipManager::instance()->isToastHasDisplay(text));
}

void tst_StudentClassBoard::resetLowersARaisedHandWithoutRaisingItAgain()
{
    makeBoard();
    m_board->m_handsUpHandler = std::make_unique<HandsUpHandler>(0);
    m_board->m_handsUpHandler->press();
    QVERIFY(UserManager::soleInstance->getSelfState()->isHandup());
    m_session->sent.clear();

    m_board->reset();

    QVERIFY(!m_board->m_handsUpHandler);
    QVERIFY(!UserManager::soleInstance->getSelfState()->isHandup());
    QVERIFY(!m_session->sent.isEmpty());
    QVERIFY(m_session->sent.first().states.contains(QStringLiteral(R"("result": 0)")));
    for (const LoopbackImSession::Sent &sent : qAsConst(m_session->sent))
        QVERIFY2(!sent.states.contains(QStringLiteral(R"("result": 1)")), qPrintable(sent.states));
}

void tst_StudentClassBoard::resetReturnsTheBoardToIdle()
{
    setClassType(AppModeSmallClass);
    addOwnGroup(QStringLiteral("Stars"), 5);
    makeBoard();
    m_board->m_handsUpButton->show();
    m_board->updateWorkingspace(1280, 720);
    m_board->m_currentPageIndex = 3;
    m_board->m_currentStepIndex = 1;
    m_board->m_currentScrollRate = 0.5;
    auto adapter = QSharedPointer<RecordingAdapter>::create();
    m_board->m_slideAdapters.insert(QStringLiteral("doc"), adapter);
    m_board->m_currentDocAdapter = adapter.data();

    m_board->reset();

    QCOMPARE(m_board->m_currentPageIndex, -1);
    QCOMPARE(m_board->m_currentStepIndex, -1);
    QCOMPARE(m_board->m_currentScrollRate, 0.0);
    QVERIFY(m_board->m_slideAdapters.isEmpty());
    QVERIFY(!m_board->m_currentDocAdapter);
    QCOMPARE(m_board->m_workingSpaceWidth, 0);
    QCOMPARE(m_board->m_workingSpaceHeight, 0);
    QVERIFY(m_board->m_handsUpButton->isHidden());
    QVERIFY(m_board->m_studentRankButton->isHidden());
    QVERIFY(m_board->m_refreshFrame->isHidden());
}

void tst_StudentClassBoard::workingSpaceLaysOutOnlyOnAChange()
{
    makeBoard();
    QSignalSpy layouts(m_board, &ClassBoard::signal_sizeChanged);

    // The teacher's working space arrives through the in-class session.
    Q_EMIT m_session->signal_workingSpace(1280, 720);
    QCOMPARE(layouts.count(), 1);
    QCOMPARE(m_board->m_workingSpaceWidth, 1280);
    Q_EMIT m_session->signal_workingSpace(1280, 720);
    QCOMPARE(layouts.count(), 1);
    Q_EMIT m_session->signal_workingSpace(1280, 800);
    QCOMPARE(layouts.count(), 2);
    QCOMPARE(m_board->m_workingSpaceHeight, 800);
}

void tst_StudentClassBoard::refreshReloadsTheCurrentDocument_data()
{
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("page shown") << true << 2
                                << QStringList{"refresh", "toPage 2 1", "scrollByRate 0.25 2"};
    QTest::newRow("no page yet") << true << -1 << QStringList{"refresh", "toPage -1 1"};
    QTest::newRow("document gone") << false << 2 << QStringList{};
}

void tst_StudentClassBoard::refreshReloadsTheCurrentDocument()
{
    QFETCH(bool, kept);
    QFETCH(int, page);
    QFETCH(QStringList, calls);
    makeBoard();
    auto adapter = QSharedPointer<RecordingAdapter>::create();
    if (kept)
        m_board->m_slideAdapters.insert(QStringLiteral("doc"), adapter);
    m_board->m_currentDocAdapter = adapter.data();
    m_board->m_currentPageIndex = page;
    m_board->m_currentStepIndex = 1;
    m_board->m_currentScrollRate = 0.25;

    auto *refresh
            = m_board->m_refreshFrame->findChild<QPushButton *>(QStringLiteral("refreshSlide"));
    refresh->click();
    QCOMPARE(adapter->calls, calls);

    adapter->calls.clear();
    m_board->adjustCurrentDocSizePos();
    QCOMPARE(adapter->calls, QStringList{"resize null"});
}

void tst_StudentClassBoard::maximisedWindowShowsTheScribbleFrameToTheAuthorised_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("slide");
    QTest::addColumn<bool>("shown");
    QTest::newRow("authorised") << "student" << true << 2 << true << true;
    QTest::newRow("not authorised") << "student" << false << 2 << true << false;
    QTest::newRow("video shown") << "student" << true << 2 << false << false;
    QTest::newRow("assistant") << "assistant" << true << 2 << true << false;
}

void tst_StudentClassBoard::maximisedWindowShowsTheScribbleFrameToTheAuthorised()
{
    QFETCH(QString, role);
    QFETCH(bool, authorised);
    QFETCH(int, status);
    QFETCH(bool, slide);
    QFETCH(bool, shown);
    setUser(role);
    m_context->currentClass->status = status;
    makeBoard();
    UserManager::soleInstance->getSelfState()->setAuthorize(authorised, true, false);
    m_board->m_mainContent = slide ? 2 : 1;
    m_window->show();

    m_board->windowStateChanged(Qt::WindowMaximized);
    QCOMPARE(m_board->m_scribbleFrame->isVisible(), shown);
}

QTEST_MAIN(tst_StudentClassBoard)
#include "tst_studentclassboard.moc"
