#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/exploreframe.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/replayer/replayer.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

namespace {

// The teacher board with the members the tests read.
class ProbeBoard : public TeacherBoardProbe<>
{
public:
    using TeacherBoardProbe::TeacherBoardProbe;

    int startClassCalls = 0;
    void startClass() override { ++startClassCalls; }
};

// Counts the receivers of a hub signal: the board's connections are the
// difference a set-up makes.
class HubProbe : public NotificationCenter
{
public:
    static int receiversOf(const char *signal)
    {
        // The protected member is reached through a pointer to it named in
        // this class, and called on the hub as what it is: the hub is no
        // HubProbe, and casting it to one is undefined.
        const auto receivers = &HubProbe::receivers;
        return (NotificationCenter::instance()->*receivers)(signal);
    }
};

const QSize kBoardSize(1366, 768);

} // namespace

class tst_TeacherClassBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void constructionBuildsNoWidget();
    void setupBuildsTheTeacherFrames();
    void groupControlsFollowTheClassType_data();
    void groupControlsFollowTheClassType();
    void tabBarOnlyForTeachers_data();
    void tabBarOnlyForTeachers();
    void setupTwiceChangesNothing();
    void headerBarTogglesTheClass();
    void toolsFloatOverTheRightParent_data();
    void toolsFloatOverTheRightParent();
    void enteringAgainKeepsOneGatherConnection();
    void unreadBadge_data();
    void unreadBadge();
    void slideFrameSizeFromTheDimension();
    void buttonsSitInTheirCorners();
    void pageControlBarCentredOverTheBoard_data();
    void pageControlBarCentredOverTheBoard();
    void refreshFrameOnTheSlideCorner();
    void coursewareFramesFollowTheSlide();
    void restoredWindowRemapsVisibleFrames_data();
    void restoredWindowRemapsVisibleFrames();
    void largeClassReplayArea_data();
    void largeClassReplayArea();
    void largeClassReplayDocksTheSidePanel();
    void loadedReplayIsAnnounced();
    void otherReplaysTakeTheBaseLayout_data();
    void otherReplaysTakeTheBaseLayout();
    void restoredWindowShowsTheDrawingLayer_data();
    void restoredWindowShowsTheDrawingLayer();
    void resetClearsTheClassState();
    void boardGoesWithItsFrames();

private:
    void setUser(const QString &type);
    void setClassType(int appMode,
                      const QString &smallClassMode = QString(),
                      const QString &contextMode = QString());
    void setClass(int status, int recordMode);
    ProbeBoard *newBoard();
    ProbeBoard *setUpBoard();

    BoardWindow m_boardWindow;
    QPointer<ProbeBoard> m_board;
};

void tst_TeacherClassBoard::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_TeacherClassBoard::init()
{
    m_boardWindow.open(kBoardSize);
    setUser(QStringLiteral("teacher"));
    setClassType(AppMode1vsN);
}

void tst_TeacherClassBoard::cleanup()
{
    m_boardWindow.close(m_board);
}

