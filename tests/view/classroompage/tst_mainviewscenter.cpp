#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "uisupport.h"
#include "view/classboard/classboard.h"
#include "view/classroompage/classroompage.h"
#include "view/common/toasttipmanager.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/headview/luclassboardheaderbar.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_MainViewsCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void secondInitializeKeepsTheInstance();
    void classRoomViewsOnlyWhileAttached();

private:
    void verifyClassRoomViewsHidden(const MainViewsCenter *center);

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<ClientContext> m_context;
};

void tst_MainViewsCenter::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
}

void tst_MainViewsCenter::cleanupTestCase()
{
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_MainViewsCenter::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher"})"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->appMode = 7; // a class type with both side panels
    MainViewsCenter::initialize();
}

void tst_MainViewsCenter::cleanup()
{
    MainViewsCenter::uninitialize();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_MainViewsCenter::verifyClassRoomViewsHidden(const MainViewsCenter *center)
{
    QVERIFY(!center->getClassRoomPage());
    QVERIFY(!center->getClassBoard());
    QVERIFY(!center->getClassHeaderBar());
    QVERIFY(!center->getActorsPreviewFrame());
    QVERIFY(!center->getExploreFrame());
    QVERIFY(!center->getFloatExploreFrame());
    QVERIFY(!center->getScribbleFrame());
}

void tst_MainViewsCenter::secondInitializeKeepsTheInstance()
{
    MainViewsCenter *first = MainViewsCenter::viewsCenter;
    QVERIFY(first);
    MainViewsCenter::initialize();
    QCOMPARE(MainViewsCenter::viewsCenter, first);
    MainViewsCenter::uninitialize();
    QVERIFY(!MainViewsCenter::viewsCenter);
}

void tst_MainViewsCenter::classRoomViewsOnlyWhileAttached()
{
    MainViewsCenter *center = MainViewsCenter::viewsCenter;
    QVERIFY(!center->getMainwindow());
    QVERIFY(!center->getTransparentLayer());

    MainWindow window;
    ToastTipManager::instance()->init(&window);
    window.resize(1280, 720);
    QCOMPARE(center->getMainwindow(), &window);
    verifyClassRoomViewsHidden(center);

    window.setupClassRoomPage();

    ClassRoomPage *page = window.getClassRoomPage();
    QVERIFY(page);
    QCOMPARE(window.centralWidget(), page);
    QCOMPARE(center->getClassRoomPage(), page);
    QCOMPARE(center->getClassBoard(), page->getClassBoard());
    QCOMPARE(center->getClassHeaderBar(), page->getHeaderBar());
    QCOMPARE(center->getActorsPreviewFrame(), page->getActorsPreviewFrame());
    QVERIFY(center->getExploreFrame());
    QCOMPARE(center->getExploreFrame(), page->getExploreFrame());
    QVERIFY(center->getFloatExploreFrame());
    QCOMPARE(center->getFloatExploreFrame(), page->getFloatExploreFrame());
    QCOMPARE(center->getScribbleFrame(), page->getClassBoard()->getScribbleFrame());
    // The page asked the window for its overlay.
    QVERIFY(center->getTransparentLayer());
    QCOMPARE(center->getTransparentLayer(), window.transparentLayer());

    // Leaving hides the class room at once, long before the page goes.
    QSignalSpy finished(page, &ClassRoomPage::signal_leaveClassRoom);
    page->leave(m_context->currentClass, eLeaveFromHeaderBar);
    verifyClassRoomViewsHidden(center);
    QCOMPARE(center->getMainwindow(), &window);
    QVERIFY(center->getTransparentLayer());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    verifyClassRoomViewsHidden(center);

    // The next class's page is handed out again.
    window.setupClassRoomPage();
    QVERIFY(center->getClassRoomPage());
    QCOMPARE(center->getClassRoomPage(), window.getClassRoomPage());
    ToastTipManager::instance()->uninit();
}

QTEST_MAIN(tst_MainViewsCenter)
#include "tst_mainviewscenter.moc"
