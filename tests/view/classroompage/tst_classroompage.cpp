#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "uisupport.h"
#include "view/chatviews/cefchatwebview.h"
#include "view/classboard/classboard.h"
#include "view/classboard/teacherclassboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/dialog/confirmdialog.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

QString classNameOf(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()) : QString();
}

} // namespace

class tst_ClassRoomPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void choosesThePartsForRoleAndClassType_data();
    void choosesThePartsForRoleAndClassType();
    void secondSetupOnlyRefreshes();
    void boardReadyEnablesThePage_data();
    void boardReadyEnablesThePage();
    void dockPutsTheToolBarLeftOfTheSidePanel_data();
    void dockPutsTheToolBarLeftOfTheSidePanel();
    void classLifeReachesTheSessionAndThePanel();
    void windowModeIsRemembered_data();
    void windowModeIsRemembered();
    void leaveFinishesAfterTheSessionLeft_data();
    void leaveFinishesAfterTheSessionLeft();
    void forcedLogoutTipsBeforeFinishing();
    void lightWeightLeaveTellsTheStartPage_data();
    void lightWeightLeaveTellsTheStartPage();
    void userRemovalLeavesOnlyForTheOwnUser();
    void theRoomFaceAnswersWithItsBoard_data();
    void theRoomFaceAnswersWithItsBoard();
    void theRoomFaceAnswersOnlyWhileTheRoomIsShown_data();
    void theRoomFaceAnswersOnlyWhileTheRoomIsShown();

private:
    void setUser(const QString &type);
    void
    setClassType(int appMode, const QString &smallClassMode = QString(), bool sameCity = false);
    ClassRoomPage *makePage();

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<DialogAnswerer> m_answerer;
    QPointer<ClassRoomPage> m_page;
};

void tst_ClassRoomPage::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    MainViewsCenter::initialize();
}