void tst_TeacherClassBoard::setUser(const QString &type)
{
    m_boardWindow.context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

void tst_TeacherClassBoard::setClassType(int appMode,
                                         const QString &smallClassMode,
                                         const QString &contextMode)
{
    m_boardWindow.context->appMode = appMode;
    m_boardWindow.context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_boardWindow.context->smallClassMode = contextMode;
}

// A class entry sets the app mode by its scenario: set the class type after.
void tst_TeacherClassBoard::setClass(int status, int recordMode)
{
    delete m_boardWindow.context->currentClass;
    m_boardWindow.context->currentClass
            = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_boardWindow.context->currentClass->setParent(m_boardWindow.context.get());
    m_boardWindow.context->currentClass->status = status;
    m_boardWindow.context->currentClass->recordMode = recordMode;
}

ProbeBoard *tst_TeacherClassBoard::newBoard()
{
    m_board = new ProbeBoard(m_boardWindow.window.get());
    m_board->setFixedSize(kBoardSize);
    return m_board;
}

ProbeBoard *tst_TeacherClassBoard::setUpBoard()
{
    newBoard()->setup();
    return m_board;
}

void tst_TeacherClassBoard::constructionBuildsNoWidget()
{
    ProbeBoard *board = newBoard();
    QVERIFY(board->findChildren<QWidget *>().isEmpty());
    QVERIFY(!board->getRefreshFrame());
    QVERIFY(board->m_authorizedStreams.isEmpty());
}

void tst_TeacherClassBoard::setupBuildsTheTeacherFrames()
{
    m_boardWindow.context->localData.insert(QStringLiteral("recordServerUrl"),
                                            QStringLiteral("http://127.0.0.1:1/rec"));
    ProbeBoard *board = setUpBoard();
    QWidget *layer = m_boardWindow.window->transparentLayer();

    FrameBase *bar = board->m_slideControlBarContainer;
    QVERIFY(bar);
    QCOMPARE(bar->objectName(), QStringLiteral("slideControlBarContainerFrame"));
    QCOMPARE(bar->parentWidget(), layer);
    QCOMPARE(bar->size(), QSize(291, 32));
    QVERIFY(bar->isTrackVisible());
    QVERIFY(bar->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(bar->isHidden());

    QCOMPARE(board->getRefreshFrame(), board->m_refreshFrame);
    QCOMPARE(board->m_refreshFrame->objectName(), QStringLiteral("slideRefreshFrame"));
    QCOMPARE(board->m_refreshFrame->parentWidget(), layer);
    QVERIFY(board->m_refreshFrame->isHidden());

    QCOMPARE(board->m_coursewarePreviewFrame->parentWidget(), layer);
    QCOMPARE(board->m_coursewareNotesFrame->parentWidget(), layer);
    QVERIFY(board->m_coursewarePreviewFrame->isHidden());
    QVERIFY(board->m_coursewareNotesFrame->isHidden());

    QCOMPARE(board->m_scrollBarFrame->parentWidget(), board);
    QVERIFY(board->m_scrollBarFrame->isHidden());

    QVERIFY(board->m_showOnlyOneStudentTip);
    QCOMPARE(board->m_recordServerUrl, QStringLiteral("http://127.0.0.1:1/rec"));
}

void tst_TeacherClassBoard::groupControlsFollowTheClassType_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("contextMode");
    QTest::addColumn<bool>("groupControls");

    QTest::newRow("one-to-one") << int(AppMode1vs1) << QString() << QString() << false;
    QTest::newRow("one-to-many") << int(AppMode1vsN) << QString() << QString() << true;
    QTest::newRow("large class") << int(AppModeLargeClass) << QString() << QString() << false;
    QTest::newRow("small class") << int(AppModeSmallClass) << QString() << QString() << true;
    QTest::newRow("small class, other mode")
            << int(AppModeSmallClass) << QStringLiteral("normal") << QString() << true;
    QTest::newRow("partial") << int(AppModeSmallClass) << QStringLiteral("partial") << QString()
                             << false;
    QTest::newRow("super") << int(AppModeSmallClass) << QStringLiteral("super") << QString()
                           << false;
    QTest::newRow("case counts") << int(AppModeSmallClass) << QStringLiteral("Partial") << QString()
                                 << true;
    QTest::newRow("large group") << int(AppModeSmallClass) << QString()
                                 << QStringLiteral("largeGroupClass") << false;
}

void tst_TeacherClassBoard::groupControlsFollowTheClassType()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, contextMode);
    QFETCH(bool, groupControls);
    setClassType(appMode, smallClassMode, contextMode);
    const int unreadBefore = HubProbe::receiversOf(SIGNAL(signal_unreadMsgChanged(int)));
    const int gatherBefore = HubProbe::receiversOf(SIGNAL(signal_massClicked()));

    ProbeBoard *board = setUpBoard();

    QCOMPARE(board->m_teacherChatButton != nullptr, groupControls);
    QCOMPARE(board->m_allStepDownButton != nullptr, groupControls);
    QCOMPARE(board->findChild<QPushButton *>(QStringLiteral("teacherChatButton")) != nullptr,
             groupControls);
    QCOMPARE(board->findChild<QPushButton *>(QStringLiteral("allStepDownButton")) != nullptr,
             groupControls);
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_unreadMsgChanged(int))) - unreadBefore,
             int(groupControls));
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_massClicked())) - gatherBefore,
             int(groupControls));
    if (!groupControls)
        return;
    QVERIFY(board->m_teacherChatButton->isHidden());
    QCOMPARE(board->m_teacherChatButton->size(), QSize(50, 50));
    QCOMPARE(board->m_allStepDownButton->size(), QSize(100, 32));
    // Its text names it: the language tables hold one.
    QVERIFY(!board->m_allStepDownButton->text().isEmpty());
    QCOMPARE(board->m_allStepDownButton->text(),
             UISettings::soleInstance()->getString(QStringLiteral("allStepDown")));
    QVERIFY(board->m_allStepDownButton->isHidden());

    QSignalSpy chat(NotificationCenter::instance(), &NotificationCenter::signal_ChatBtnClicked);
    board->m_teacherChatButton->click();
    QCOMPARE(chat.count(), 1);
}

