#include "clientcontext.h"
#include "logcapture.h"
#include "loopbackimsession.h"
#include "testenvironment.h"
#include "uisupport.h"

#include "model/classentry.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "utils/standardpath/standardpath.h"
#include "view/classboard/classboard.h"
#include "view/classreward/classrewardplayer.h"
#include "view/classreward/classrewardstatusview.h"
#include "view/classroompage/classroompage.h"
#include "view/common/pngaanimation.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/videocanvas/videocanvas.h"

#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int kWaitMs = 20000;
// Every frame still shows, in a fraction of the animation's own time, where
// the test waits for the order of what follows the animations.
constexpr int kFastFrameMs = 2;
const QString kBigAnimation = QStringLiteral(":/gif/images/class_reward.pnga");

// How often a sound player went into playing.
int playRequests(const QSignalSpy &states)
{
    return int(std::count_if(states.cbegin(), states.cend(), [](const QList<QVariant> &change) {
        return change.at(0).value<QMediaPlayer::State>() == QMediaPlayer::PlayingState;
    }));
}

} // namespace

// A seat strip with the seats a test gives, one per user and stream type.
class RewardSeats : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;
    ~RewardSeats() override { clear(); }

    PreviewFrame *addSeat(User *user, StreamType type, VideoSourceType source)
    {
        auto *seat = new PreviewFrame(this);
        seat->resize(160, 120);
        previews.append(new PreviewVideoHolder(user, source, nullptr, seat, type, true));
        return seat;
    }
    void clear()
    {
        qDeleteAll(std::exchange(previews, {}));
        qDeleteAll(findChildren<PreviewFrame *>(QString(), Qt::FindDirectChildrenOnly));
    }
};

/*
 * The reward animations over the shipped, generated ".pnga" resources and
 * sound, in a student's class room page whose board holds a test seat strip.
 */
class tst_ClassRewardPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void shippedAnimationsHoldPngFrames_data();
    void shippedAnimationsHoldPngFrames();
    void queuedRewardsDrainInOrder();
    void seatOnlyRewardGoesAtOnce();
    void leavingTheRoomDropsTheQueue();
    void seatAnimationOnlyForKnownCounts_data();
    void seatAnimationOnlyForKnownCounts();
    void seatLookupPrefersTheCamera_data();
    void seatLookupPrefersTheCamera();
    void rewardPlaysOnTheRewardedSeats();
    void soundIsRequestedForEachBigAnimation();
    void missingSoundIsToldOnce();
    void boardShowsTheBigAnimationToTheRewardedStudent_data();
    void boardShowsTheBigAnimationToTheRewardedStudent();
    void teacherBoardTakesNoChannelRewards();
    void badgePaintsItsCount();

private:
    // The ids of each reward told to the seats so far.
    static QStringList told(const QSignalSpy &spy);
    ClassBoard *board() const;
    User *addStudent(const QString &id);
    void installSound();

    std::unique_ptr<LoopbackImSession> m_session;
    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<MainWindow> m_mainWindow;
    RewardSeats *m_seats = nullptr;
};

void tst_ClassRewardPlayer::initTestCase()
{
    qRegisterMetaType<QList<QString>>();
    qRegisterMetaType<QMediaPlayer::State>();
    loadShippedUiTables(QStringLiteral("en"));
    m_session = std::make_unique<LoopbackImSession>(QStringLiteral("me"));
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    ImSession::imSession = m_session.get();
    MainViewsCenter::initialize();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"student"})"));
    m_context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"c1","roomid":"c1"})"));
    m_context->currentClass->setParent(m_context.get());
    m_context->currentClass->status = 2;
    m_context->appMode = AppMode1vsN;

    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(800, 600);
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_mainWindow->setupClassRoomPage();
    QVERIFY(board());
    m_seats = new RewardSeats(m_mainWindow.get());
    board()->attachActorsPreviewFrame(m_seats, false);
}

void tst_ClassRewardPlayer::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_mainWindow.reset();
    MainViewsCenter::uninitialize();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    ImSession::imSession = nullptr;
    m_session.reset();
}

void tst_ClassRewardPlayer::cleanup()
{
    m_seats->clear();
    QFile::remove(StandardPath::getResourcePath() + "/class_reward_sound.mp3");
}

QStringList tst_ClassRewardPlayer::told(const QSignalSpy &spy)
{
    QStringList rewards;
    for (const QList<QVariant> &reward : spy)
        rewards << QStringList(reward.at(0).value<QList<QString>>()).join(',') + ':'
                           + QString::number(reward.at(1).toInt());
    return rewards;
}

