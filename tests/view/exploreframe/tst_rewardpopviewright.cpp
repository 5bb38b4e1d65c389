#include "loopbackcontext.h"
#include "loopbackimsession.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/classreward/classreward.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/rewardpopviewright.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString kAward = QStringLiteral("/quon/lesson/c1/new/award");
// Cooldown and delayed close run on real timers of a second and less.
const int kWaitMs = 10000;

QPushButton *amountButton(const RewardPopViewRight *popUp, const QString &amount)
{
    for (QPushButton *button : popUp->findChildren<QPushButton *>()) {
        if (button->text() == amount)
            return button;
    }
    return nullptr;
}

} // namespace

/*
 * The reward-all pop-up in a teacher's class room page whose board sends the
 * rewards to a business server on the loopback.
 */
class tst_RewardPopViewRight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void amountsInTwoRows();
    void amountClickRewardsTheJoinedAndCloses();
    void secondAwardWithinASecondIsRefused();
    void awardsThatSendNothing_data();
    void awardsThatSendNothing();
    void deactivationClosesOnce();

private:
    QList<HttpServer::Request> awards() { return m_loopback.server().requests(kAward); }
    void setJoined(const QString &id, bool joined)
    {
        UserManager::soleInstance->getUserState(id)->setJoined(joined);
    }

    LoopbackContext m_loopback;
    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<RewardPopViewRight> m_popUp;
};

void tst_RewardPopViewRight::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(kAward, 200, R"({"status":0,"data":{"data":[]}})");
    ClientContext *context = m_loopback.reset();
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"teacher","token":"tok"})"));
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    context->currentClass->setParent(context);
    context->currentClass->status = 2;
    context->appMode = AppMode1vsN;
    context->runTimeState->setMsgChannelConnect(true);
    context->classReward = QSharedPointer<ClassReward>::create(AppMode1vsN);

    MainViewsCenter::initialize();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1024, 768);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_mainWindow->setupClassRoomPage();
    QVERIFY(qobject_cast<TeacherClassBoard *>(MainViewsCenter::viewsCenter->getClassBoard()));
}

void tst_RewardPopViewRight::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    MainViewsCenter::uninitialize();
    ImSession::imSession = nullptr;
}

void tst_RewardPopViewRight::init()
{
    // The class's students in the registry's order.
    UserManager::soleInstance->setStudents({{{"id", "103"}}, {{"id", "102"}}, {{"id", "101"}}},
                                           UserManager::OrderAsGiven);
    setJoined(QStringLiteral("101"), true);
    setJoined(QStringLiteral("102"), false);
    setJoined(QStringLiteral("103"), true);
    m_loopback.server().clearRequests();
    m_popUp = new RewardPopViewRight(m_mainWindow.get());
    m_popUp->setupView();
    m_popUp->show();
}

void tst_RewardPopViewRight::cleanup()
{
    delete m_popUp.data();
    ToastTipManager::instance()->closeAllToasts();
}

void tst_RewardPopViewRight::amountsInTwoRows()
{
    QVERIFY(m_popUp->isWindow());
    QCOMPARE(m_popUp->size(), QSize(208, 170));
    QCOMPARE(m_popUp->findChild<QLabel *>()->text(), QStringLiteral("Amount(reward to all)"));
    const QList<QPair<QString, QPoint>> expected{{"1", {24, 52}},
                                                 {"2", {84, 52}},
                                                 {"5", {144, 52}},
                                                 {"10", {24, 106}},
                                                 {"15", {84, 106}},
                                                 {"20", {144, 106}}};
    QCOMPARE(m_popUp->findChildren<QPushButton *>().size(), expected.size());
    for (const auto &amount : expected) {
        const QPushButton *button = amountButton(m_popUp, amount.first);
        QVERIFY2(button, qPrintable(amount.first));
        QCOMPARE(button->geometry(), QRect(amount.second, QSize(40, 40)));
    }
}