void tst_TeacherClassBoard::tabBarOnlyForTeachers_data()
{
    QTest::addColumn<QString>("userType");
    QTest::addColumn<bool>("tabBar");
    QTest::newRow("teacher") << QStringLiteral("teacher") << true;
    QTest::newRow("assistant") << QStringLiteral("assistant") << false;
}

void tst_TeacherClassBoard::tabBarOnlyForTeachers()
{
    QFETCH(QString, userType);
    QFETCH(bool, tabBar);
    setUser(userType);
    ProbeBoard *board = setUpBoard();
    QCOMPARE(board->m_tabBar != nullptr, tabBar);
    if (!tabBar)
        return;
    QVERIFY(board->m_tabBar->isHidden());
    // Just before the slide frame.
    QHBoxLayout *row = board->m_contentHLayout;
    QCOMPARE(row->itemAt(1)->widget(), board->m_tabBar);
    QCOMPARE(row->itemAt(2)->widget(), board->m_slideFrame);

    QSignalSpy newBoard(NotificationCenter::instance(), &NotificationCenter::signal_addWhiteBoard);
    Q_EMIT board->m_tabBar->signal_newWhiteBoard();
    QCOMPARE(newBoard.count(), 1);
}

void tst_TeacherClassBoard::setupTwiceChangesNothing()
{
    ProbeBoard *board = setUpBoard();
    const int widgets = board->findChildren<QWidget *>().size();
    const int layerWidgets
            = m_boardWindow.window->transparentLayer()->findChildren<QWidget *>().size();
    const int docs
            = HubProbe::receiversOf(SIGNAL(signal_openOnlineDoc(QString, QString, QStringList)));
    const int gather = HubProbe::receiversOf(SIGNAL(signal_massClicked()));
    const int unread = HubProbe::receiversOf(SIGNAL(signal_unreadMsgChanged(int)));

    board->setup();

    QCOMPARE(board->findChildren<QWidget *>().size(), widgets);
    QCOMPARE(m_boardWindow.window->transparentLayer()->findChildren<QWidget *>().size(),
             layerWidgets);
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_openOnlineDoc(QString, QString, QStringList))),
             docs);
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_massClicked())), gather);
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_unreadMsgChanged(int))), unread);
}

void tst_TeacherClassBoard::headerBarTogglesTheClass()
{
    ProbeBoard *board = setUpBoard();
    auto *headerBar = new ClassBoardHeaderBar(m_boardWindow.window.get());
    board->attachClassBoardHeaderBar(headerBar);
    Q_EMIT headerBar->signal_toggleClass();
    QCOMPARE(board->startClassCalls, 1);
}

