#include "notificationcenter.h"
#include "view/classreward/classrewardplayer.h"
#include "view/classreward/classrewardstatusview.h"
#include "view/common/pngaanimation.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
const QString kBigAnimation = QStringLiteral(":/gif/images/class_reward.pnga");

} // namespace

// The reward animations over the shipped, generated ".pnga" resources.
class tst_ClassRewardPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void shippedAnimationsHoldPngFrames_data();
    void shippedAnimationsHoldPngFrames();
    void queuedRewardsDrainInOrder();
    void seatOnlyRewardGoesAtOnce();
    void leavingTheRoomDropsTheQueue();
    void seatAnimationOnlyForKnownCounts_data();
    void seatAnimationOnlyForKnownCounts();
    void badgePaintsItsCount();

private:
    // The ids of each reward told to the seats so far.
    static QStringList told(const QSignalSpy &spy);

    std::unique_ptr<MainWindow> m_mainWindow;
};

void tst_ClassRewardPlayer::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(800, 600);
    new ActorsPreviewFrame(m_mainWindow.get()); // the board's seats
}

void tst_ClassRewardPlayer::cleanupTestCase()
{
    m_mainWindow.reset();
}

QStringList tst_ClassRewardPlayer::told(const QSignalSpy &spy)
{
    QStringList rewards;
    for (const QList<QVariant> &reward : spy)
        rewards << QStringList(reward.at(0).value<QList<QString>>()).join(',') + ':'
                           + QString::number(reward.at(1).toInt());
    return rewards;
}

void tst_ClassRewardPlayer::shippedAnimationsHoldPngFrames_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : {"class_reward", "class_reward_2", "class_reward_3"})
        QTest::newRow(name) << QStringLiteral(":/gif/images/%1.pnga").arg(name);
    for (int count : {1, 2, 3, 4, 5, 10, 15, 20})
        QTest::newRow(qPrintable(QString::number(count)))
                << QStringLiteral(":/gif/images/class_reward_add%1.pnga").arg(count);
}

void tst_ClassRewardPlayer::shippedAnimationsHoldPngFrames()
{
    QFETCH(QString, path);
    PngaAnimation animation;

    QVERIFY(animation.load(path));

    QVERIFY(animation.frameIntervalMs > 0);
    QVERIFY(animation.frames.size() > 1);
    for (const QByteArray &frame : animation.frames)
        QVERIFY(!QImage::fromData(frame, "PNG").isNull());
}

void tst_ClassRewardPlayer::queuedRewardsDrainInOrder()
{
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setInClassRoom(true);
    QSignalSpy seats(NotificationCenter::instance(), &NotificationCenter::signal_rewardToTargets);

    player.playPNGA({"101"}, 1, true);
    player.playPNGA({"102", "103"}, 2, false);
    player.playPNGA({"104"}, 3, true);

    QVERIFY(player.isPlaying());
    QCOMPARE(player.pendingRewards(), 3);
    QVERIFY(seats.isEmpty()); // the first waits for its big animation
    QCOMPARE(player.size(), m_mainWindow->size());
    QTRY_COMPARE_WITH_TIMEOUT(told(seats), QStringList({"101:1", "102,103:2", "104:3"}), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);
    QCOMPARE(player.pendingRewards(), 0);
    QVERIFY(player.isHidden());
}

void tst_ClassRewardPlayer::seatOnlyRewardGoesAtOnce()
{
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setInClassRoom(true);
    QSignalSpy seats(NotificationCenter::instance(), &NotificationCenter::signal_rewardToTargets);

    player.playPNGA({"101"}, 5, false);

    QCOMPARE(told(seats), QStringList{"101:5"});
    QVERIFY(!player.isPlaying());
    QVERIFY(player.isHidden());
    QCOMPARE(player.pendingRewards(), 0);
}

void tst_ClassRewardPlayer::leavingTheRoomDropsTheQueue()
{
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setInClassRoom(true);
    QSignalSpy seats(NotificationCenter::instance(), &NotificationCenter::signal_rewardToTargets);
    player.playPNGA({"101"}, 1, true);
    player.playPNGA({"102"}, 1, true);

    player.setInClassRoom(false);

    QCOMPARE(player.pendingRewards(), 0);
    QVERIFY(!player.isPlaying());
    QVERIFY(player.isHidden());
    // Back in a class, only the new reward is told.
    player.setInClassRoom(true);
    player.playPNGA({"103"}, 2, false);
    QCOMPARE(told(seats), QStringList{"103:2"});
}

void tst_ClassRewardPlayer::seatAnimationOnlyForKnownCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("shown");

    QTest::newRow("1") << 1 << true;
    QTest::newRow("20") << 20 << true;
    QTest::newRow("7 has none") << 7 << false;
    QTest::newRow("0 has none") << 0 << false;
}

void tst_ClassRewardPlayer::seatAnimationOnlyForKnownCounts()
{
    QFETCH(int, count);
    QFETCH(bool, shown);
    QFrame seat;
    seat.resize(200, 120);
    seat.show();
    QPointer<PreviewRewardPlayer> player = new PreviewRewardPlayer(&seat);
    QSignalSpy finished(player.data(), &PreviewRewardPlayer::signal_finished);

    player->play(count);

    QCOMPARE(player->isVisible(), shown);
    if (!shown) {
        delete player;
        return;
    }
    // Each frame sits in the middle of the seat.
    QTRY_VERIFY_WITH_TIMEOUT(player->pixmap() && !player->pixmap()->isNull(), kWaitMs);
    const QSize frame = player->pixmap()->size();
    QCOMPARE(player->geometry(),
             QRect((200 - frame.width()) / 2,
                   (120 - frame.height()) / 2,
                   frame.width(),
                   frame.height()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!player, kWaitMs); // gone by itself
}

void tst_ClassRewardPlayer::badgePaintsItsCount()
{
    ClassRewardStatusView badge;
    const QImage empty = badge.grab().toImage();

    badge.setRewardCount(12);

    QCOMPARE(badge.size(), QSize(24, 15));
    QCOMPARE(badge.rewardCount(), 12);
    const QImage counted = badge.grab().toImage();
    QVERIFY(counted != empty);
    // The background is the orange badge, not a blank.
    QCOMPARE(QColor(counted.pixel(12, 1)).red(), 0xFF);
}

QTEST_MAIN(tst_ClassRewardPlayer)
#include "tst_classrewardplayer.moc"