void tst_ClassRoomPage::cleanupTestCase()
{
    MainViewsCenter::uninitialize();
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_ClassRoomPage::init()
{
    m_answerer = std::make_unique<DialogAnswerer>();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1280, 720);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    setUser(QStringLiteral("teacher"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 1;
    setClassType(AppMode1vsN);
    m_session->leaveCount = 0;
    m_session->classStartedCalls.clear();
}

void tst_ClassRoomPage::cleanup()
{
    delete m_page.data();
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    m_answerer.reset();
}

void tst_ClassRoomPage::setUser(const QString &type)
{
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(type));
}

void tst_ClassRoomPage::setClassType(int appMode, const QString &smallClassMode, bool sameCity)
{
    m_context->appMode = appMode;
    m_context->smallClassMode = smallClassMode;
    m_context->currentClass->sameCity = sameCity;
}

ClassRoomPage *tst_ClassRoomPage::makePage()
{
    m_page = new ClassRoomPage(m_mainWindow.get());
    m_page->resize(1280, 720);
    m_page->setup();
    return m_page;
}

void tst_ClassRoomPage::choosesThePartsForRoleAndClassType_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("sameCity");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("exploreFrame");
    QTest::addColumn<QString>("floatExploreFrame");
    QTest::addColumn<QString>("seats");

    const QString group = QStringLiteral("largeGroupClass");
    QTest::newRow("same-city teacher")
            << "teacher" << 4 << group << true << "SameCityClassTeacherBoard"
            << ""
            << "LargeGroupClassTeacherFloatExploreFrame"
            << "LargeGroupClassTeacherPreviewFrame";
    QTest::newRow("large-group teacher")
            << "teacher" << 4 << group << false << "LargeGroupClassTeacherClassBoard"
            << ""
            << "LargeGroupClassTeacherFloatExploreFrame"
            << "LargeGroupClassTeacherPreviewFrame";
    QTest::newRow("same-city student")
            << "student" << 4 << group << true << "SameCityClassStudentBoard"
            << ""
            << "LargeGroupClassStudentFloatExploreFrame"
            << "LargeGroupClassStudentPreviewFrame";
    QTest::newRow("large-group student")
            << "student" << 4 << group << false << "LargeGroupClassStudentClassBoard"
            << ""
            << "LargeGroupClassStudentFloatExploreFrame"
            << "LargeGroupClassStudentPreviewFrame";
    QTest::newRow("large-group assistant")
            << "assistant" << 4 << group << true << "AssistantClassBoard"
            << ""
            << "LargeGroupClassStudentFloatExploreFrame"
            << "LargeGroupClassStudentPreviewFrame";
    QTest::newRow("small-class assistant")
            << "assistant" << 4 << "" << false << "AssistantClassBoard"
            << ""
            << "SmallClassDockExploreFrame"
            << "ActorsSmall32ClassPreviewFrameFlexible";
    QTest::newRow("small-class teacher") << "teacher" << 4 << "" << true << "TeacherClassBoard"
                                         << ""
                                         << "SmallClassDockExploreFrame"
                                         << "ActorsSmall32ClassPreviewFrameFlexible";
    QTest::newRow("small-class student") << "student" << 4 << "" << false << "StudentClassBoard"
                                         << ""
                                         << "SmallClassDockExploreFrame"
                                         << "ActorsSmallClassPreviewFrameStudentFlexible";
    QTest::newRow("mode text compared with case")
            << "teacher" << 4 << "LargeGroupClass" << false << "TeacherClassBoard"
            << ""
            << "SmallClassDockExploreFrame"
            << "ActorsSmall32ClassPreviewFrameFlexible";
    QTest::newRow("large class teacher, group text ignored")
            << "teacher" << 3 << group << false << "TeacherClassBoard"
            << "LargeClassExploreFrame"
            << "FloatExploreFrame"
            << "ActorsLargeClassPreviewFrame";
    QTest::newRow("large class student") << "student" << 3 << "" << false << "StudentClassBoard"
                                         << "StudentLargeClassExploreFrame"
                                         << "FloatExploreFrame"
                                         << "ActorsLargeClassPreviewFrame";
    QTest::newRow("one-to-one") << "teacher" << 1 << "" << false << "TeacherClassBoard"
                                << "ExploreFrame"
                                << "FloatExploreFrame"
                                << "Actors1vs1PreviewFrame";
    QTest::newRow("one-to-N student") << "student" << 2 << "" << false << "StudentClassBoard"
                                      << ""
                                      << "SmallClassDockExploreFrame"
                                      << "Actors1vsNPreviewFrame";
    QTest::newRow("IBL: no panels") << "teacher" << 1000 << "" << false << "TeacherClassBoard"
                                    << ""
                                    << ""
                                    << "Actors1vsNPreviewFrame";
    QTest::newRow("unknown mode") << "student" << 7 << "" << false << "StudentClassBoard"
                                  << "ExploreFrame"
                                  << "FloatExploreFrame"
                                  << "Actors1vsNPreviewFrame";
}

void tst_ClassRoomPage::choosesThePartsForRoleAndClassType()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, sameCity);
    QFETCH(QString, board);
    QFETCH(QString, exploreFrame);
    QFETCH(QString, floatExploreFrame);
    QFETCH(QString, seats);
    setUser(role);
    setClassType(appMode, smallClassMode, sameCity);
    if (appMode == AppModeIBL)
        QTest::ignoreMessage(QtCriticalMsg, "exploreFrame-is-null-in-1vs1-or-largeclass");

    ClassRoomPage *page = makePage();

    QCOMPARE(classNameOf(page->getHeaderBar()), QStringLiteral("LuClassBoardHeaderBar"));
    QCOMPARE(classNameOf(page->getClassBoard()), board);
    QCOMPARE(classNameOf(page->getExploreFrame()), exploreFrame);
    QCOMPARE(classNameOf(page->getFloatExploreFrame()), floatExploreFrame);
    QCOMPARE(classNameOf(page->getActorsPreviewFrame()), seats);

    // The header bar sits above the board; the panels live in its content.
    QCOMPARE(page->getHeaderBar()->parentWidget(), page);
    QCOMPARE(page->getClassBoard()->parentWidget(), page);
    QCOMPARE(page->layout()->itemAt(0)->widget(), page->getHeaderBar());
    QCOMPARE(page->layout()->itemAt(1)->widget(), page->getClassBoard());
    QWidget *content = page->getClassBoard()->getContentFrame();
    if (page->getExploreFrame()) {
        QCOMPARE(page->getExploreFrame()->parentWidget(), content);
        QCOMPARE(page->getExploreFrame()->isHidden(), appMode == AppMode1vs1);
        // The panel's chat is the one the class room tells about the class.
        CefChatWebView *chat = page->getExploreFrame()->chatWebView();
        QVERIFY(chat);
        QCOMPARE(m_context->chatWebView, chat);
        QVERIFY(page->getExploreFrame()->isAncestorOf(chat));
    }
    if (page->getFloatExploreFrame()) {
        QCOMPARE(page->getFloatExploreFrame()->parentWidget(), content);
        QVERIFY(page->getFloatExploreFrame()->isHidden());
    }
    ActorsPreviewFrame *seatFrame = page->getActorsPreviewFrame();
    QCOMPARE(seatFrame->objectName(), QStringLiteral("actorsPreviewFrame"));
    QCOMPARE(seatFrame->styleSheet(), QStringLiteral("background: rgba(0, 0, 0, 0);"));
    QVERIFY(!page->isEnabled());
    QVERIFY(!page->isClassBordReady());
    QVERIFY(m_mainWindow->transparentLayer());
}