void tst_TeacherClassBoard::toolsFloatOverTheRightParent_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("onBoard");
    QTest::newRow("large class") << int(AppModeLargeClass) << true;
    QTest::newRow("one-to-many") << int(AppMode1vsN) << false;
    QTest::newRow("small class") << int(AppModeSmallClass) << false;
}

void tst_TeacherClassBoard::toolsFloatOverTheRightParent()
{
    QFETCH(int, appMode);
    QFETCH(bool, onBoard);
    setClassType(appMode);
    ProbeBoard *board = setUpBoard();
    QWidget *expected
            = onBoard ? static_cast<QWidget *>(board) : m_boardWindow.window->transparentLayer();
    QCOMPARE(board->getToolParentWidget(), expected);
}

void tst_TeacherClassBoard::enteringAgainKeepsOneGatherConnection()
{
    const int before = HubProbe::receiversOf(SIGNAL(signal_massClicked()));
    ProbeBoard *board = setUpBoard();
    board->reset();
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_massClicked())), before);

    board->setupWithoutCreate();
    board->setupWithoutCreate();
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_massClicked())), before + 1);
}

void tst_TeacherClassBoard::unreadBadge_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << false << QString();
    QTest::newRow("negative") << -1 << false << QString();
    QTest::newRow("one digit") << 5 << true << QStringLiteral("5");
    QTest::newRow("largest shown") << 99 << true << QStringLiteral("99");
    QTest::newRow("first capped") << 100 << true << QStringLiteral("99+");
    QTest::newRow("far above") << 250 << true << QStringLiteral("99+");
}

void tst_TeacherClassBoard::unreadBadge()
{
    QFETCH(int, count);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    ProbeBoard *board = setUpBoard();
    m_boardWindow.window->show();
    board->m_teacherChatButton->show();
    QLabel *badge = board->m_unreadChatMsgLabel;
    // An earlier count, so that hiding is seen to clear it.
    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(7);
    QVERIFY(badge->isVisible());

    Q_EMIT NotificationCenter::instance()->signal_unreadMsgChanged(count);
    QCOMPARE(badge->isVisible(), shown);
    QCOMPARE(badge->text(), text);
}

void tst_TeacherClassBoard::slideFrameSizeFromTheDimension()
{
    ProbeBoard *board = setUpBoard();
    QCOMPARE(board->m_slideFrame->size(), QSize(640, 480));
    QCOMPARE(board->m_coreSlideFrameHeight, 480);
    delete board;

    QTemporaryFile dimensions;
    QVERIFY(dimensions.open());
    dimensions.write(R"({"coreSlideFrameWidth": 641})");
    dimensions.close();
    QVERIFY(UISettings::soleInstance()->loadDimensionSettings(dimensions.fileName()));
    board = setUpBoard();
    // 480.75 rounds to 481.
    QCOMPARE(board->m_coreSlideFrameWidth, 641);
    QCOMPARE(board->m_slideFrame->size(), QSize(641, 481));

    QVERIFY(dimensions.open());
    dimensions.resize(0);
    dimensions.write(R"({"coreSlideFrameWidth": 640})");
    dimensions.close();
    QVERIFY(UISettings::soleInstance()->loadDimensionSettings(dimensions.fileName()));
}

void tst_TeacherClassBoard::buttonsSitInTheirCorners()
{
    ProbeBoard *board = newBoard();
    board->setup();
    auto *seats = new ActorsPreviewFrame(board);
    seats->setFixedHeight(120);
    board->attachActorsPreviewFrame(seats, true);
    m_boardWindow.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_boardWindow.window.get()));
    QTRY_COMPARE(board->size(), kBoardSize);
    QTRY_COMPARE(seats->height(), 120);

    QCOMPARE(board->m_teacherChatButton->pos(), QPoint(1366 - 50 - 10, 768 - 50 - 10));
    QCOMPARE(board->m_allStepDownButton->pos(), QPoint(1366 - 100 - 25, 120 + 5));
}