ClassBoard *tst_ClassRewardPlayer::board() const
{
    return MainViewsCenter::viewsCenter->getClassBoard();
}

User *tst_ClassRewardPlayer::addStudent(const QString &id)
{
    return UserManager::soleInstance->addUser(id, "Student " + id, "student", "", "");
}

// The sound the build made for the installation, in this test's Resources.
void tst_ClassRewardPlayer::installSound()
{
    const QByteArray shipped
            = TestEnvironment::readFile(qEnvironmentVariable("CLASSDESK_REWARD_SOUND"));
    QVERIFY(!shipped.isEmpty());
    TestEnvironment::writeResource("class_reward_sound.mp3", shipped);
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
    player.setFrameIntervalMs(kFastFrameMs);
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
        QTRY_VERIFY_WITH_TIMEOUT(!player, kWaitMs); // nothing is left on the seat
        return;
    }
    // Each frame sits in the middle of the seat.
    QTRY_VERIFY_WITH_TIMEOUT(!player->pixmap(Qt::ReturnByValue).isNull(), kWaitMs);
    const QSize frame = player->pixmap(Qt::ReturnByValue).size();
    QCOMPARE(player->geometry(),
             QRect((200 - frame.width()) / 2,
                   (120 - frame.height()) / 2,
                   frame.width(),
                   frame.height()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!player, kWaitMs); // gone by itself
}

void tst_ClassRewardPlayer::seatLookupPrefersTheCamera_data()
{
    QTest::addColumn<QList<int>>("seated"); // stream types, camera source unless 0 below
    QTest::addColumn<int>("unplayed");      // a seated type without a stream
    QTest::addColumn<int>("found");         // the type whose seat is found, 0 for none

    QTest::newRow("camera before screen")
            << QList<int>{StreamType_Screen, StreamType_Video} << 0 << int(StreamType_Video);
    QTest::newRow("screen before microphone")
            << QList<int>{StreamType_Audio, StreamType_Screen} << 0 << int(StreamType_Screen);
    QTest::newRow("a seat without a stream is skipped")
            << QList<int>{StreamType_Video, StreamType_Audio} << int(StreamType_Video)
            << int(StreamType_Audio);
    QTest::newRow("no seat") << QList<int>{} << 0 << 0;
}

void tst_ClassRewardPlayer::seatLookupPrefersTheCamera()
{
    QFETCH(QList<int>, seated);
    QFETCH(int, unplayed);
    QFETCH(int, found);
    User *student = addStudent("s1");
    QHash<int, PreviewFrame *> seats;
    for (int type : seated)
        seats.insert(type,
                     m_seats->addSeat(student,
                                      StreamType(type),
                                      type == unplayed ? VideoSourceNone : VideoSourceCapture));

    QCOMPARE(m_seats->getPreviewFrameByID("s1"), seats.value(found));
    QVERIFY(!m_seats->getPreviewFrameByID("nobody"));
}

void tst_ClassRewardPlayer::rewardPlaysOnTheRewardedSeats()
{
    PreviewFrame *seated = m_seats->addSeat(addStudent("s1"), StreamType_Video, VideoSourcePlayer);
    addStudent("s2"); // known, but without a seat
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setInClassRoom(true);
    QSignalSpy seats(NotificationCenter::instance(), &NotificationCenter::signal_rewardToTargets);

    player.playPNGA({"s1", "s2", "stranger"}, 2, false);

    QCOMPARE(told(seats), QStringList{"s1,s2,stranger:2"});
    // Only the seated, known student shows "+2", on the seat's video area.
    const QList<PreviewRewardPlayer *> shown = m_mainWindow->findChildren<PreviewRewardPlayer *>();
    QCOMPARE(shown.size(), 1);
    QPointer<PreviewRewardPlayer> onSeat = shown.first();
    QCOMPARE(onSeat->parentWidget(), seated->getVideoCanvas());
    QVERIFY(onSeat->isVisibleTo(seated));
    QTRY_VERIFY_WITH_TIMEOUT(!onSeat, kWaitMs);
}