void tst_ClassRoomPage::secondSetupOnlyRefreshes()
{
    ClassRoomPage *page = makePage();
    ClassBoard *board = page->getClassBoard();
    ActorsPreviewFrame *seats = page->getActorsPreviewFrame();
    Q_EMIT board->signal_ready();
    QVERIFY(page->isEnabled());

    page->setup();

    QVERIFY(!page->isEnabled());
    QCOMPARE(page->getClassBoard(), board);
    QCOMPARE(page->getActorsPreviewFrame(), seats);
    QCOMPARE(page->findChildren<ClassBoard *>().size(), 1);
    QCOMPARE(page->findChildren<ClassBoardHeaderBar *>().size(), 1);
    QCOMPARE(page->findChildren<FloatExploreFrame *>().size(), 1);
    // The page's one refresh step runs without the detail-log tip.
    QCOMPARE(m_answerer->count(), 0);
    Q_EMIT board->signal_ready();
    QVERIFY(page->isEnabled());
}

void tst_ClassRoomPage::boardReadyEnablesThePage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("toolBarShown");
    QTest::newRow("waiting") << 1 << true;
    QTest::newRow("ongoing") << 2 << true;
    QTest::newRow("finished") << 3 << false;
}

void tst_ClassRoomPage::boardReadyEnablesThePage()
{
    QFETCH(int, status);
    QFETCH(bool, toolBarShown);
    m_context->currentClass->status = status;
    ClassRoomPage *page = makePage();
    QSignalSpy ready(page, &ClassRoomPage::signal_classRoomReady);
    // The tool bar's chat is the one the class room enters.
    QVERIFY(page->getFloatExploreFrame()->chatWebView());
    QCOMPARE(m_context->chatWebView, page->getFloatExploreFrame()->chatWebView());

    Q_EMIT page->getClassBoard()->signal_ready();

    QCOMPARE(ready.count(), 1);
    QVERIFY(page->isEnabled());
    QVERIFY(page->isClassBordReady());
    QCOMPARE(!page->getFloatExploreFrame()->isHidden(), toolBarShown);
}

void tst_ClassRoomPage::dockPutsTheToolBarLeftOfTheSidePanel_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("toolBarX");
    QTest::addColumn<int>("toolBarWidth");
    // The floating tool bar keeps the width of its control column, 54; the
    // docked one of a one-to-N class its expanded width, 121.
    QTest::newRow("with a side panel") << 7 << 745 << Constants::floatExploerFrameCtrlBarWidth;
    QTest::newRow("without a side panel") << 2 << 879 << 121;
}