void tst_TeacherClassBoard::pageControlBarCentredOverTheBoard_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("width");
    // The side panel takes 321 pixels outside the group classes.
    QTest::newRow("one-to-one") << int(AppMode1vs1) << 1366 - 321;
    QTest::newRow("one-to-many") << int(AppMode1vsN) << 1366;
    QTest::newRow("large class") << int(AppModeLargeClass) << 1366 - 321;
    QTest::newRow("small class") << int(AppModeSmallClass) << 1366;
}

void tst_TeacherClassBoard::pageControlBarCentredOverTheBoard()
{
    QFETCH(int, appMode);
    QFETCH(int, width);
    setClassType(appMode);
    ProbeBoard *board = setUpBoard();
    m_boardWindow.window->show();
    QTRY_COMPARE(board->size(), kBoardSize);
    board->ajustClassBoradContentSizeAndPos();

    const QPoint expected = board->mapToGlobal(QPoint((width - 291) / 2, 768 - 32 - 10));
    QCOMPARE(board->m_slideControlBarContainer->pos(), expected);
}

void tst_TeacherClassBoard::refreshFrameOnTheSlideCorner()
{
    ProbeBoard *board = setUpBoard();
    board->flipContentToSlide();
    m_boardWindow.window->show();
    QTRY_VERIFY(board->m_slideFrame->isVisible());

    board->resizeWhiteboard();
    QCOMPARE(board->m_refreshFrame->geometry(),
             QRect(board->m_slideFrame->mapToGlobal(QPoint(0, 0)), QSize(30, 30)));
}

void tst_TeacherClassBoard::coursewareFramesFollowTheSlide()
{
    ProbeBoard *board = setUpBoard();
    board->flipContentToSlide();
    m_boardWindow.window->show();
    QTRY_VERIFY(board->m_slideFrame->isVisible());

    board->ajustClassBoradContentSizeAndPos();

    // The layout policy gives the slide the content area's 4:3 part.
    const QRect slide(board->m_slideFrame->mapToGlobal(QPoint(0, 0)), board->m_slideFrame->size());
    QCOMPARE(slide.size(), QSize(1024, 768));
    QCOMPARE(board->m_coursewarePreviewFrame->geometry(), slide);
    // Inset 242 pixels on each side, its bottom edge 49 pixels above the
    // slide's; the notes are 150 pixels high.
    QCOMPARE(board->m_coursewareNotesFrame->geometry(),
             QRect(slide.x() + 242, slide.bottom() - 49 - 150 + 1, 1024 - 484, 150));
}

void tst_TeacherClassBoard::restoredWindowRemapsVisibleFrames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("remapped");
    QTest::newRow("restored") << int(Qt::WindowNoState) << true;
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << true;
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << false;
}

void tst_TeacherClassBoard::restoredWindowRemapsVisibleFrames()
{
    QFETCH(int, state);
    QFETCH(bool, remapped);
    ProbeBoard *board = setUpBoard();
    m_boardWindow.window->show();
    FrameBase *bar = board->m_slideControlBarContainer;
    bar->show();
    QTRY_VERIFY(bar->isVisible());
    const QList<QWidget *> frames{
            bar, board->m_coursewarePreviewFrame, board->m_coursewareNotesFrame};
    for (QWidget *frame : frames)
        frame->setAttribute(Qt::WA_Mapped, false);

    board->windowStateChanged(Qt::WindowStates(state));

    QCOMPARE(bar->testAttribute(Qt::WA_Mapped), remapped);
    // Hidden frames are left alone.
    QVERIFY(!board->m_coursewarePreviewFrame->testAttribute(Qt::WA_Mapped));
    QVERIFY(!board->m_coursewareNotesFrame->testAttribute(Qt::WA_Mapped));
}

void tst_TeacherClassBoard::largeClassReplayArea_data()
{
    QTest::addColumn<QSize>("board");
    QTest::addColumn<QRect>("area");
    // Height 765 = 85 x 9, width 85 x 16.
    QTest::newRow("1366 x 768") << QSize(1366, 768) << QRect(3, 1, 1360, 765);
    QTest::newRow("exact 16:9") << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("narrow") << QSize(800, 600) << QRect(0, 75, 800, 450);
    QTest::newRow("too small") << QSize(10, 8) << QRect();
}

