#include "cipherfixture.h"
#include "classroomfixture.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "httpserver.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/reportmanager/reportmanager.h"
#include "uisupport.h"
#include "userstatestore.h"
#include "view/classroompage/classroomexecutivecenter.h"
#include "view/common/toasttipmanager.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/mainwindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The teacher's class-wide actions over the teacher's real controller in a
// class of recorded in-class messages.
class tst_ClassRoomExecutiveCenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void authorizeAllLimit_data();
    void authorizeAllLimit();
    void authorizeAllBeforeClass();
    void muteAllDuringShare_data();
    void muteAllDuringShare();
    void othersOnlyHearTheEnd();
    void popUpPosition_data();
    void popUpPosition();
    void rewardAllShowsThePopUpOnlyInClass();

private:
    TeacherClassController *teacher() const
    {
        return qobject_cast<TeacherClassController *>(m_room.context()->classController);
    }
    ClassRoomExecutiveCenter *center() const { return ClassRoomExecutiveCenter::instance(); }
    // The context owns its controller.
    void useController(ClassController *controller)
    {
        delete std::exchange(m_room.context()->classController, controller);
    }

    ClassRoomFixture m_room;
    std::unique_ptr<MainWindow> m_mainWindow;
    HttpServer m_collector;
};

void tst_ClassRoomExecutiveCenter::initTestCase()
{
    ReportManager::instance()->setBeaconSink([](const QString &) {}); // no beacon leaves
    QVERIFY(UserStateStore::start());
    CipherFixture::install();
    loadShippedUiTables(QStringLiteral("en"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(800, 600);
    ToastTipManager::instance()->init(m_mainWindow.get());
    QVERIFY(m_collector.listen());
    m_collector.route("/sa", 200, "{}");
}

void tst_ClassRoomExecutiveCenter::cleanupTestCase()
{
    MetricpostManager::instance()->unInit();
    ReportManager::instance()->setBeaconSink({});
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    UserStateStore::stop();
}

void tst_ClassRoomExecutiveCenter::init()
{
    m_room.setUp(ClassRoomFixture::kTeacherId, "teacher");
    QVERIFY(m_room.loadClassStore());
    m_room.context()->setParameter("metricpostServerUrl",
                                   m_collector.url("/sa?project=classdesk").toString());
    MetricpostManager::instance()->init();
    useController(new TeacherClassController);
    teacher()->bindClassEntry(m_room.context()->currentClass);
    m_room.context()->currentClass->status = 2;
}

void tst_ClassRoomExecutiveCenter::cleanup()
{
    ToastTipManager::instance()->closeAllToasts();
    m_room.tearDown();
}

void tst_ClassRoomExecutiveCenter::authorizeAllLimit_data()
{
    QTest::addColumn<int>("joined");
    QTest::addColumn<bool>("authorizedBefore");
    QTest::addColumn<bool>("authorize");
    QTest::addColumn<bool>("authorizedAfter");
    QTest::addColumn<QStringList>("tips");

    QTest::newRow("more joined than allowed")
            << 30 << false << true << false
            << QStringList{"The current number of students exceeds the number of students who "
                           "can be authorized by 25people. You cannot use all authorization "
                           "functions！"};
    QTest::newRow("as many as allowed") << 25 << false << true << true << QStringList{};
    QTest::newRow("withdrawing is never limited") << 30 << true << false << false << QStringList{};
}

void tst_ClassRoomExecutiveCenter::authorizeAllLimit()
{
    QFETCH(int, joined);
    QFETCH(bool, authorizedBefore);
    QFETCH(bool, authorize);
    QFETCH(bool, authorizedAfter);
    QFETCH(QStringList, tips);
    m_room.context()->setParameter("maxAuthNumber", "25");
    for (int i = 0; i < joined; ++i)
        m_room.addStudent(QString::number(5000 + i), true);
    m_room.addStudent("4999", false); // left the room: not counted
    if (authorizedBefore)
        teacher()->authorizeAllUsers(true);
    m_room.clearSent();
    DialogAnswerer answerer;
    QSignalSpy ends(center(), &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);

    center()->toggleAuthorizeAll(authorize);

    QCOMPARE(answerer.texts(), tips);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(teacher()->isAllUsersAuthorized(), authorizedAfter);
    // Authorised students hear of it; refused, nobody does.
    if (authorize)
        QCOMPARE(m_room.imSession()->sent.isEmpty(), !authorizedAfter);
}

void tst_ClassRoomExecutiveCenter::authorizeAllBeforeClass()
{
    m_room.context()->currentClass->status = 1;
    m_room.addStudent("5001", true);
    QSignalSpy ends(center(), &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);

    center()->toggleAuthorizeAll(true);

    QCOMPARE(ends.count(), 1);
    QVERIFY(!teacher()->isAllUsersAuthorized());
    QVERIFY(toastShowsTextOf("AuthorizedNotSupportedBeforeClass"));
}

void tst_ClassRoomExecutiveCenter::muteAllDuringShare_data()
{
    QTest::addColumn<bool>("newScreenshare");
    QTest::addColumn<bool>("mutedBefore");
    QTest::addColumn<bool>("computerSound");
    QTest::addColumn<bool>("mutedAfter");

    QTest::newRow("unmute, old sharing with sound: refused") << false << true << true << true;
    QTest::newRow("mute is never refused") << false << false << true << true;
    QTest::newRow("unmute, old sharing without sound") << false << true << false << false;
    QTest::newRow("unmute, new sharing with sound") << true << true << true << false;
}

void tst_ClassRoomExecutiveCenter::muteAllDuringShare()
{
    QFETCH(bool, newScreenshare);
    QFETCH(bool, mutedBefore);
    QFETCH(bool, computerSound);
    QFETCH(bool, mutedAfter);
    m_room.context()->newScreenshareFlag = newScreenshare;
    teacher()->setAllAudioMuted(mutedBefore);
    teacher()->setScreenSharing(true);
    teacher()->setShareComputerSound(computerSound);
    DialogAnswerer answerer;
    QSignalSpy ends(center(), &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd);

    center()->toggleMuteAllAudio();

    const bool refused = mutedBefore == mutedAfter;
    QCOMPARE(answerer.texts(),
             refused ? QStringList{"Screen sharing,  when you need to turn on the computer voice, "
                                   "student microphone can not be turned on."}
                     : QStringList{});
    QCOMPARE(teacher()->isAllAudioMuted(), mutedAfter);
    QCOMPARE(ends.count(), 1);
    m_room.context()->newScreenshareFlag = false;
}

void tst_ClassRoomExecutiveCenter::othersOnlyHearTheEnd()
{
    useController(new StudentClassController);
    m_room.addStudent("5001", true);
    m_room.clearSent();
    QSignalSpy muteEnds(center(), &ClassRoomExecutiveCenter::signal_toggleMuteAllAudioEnd);
    QSignalSpy authorizeEnds(center(), &ClassRoomExecutiveCenter::signal_toggleAuthorizeAllEnd);

    center()->toggleMuteAllAudio();
    center()->toggleAuthorizeAll(true);

    QCOMPARE(muteEnds.count(), 1);
    QCOMPARE(authorizeEnds.count(), 1);
    QVERIFY(m_room.imSession()->sent.isEmpty());
    QVERIFY(!m_room.context()->classController->isAllAudioMuted());
}

void tst_ClassRoomExecutiveCenter::popUpPosition_data()
{
    QTest::addColumn<int>("placement");
    QTest::addColumn<QPoint>("position");

    // An anchor of 40 x 40 at (300, 200); a pop-up of 200 x 100.
    QTest::newRow("left") << 0 << QPoint(100, 170);
    QTest::newRow("left below") << 1 << QPoint(100, 240);
    QTest::newRow("below") << 2 << QPoint(220, 240);
    QTest::newRow("right below") << 3 << QPoint(340, 240);
    QTest::newRow("right") << 4 << QPoint(340, 170);
    QTest::newRow("right above") << 5 << QPoint(340, 100);
    QTest::newRow("above") << 6 << QPoint(220, 100);
    QTest::newRow("left above") << 7 << QPoint(100, 100);
    QTest::newRow("unknown is below") << 8 << QPoint(220, 240);
    QTest::newRow("negative is below") << -1 << QPoint(220, 240);
}

void tst_ClassRoomExecutiveCenter::popUpPosition()
{
    QFETCH(int, placement);
    QFETCH(QPoint, position);

    QCOMPARE(ClassRoomExecutiveCenter::rewardPopUpPosition(
                     QRect(300, 200, 40, 40), QSize(200, 100), placement),
             position);
}

void tst_ClassRoomExecutiveCenter::rewardAllShowsThePopUpOnlyInClass()
{
    QPushButton anchor(m_mainWindow.get());
    anchor.setObjectName("rewardAllButton");
    anchor.setGeometry(300, 200, 40, 40);
    m_room.context()->currentClass->status = 1;

    center()->rewardAll(&anchor, 4);

    QVERIFY(toastShowsTextOf("RewardsNotSupportedBeforeClass"));
    QVERIFY(!center()->rewardPopView());

    m_room.context()->currentClass->status = 2;
    center()->rewardAll(&anchor, 4);

    QPointer<RewardPopViewRight> popUp = center()->rewardPopView();
    QVERIFY(popUp);
    QCOMPARE(popUp->parentWidget(), m_mainWindow.get());
    QVERIFY(popUp->isVisibleTo(m_mainWindow.get()));
    // A window of its own, placed on the screen beside the anchor.
    QVERIFY(popUp->isWindow());
    const QPoint expected = ClassRoomExecutiveCenter::rewardPopUpPosition(
            QRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size()), popUp->size(), 4);
    QCOMPARE(popUp->pos(), expected);

    // A destroyed pop-up is built again on the next reward-all.
    delete popUp;
    center()->rewardAll(&anchor, 4);
    QVERIFY(center()->rewardPopView());
    QVERIFY(center()->rewardPopView() != popUp);
}

QTEST_MAIN(tst_ClassRoomExecutiveCenter)
#include "tst_classroomexecutivecenter.moc"