void tst_ClassRoomPage::dockPutsTheToolBarLeftOfTheSidePanel()
{
    QFETCH(int, appMode);
    QFETCH(int, toolBarX);
    QFETCH(int, toolBarWidth);
    setClassType(appMode);
    ClassRoomPage *page = makePage();
    QWidget *content = page->getClassBoard()->getContentFrame();
    content->resize(1000, 560);
    // The side panel keeps the fixed width it is given.
    if (page->getExploreFrame())
        page->getExploreFrame()->setFixedWidth(200);
    FloatExploreFrame *toolBar = page->getFloatExploreFrame();
    toolBar->resize(60, 300);

    page->dockFloatExploreFrame();

    QCOMPARE(content->mapFromGlobal(toolBar->geometry().topLeft()), QPoint(toolBarX, 0));
    QCOMPARE(toolBar->size(), QSize(toolBarWidth, 560));

    // The full-screen window's moves dock it again.
    content->resize(1100, 600);
    Q_EMIT m_mainWindow->signal_windowMoved();
    QCOMPARE(content->mapFromGlobal(toolBar->geometry().topLeft()), QPoint(toolBarX + 100, 0));
    QCOMPARE(toolBar->height(), 600);
}

void tst_ClassRoomPage::classLifeReachesTheSessionAndThePanel()
{
    setClassType(AppMode1vs1);
    ClassRoomPage *page = makePage();
    ExploreFrame *panel = page->getExploreFrame();
    ClassEntry *entry = m_context->currentClass;
    NotificationCenter *center = NotificationCenter::instance();

    entry->status = 2;
    Q_EMIT center->signal_classStatusUpdated(entry);
    QCOMPARE(m_session->classStartedCalls, QList<bool>{true});
    QVERIFY(!panel->isHidden());

    entry->status = 3;
    Q_EMIT center->signal_classEnd(entry);
    QCOMPARE(m_session->classStartedCalls, (QList<bool>{true, false}));
    QVERIFY(panel->isHidden());
    Q_EMIT center->signal_classStatusUpdated(entry);
    QVERIFY(panel->isHidden());

    Q_EMIT center->signal_classStarted(entry);
    QCOMPARE(m_session->classStartedCalls, (QList<bool>{true, false, true}));
}

void tst_ClassRoomPage::windowModeIsRemembered_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("full screen") << true;
    QTest::newRow("normal") << false;
}

void tst_ClassRoomPage::windowModeIsRemembered()
{
    QFETCH(bool, fullScreen);
    ClassRoomPage *page = makePage();

    if (fullScreen)
        page->showFullScreen();
    else
        page->showNormal();

    QCOMPARE(m_context->getLocalData(QStringLiteral("classRoomFullScreen")),
             fullScreen ? QStringLiteral("true") : QStringLiteral("false"));
    // The class-room geometry takes the screen's whole available area.
    const QSize area = m_mainWindow->screen()->availableGeometry().size();
    QCOMPARE(m_mainWindow->size() == area, fullScreen);
}

void tst_ClassRoomPage::leaveFinishesAfterTheSessionLeft_data()
{
    QTest::addColumn<int>("reason");
    QTest::newRow("header bar") << int(eLeaveFromHeaderBar);
    QTest::newRow("user removed") << int(eLeaveFromUserRemoved);
    QTest::newRow("app close") << int(eLeaveFromAppClose);
    QTest::newRow("refresh") << int(eLeaveFromRefresh);
}