void tst_ClassRewardPlayer::soundIsRequestedForEachBigAnimation()
{
    installSound();
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setInClassRoom(true);

    player.playPNGA({"101"}, 1, true);

    QMediaPlayer *sound = player.soundPlayer();
    QVERIFY(sound);
    QCOMPARE(sound->volume(), 80);
    QCOMPARE(sound->media().request().url(),
             QUrl::fromLocalFile(StandardPath::getResourcePath() + "/class_reward_sound.mp3"));
    QCOMPARE(sound->state(), QMediaPlayer::PlayingState);
    // The media framework decodes the MP3: it knows how long the sound is.
    QTRY_VERIFY_WITH_TIMEOUT(sound->duration() > 500, kWaitMs);
    QCOMPARE(sound->error(), QMediaPlayer::NoError);
    // The next big animation starts the sound again from its beginning.
    QSignalSpy states(sound, &QMediaPlayer::stateChanged);
    player.playPNGA({"102"}, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(playRequests(states) == 1, kWaitMs);
    QCOMPARE(player.soundPlayer(), sound);
    // A reward without the big animation plays no sound.
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);
    states.clear();
    player.playPNGA({"103"}, 1, false);
    QCOMPARE(playRequests(states), 0);
}

void tst_ClassRewardPlayer::missingSoundIsToldOnce()
{
    LogCapture log;
    ClassRewardPlayer player(kBigAnimation, m_mainWindow.get());
    player.setFrameIntervalMs(kFastFrameMs);
    player.setInClassRoom(true);

    player.playPNGA({"101"}, 1, true);
    player.playPNGA({"102"}, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kWaitMs);

    // The animations ran, silently.
    QCOMPARE(player.pendingRewards(), 0);
    QVERIFY(!player.soundPlayer());
    QCOMPARE(log.count("diamond mp3 file path:" + StandardPath::getResourcePath()
                       + "/class_reward_sound.mp3"),
             1);
}

void tst_ClassRewardPlayer::boardShowsTheBigAnimationToTheRewardedStudent_data()
{
    QTest::addColumn<QList<QString>>("rewarded");
    QTest::addColumn<QString>("animationId");
    QTest::addColumn<QString>("animation");
    QTest::addColumn<bool>("big");

    QTest::newRow("me, second animation") << QList<QString>{"s1", "me"} << "1"
                                          << ":/gif/images/class_reward_2.pnga" << true;
    QTest::newRow("me, third animation") << QList<QString>{"me"} << "2"
                                         << ":/gif/images/class_reward_3.pnga" << true;
    QTest::newRow("others, any other id") << QList<QString>{"s1"} << "7"
                                          << ":/gif/images/class_reward.pnga" << false;
}

void tst_ClassRewardPlayer::boardShowsTheBigAnimationToTheRewardedStudent()
{
    QFETCH(QList<QString>, rewarded);
    QFETCH(QString, animationId);
    QFETCH(QString, animation);
    QFETCH(bool, big);
    installSound();
    QSignalSpy seats(NotificationCenter::instance(), &NotificationCenter::signal_rewardToTargets);

    // As the session tells a reward message heard on the channel.
    emit m_session->signal_classRewardCountChanged({}, rewarded, 1, animationId);

    ClassRewardPlayer *player = nullptr;
    for (ClassRewardPlayer *candidate : m_mainWindow->findChildren<ClassRewardPlayer *>())
        if (candidate->animationPath() == animation)
            player = candidate;
    QVERIFY(player);
    // Only the big animation plays the sound.
    QCOMPARE(player->soundPlayer() != nullptr, big);
    QTRY_COMPARE_WITH_TIMEOUT(told(seats), QStringList{rewarded.join(',') + ":1"}, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), kWaitMs);

    // Leaving the class drops what still waits.
    player->playPNGA({"me"}, 1, true);
    player->playPNGA({"me"}, 2, true);
    board()->reset();
    QCOMPARE(player->pendingRewards(), 0);
    QVERIFY(!player->isPlaying());
}

void tst_ClassRewardPlayer::teacherBoardTakesNoChannelRewards()
{
    User teacher(QStringLiteral(R"({"id":"t1","name":"Tea","type":"teacher"})"));
    QPointer<User> self = m_context->currentUser;
    m_context->currentUser = &teacher;
    QWidget window;
    auto *teacherSide = new ClassBoard(&window);
    teacherSide->connectClassRewards();
    m_context->currentUser = self;

    emit m_session->signal_classRewardCountChanged({}, {"s1"}, 1, QStringLiteral("0"));

    // The student's board took it; the teacher's did not.
    QVERIFY(window.findChildren<ClassRewardPlayer *>().isEmpty());
    QVERIFY(!m_mainWindow->findChildren<ClassRewardPlayer *>().isEmpty());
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