void tst_TeacherClassBoard::largeClassReplayArea()
{
    QFETCH(QSize, board);
    QFETCH(QRect, area);
    QCOMPARE(ProbeBoard::largeClassReplayRect(board), area);
}

void tst_TeacherClassBoard::largeClassReplayDocksTheSidePanel()
{
    setClass(3, 4);
    setClassType(AppModeLargeClass);
    ProbeBoard *board = setUpBoard();
    auto *sidePanel = new ExploreFrame;
    board->attacheExploreFrame(sidePanel, nullptr);
    board->m_replayer = new ReplayerSpace::Replayer(board);
    const int padding = ToastTipManager::instance()->paddingLeft();

    board->resizeReplayFrame();
    board->resizeReplayFrame();

    QCOMPARE(board->m_replayer->geometry(), QRect(3, 1, 1360, 765));
    // Three quarters of the player's width for the video, the rest for the
    // panel.
    QCOMPARE(sidePanel->parentWidget(), board->m_replayer->maskFrame());
    QCOMPARE(sidePanel->geometry(), QRect(1020, 0, 340, 765));
    QVERIFY(!sidePanel->isHidden());
    const QList<QLabel *> names = board->m_replayer->findChildren<QLabel *>(
            QStringLiteral("largeClassTeacherNameLabel"));
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first()->geometry(), QRect(1030, 225, 320, 20));
    QCOMPARE(names.first()->text(), QStringLiteral("Me"));
    QVERIFY(board->m_slideFrame->isHidden());
    QVERIFY(board->m_coreVideoFrame->isHidden());
    QVERIFY(board->m_whiteBoardPanel->isHidden());
    // Moved once, whatever the number of layouts; leaving moves them back.
    QCOMPARE(ToastTipManager::instance()->paddingLeft(), padding - 170);
    board->reset();
    QCOMPARE(ToastTipManager::instance()->paddingLeft(), padding);
}

void tst_TeacherClassBoard::loadedReplayIsAnnounced()
{
    setClass(3, 4);
    setClassType(AppModeLargeClass);
    ProbeBoard *board = setUpBoard();
    QSignalSpy ready(NotificationCenter::instance(), &NotificationCenter::signal_classReplayReady);
    // Nothing answers there: the load is the replayer's own signal.
    board->doReplay({QStringLiteral("http://127.0.0.1:9/c1.mp4")});
    QVERIFY(board->m_replayer);
    QCOMPARE(ready.count(), 0);

    Q_EMIT board->m_replayer->signal_loaded(QStringLiteral("c1"));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).value<const ClassEntry *>(), m_boardWindow.context->currentClass);
}

void tst_TeacherClassBoard::otherReplaysTakeTheBaseLayout_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("recordMode");
    QTest::newRow("large class, other record mode") << int(AppModeLargeClass) << 1;
    QTest::newRow("small class, record mode 4") << int(AppModeSmallClass) << 4;
}

void tst_TeacherClassBoard::otherReplaysTakeTheBaseLayout()
{
    QFETCH(int, appMode);
    QFETCH(int, recordMode);
    setClass(3, recordMode);
    setClassType(appMode);
    ProbeBoard *board = setUpBoard();
    board->m_replayer = new ReplayerSpace::Replayer(board);
    board->m_replayer->setGeometry(10, 20, 300, 200);

    board->resizeReplayFrame();

    // The base layout: the whole content area, which is the board itself.
    QCOMPARE(board->m_replayer->geometry(), board->rect());
    QVERIFY(board->m_coreVideoFrame->isHidden());
    QVERIFY(!board->m_replayer->findChild<QLabel *>(QStringLiteral("largeClassTeacherNameLabel")));
}