void tst_ClassRoomPage::leaveFinishesAfterTheSessionLeft()
{
    QFETCH(int, reason);
    ClassRoomPage *page = makePage();
    Q_EMIT page->getClassBoard()->signal_ready();
    QSignalSpy left(m_session.get(), &ImSession::signal_left);
    QSignalSpy finished(page, &ClassRoomPage::signal_leaveClassRoom);

    Q_EMIT page->getClassBoard()->signal_leave(m_context->currentClass, eLeaveFrom(reason));

    // The session is left off the caller's stack.
    QCOMPARE(m_session->leaveCount, 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(left.count(), 1);
    QCOMPARE(m_session->leaveCount, 1);
    QCOMPARE(finished.at(0).at(0).value<eLeaveFrom>(), eLeaveFrom(reason));
    QVERIFY(!page->isClassBordReady());
    QVERIFY(page->getFloatExploreFrame()->isHidden());
    QCOMPARE(m_answerer->count(), 0);

    // A later leave of the session is no longer the page's.
    Q_EMIT m_session->signal_left(QStringLiteral("c1"));
    QCOMPARE(finished.count(), 1);
}

void tst_ClassRoomPage::forcedLogoutTipsBeforeFinishing()
{
    ClassRoomPage *page = makePage();
    QSignalSpy left(m_session.get(), &ImSession::signal_left);
    QSignalSpy finished(page, &ClassRoomPage::signal_leaveClassRoom);
    int leftWhenTipShown = -1;
    int finishedWhenTipShown = -1;
    m_answerer->setAnswer([&](QDialog *dialog) {
        leftWhenTipShown = left.count();
        finishedWhenTipShown = finished.count();
        DialogAnswerer::pressButton(QStringLiteral("okButton"))(dialog);
    });

    page->leave(m_context->currentClass, eLeaveFromForceExit);

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(m_answerer->texts(),
             QStringList{QStringLiteral("Sorry, your account login in at other devices, Here will "
                                        "automatically exit the classroom")});
    QCOMPARE(leftWhenTipShown, 1);
    QCOMPARE(finishedWhenTipShown, 0);
    QCOMPARE(finished.at(0).at(0).value<eLeaveFrom>(), eLeaveFromHeaderBar);
}

void tst_ClassRoomPage::lightWeightLeaveTellsTheStartPage_data()
{
    QTest::addColumn<int>("institutionId");
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("refreshRequests");
    QTest::addColumn<int>("leaveRequests");
    QTest::newRow("engine change") << 7 << int(eLeaveFromStreamSdkChanged) << 1 << 0;
    QTest::newRow("refresh") << 7 << int(eLeaveFromRefresh) << 1 << 0;
    QTest::newRow("teacher changed") << 7 << int(eLeaveFromTeacherChanged) << 1 << 0;
    QTest::newRow("header bar") << 7 << int(eLeaveFromHeaderBar) << 0 << 1;
    QTest::newRow("user removed") << 7 << int(eLeaveFromUserRemoved) << 0 << 1;
    QTest::newRow("ordinary class") << 0 << int(eLeaveFromRefresh) << 0 << 0;
}

void tst_ClassRoomPage::lightWeightLeaveTellsTheStartPage()
{
    QFETCH(int, institutionId);
    QFETCH(int, reason);
    QFETCH(int, refreshRequests);
    QFETCH(int, leaveRequests);
    m_context->currentClass->institutionId = institutionId;
    ClassRoomPage *page = makePage();
    NotificationCenter *center = NotificationCenter::instance();
    QSignalSpy refresh(center, &NotificationCenter::signal_refreshClassRoomReq);
    QSignalSpy leave(center, &NotificationCenter::signal_leaveClassRoomReq);
    QSignalSpy finished(page, &ClassRoomPage::signal_leaveClassRoom);

    page->leave(m_context->currentClass, eLeaveFrom(reason));

    QCOMPARE(refresh.count(), refreshRequests);
    QCOMPARE(leave.count(), leaveRequests);
    if (refreshRequests) {
        QCOMPARE(refresh.at(0).at(0).toString(), QStringLiteral("c1"));
        QCOMPARE(refresh.at(0).at(1).toString(), QStringLiteral("me"));
        QCOMPARE(refresh.at(0).at(2).value<eLeaveFrom>(), eLeaveFrom(reason));
    }
    if (leaveRequests)
        QCOMPARE(leave.at(0), (QVariantList{QStringLiteral("c1"), QStringLiteral("me")}));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
}

void tst_ClassRoomPage::userRemovalLeavesOnlyForTheOwnUser()
{
    ClassRoomPage *page = makePage();
    QSignalSpy boardLeft(page->getClassBoard(), &ClassBoard::signal_leave);
    QSignalSpy finished(page, &ClassRoomPage::signal_leaveClassRoom);
    NotificationCenter *center = NotificationCenter::instance();

    Q_EMIT center->signal_userDeleted(QStringLiteral("someone-else"));
    QCOMPARE(boardLeft.count(), 0);

    Q_EMIT center->signal_userDeleted(QStringLiteral("me"));
    QCOMPARE(boardLeft.count(), 1);
    QCOMPARE(boardLeft.at(0).at(1).value<eLeaveFrom>(), eLeaveFromUserRemoved);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).value<eLeaveFrom>(), eLeaveFromUserRemoved);
}