void tst_RewardPopViewRight::amountClickRewardsTheJoinedAndCloses()
{
    QSignalSpy announced(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    QSignalSpy closed(m_popUp.data(), &RewardPopViewRight::signal_closed);
    QVERIFY(m_popUp->wndStatus());

    amountButton(m_popUp, QStringLiteral("5"))->click();

    // The close waits a moment; the pop-up no longer counts as shown.
    QVERIFY(!m_popUp->wndStatus());
    QVERIFY(m_popUp->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kWaitMs);
    QVERIFY(!m_popUp->isVisible());
    QCOMPARE(announced.count(), 1);
    QCOMPARE(announced.first().at(0).value<QWidget *>(), m_popUp.data());
    QCOMPARE(announced.first().at(1).toBool(), false);

    // In the registry's order; 102 left the room.
    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 1, kWaitMs);
    QCOMPARE(awards().first().formField("target_id"), QByteArray("103,101"));
    QCOMPARE(awards().first().formField("award_num"), QByteArray("5"));
}

void tst_RewardPopViewRight::secondAwardWithinASecondIsRefused()
{
    m_popUp->AwardClass(2);
    // Closed and shown again in between: the cooldown is the pop-up's own.
    m_popUp->hide();
    m_popUp->show();
    m_popUp->AwardClass(2);
    QVERIFY(!m_popUp->isVisible());
    QVERIFY(toastShowsTextOf("classreward_too_frequency"));

    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_popUp->isCoolingDown(), kWaitMs);
    QCOMPARE(awards().size(), 1);
    m_popUp->AwardClass(2);
    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 2, kWaitMs);
}

void tst_RewardPopViewRight::awardsThatSendNothing_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("studentsJoined");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("coolingDown");

    QTest::newRow("nobody joined") << 5 << false << "rewardNoAllStudents" << true;
    QTest::newRow("no stars") << 0 << true << "" << false;
    QTest::newRow("negative stars") << -3 << true << "" << false;
}

void tst_RewardPopViewRight::awardsThatSendNothing()
{
    QFETCH(int, count);
    QFETCH(bool, studentsJoined);
    QFETCH(QString, toast);
    QFETCH(bool, coolingDown);
    setJoined(QStringLiteral("101"), studentsJoined);
    setJoined(QStringLiteral("103"), studentsJoined);

    m_popUp->AwardClass(count);

    QCOMPARE(shownToastTexts(),
             toast.isEmpty() ? QStringList{}
                             : QStringList{UISettings::soleInstance()->getString(toast)});
    QCOMPARE(m_popUp->isCoolingDown(), coolingDown);
    // A later accepted award is the only request the server sees.
    QTRY_VERIFY_WITH_TIMEOUT(!m_popUp->isCoolingDown(), kWaitMs);
    setJoined(QStringLiteral("101"), true);
    m_popUp->AwardClass(1);
    QTRY_COMPARE_WITH_TIMEOUT(awards().size(), 1, kWaitMs);
    QCOMPARE(awards().first().formField("target_id"),
             QByteArray(studentsJoined ? "103,101" : "101"));
}

void tst_RewardPopViewRight::deactivationClosesOnce()
{
    QSignalSpy closed(m_popUp.data(), &RewardPopViewRight::signal_closed);
    QEvent deactivate(QEvent::WindowDeactivate);
    QVERIFY(QCoreApplication::sendEvent(m_popUp, &deactivate));
    QVERIFY(!m_popUp->wndStatus());
    // While the close is pending another deactivation changes nothing.
    QVERIFY(QCoreApplication::sendEvent(m_popUp, &deactivate));
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, kWaitMs);
    QVERIFY(!m_popUp->isVisible());

    // Shown again it counts as shown, and closeWnd() closes it the same way.
    m_popUp->show();
    QVERIFY(m_popUp->wndStatus());
    m_popUp->closeWnd();
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 2, kWaitMs);
}

QTEST_MAIN(tst_RewardPopViewRight)
#include "tst_rewardpopviewright.moc"