void tst_TeacherClassBoard::restoredWindowShowsTheDrawingLayer_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("coreVideo");
    QTest::addColumn<bool>("shown");

    QTest::newRow("waiting") << int(AppMode1vsN) << 1 << false << false << true;
    QTest::newRow("ongoing") << int(AppMode1vsN) << 2 << false << false << true;
    QTest::newRow("finished") << int(AppMode1vsN) << 3 << false << false << false;
    QTest::newRow("expired") << int(AppMode1vsN) << 4 << false << false << false;
    QTest::newRow("sharing") << int(AppMode1vsN) << 2 << true << false << false;
    QTest::newRow("sharing in a large class")
            << int(AppModeLargeClass) << 2 << true << false << true;
    QTest::newRow("video in the core area") << int(AppMode1vsN) << 2 << false << true << false;
    QTest::newRow("large class, a stream that is not the camera")
            << int(AppModeLargeClass) << 2 << false << true << true;
}

void tst_TeacherClassBoard::restoredWindowShowsTheDrawingLayer()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(bool, sharing);
    QFETCH(bool, coreVideo);
    QFETCH(bool, shown);
    setClass(status, 0);
    setClassType(appMode);
    ProbeBoard *board = setUpBoard();
    QObject stream;
    VideoHolder holder(nullptr, VideoSourcePlayer, &stream, nullptr, StreamType_Video);
    if (coreVideo)
        board->m_coreVideoHolder = &holder;
    board->m_isScreenSharing = sharing;
    board->m_scribbleFrame->setVisible(!shown);

    board->restoreChildWindow();

    QCOMPARE(!board->m_scribbleFrame->isHidden(), shown);
    board->m_coreVideoHolder = nullptr;
}

void tst_TeacherClassBoard::resetClearsTheClassState()
{
    const int gatherBefore = HubProbe::receiversOf(SIGNAL(signal_massClicked()));
    ProbeBoard *board = setUpBoard();
    m_boardWindow.window->show();
    board->m_slideControlBarContainer->show();
    board->m_refreshFrame->show();
    board->m_scrollBarFrame->show();
    board->m_tabBar->show();
    board->m_allStepDownButton->show();
    board->m_authorizedStreams.insert(QStringLiteral("s1"), StreamType_Video);
    board->m_mixStreamIds << QStringLiteral("rtmp://127.0.0.1/s1");
    FloatPreviewInfo floated;
    floated.userId = QStringLiteral("s1");
    board->m_floatPreviewInfos << floated;
    QSignalSpy signIn(NotificationCenter::instance(),
                      &NotificationCenter::signal_CloseLargeClassSignInView);

    board->reset();

    QVERIFY(board->m_slideControlBarContainer->isHidden());
    QVERIFY(board->m_refreshFrame->isHidden());
    QVERIFY(board->m_scrollBarFrame->isHidden());
    QVERIFY(board->m_tabBar->isHidden());
    QVERIFY(board->m_allStepDownButton->isHidden());
    QVERIFY(board->m_authorizedStreams.isEmpty());
    QVERIFY(board->m_mixStreamIds.isEmpty());
    QVERIFY(board->m_floatPreviewInfos.isEmpty());
    QCOMPARE(signIn.count(), 1);
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_massClicked())), gatherBefore);
}

void tst_TeacherClassBoard::boardGoesWithItsFrames()
{
    ProbeBoard *board = setUpBoard();
    QPointer<QWidget> chat = board->m_teacherChatButton;
    QPointer<QWidget> bar = board->m_slideControlBarContainer;
    const int openDoc
            = HubProbe::receiversOf(SIGNAL(signal_openOnlineDoc(QString, QString, QStringList)));
    delete board;
    QVERIFY(chat.isNull());
    // The connections go with the board.
    QCOMPARE(HubProbe::receiversOf(SIGNAL(signal_openOnlineDoc(QString, QString, QStringList))),
             openDoc - 1);
    // The floating frames live on the main window's layer and go with it.
    QVERIFY(!bar.isNull());
    m_boardWindow.window->clear_transparent_layer();
    QTRY_VERIFY(bar.isNull());
}

QTEST_MAIN(tst_TeacherClassBoard)
#include "tst_teacherclassboard.moc"