void tst_ClassRoomPage::theRoomFaceAnswersWithItsBoard_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("toldRecordTypes");

    QTest::newRow("teacher") << "teacher" << true;
    QTest::newRow("student") << "student" << false;
}

// The room's face gives the main window's class board's slide frame, and
// the record types only a teacher's board reports, by their typed signal.
void tst_ClassRoomPage::theRoomFaceAnswersWithItsBoard()
{
    QFETCH(QString, role);
    QFETCH(bool, toldRecordTypes);
    setUser(role);
    m_mainWindow->setupClassRoomPage();
    ClassRoomPage *page = m_mainWindow->getClassRoomPage();
    QVERIFY(page && page->getClassBoard());
    QVERIFY(roomaccess::slideFrame());
    QCOMPARE(roomaccess::slideFrame(), page->getClassBoard()->getSlideFrame());

    QObject context;
    QList<int> told;
    const QMetaObject::Connection connection
            = roomaccess::onRecordTypeChange(&context, [&told](int type) { told << type; });
    QCOMPARE(bool(connection), toldRecordTypes);
    if (auto *teacher = qobject_cast<TeacherClassBoard *>(page->getClassBoard())) {
        emit teacher->signal_updateRecordType(1);
        emit teacher->signal_updateRecordType(0);
    }
    QCOMPARE(told, toldRecordTypes ? (QList<int>{1, 0}) : QList<int>{});
}

void tst_ClassRoomPage::theRoomFaceAnswersOnlyWhileTheRoomIsShown_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("shown");

    QTest::newRow("no class room yet") << "none" << false;
    QTest::newRow("built, its views not attached yet") << "built" << false;
    QTest::newRow("shown") << "shown" << true;
    QTest::newRow("leaving its class") << "leaving" << false;
}

// The page's and the board's parts, and what the face asks of a teacher's
// board, all follow the same rule: they answer from the end of the room's
// building until it starts to leave, and read null before and after.
void tst_ClassRoomPage::theRoomFaceAnswersOnlyWhileTheRoomIsShown()
{
    QFETCH(QString, state);
    QFETCH(bool, shown);
    ClassRoomPage *page = nullptr;
    if (state != QLatin1String("none")) {
        m_mainWindow->setupClassRoomPage();
        page = m_mainWindow->getClassRoomPage();
        QVERIFY(page && page->getClassBoard());
    }
    if (state == QLatin1String("built"))
        MainViewsCenter::viewsCenter->detachViews();
    if (state == QLatin1String("leaving"))
        page->leave(m_context->currentClass, eLeaveFromUserRemoved);

    ClassBoard *board = shown ? page->getClassBoard() : nullptr;
    QCOMPARE(roomaccess::classRoomPage(), shown ? static_cast<QWidget *>(page) : nullptr);
    QCOMPARE(roomaccess::classHeaderBar(),
             shown ? static_cast<ClassBoardHeaderBar *>(page->getHeaderBar()) : nullptr);
    QCOMPARE(roomaccess::seatContainer(), shown ? page->getActorsPreviewFrame() : nullptr);
    QCOMPARE(roomaccess::board(), static_cast<QWidget *>(board));
    QCOMPARE(roomaccess::contentFrame(), board ? board->getContentFrame() : nullptr);
    QCOMPARE(roomaccess::slideFrame(), board ? board->getSlideFrame() : nullptr);
    QCOMPARE(roomaccess::scribbleRoom(), board ? board->getScribbleRoom() : nullptr);
    QCOMPARE(roomaccess::hasTeacherBoard(), shown);
    QObject context;
    QCOMPARE(bool(roomaccess::onRecordTypeChange(&context, [](int) {})), shown);
    if (shown)
        QCOMPARE(roomaccess::seatContainer(), page->getClassBoard()->getActorsPreviewFrame());
}

QTEST_MAIN(tst_ClassRoomPage)
#include "tst_classroompage.moc"
