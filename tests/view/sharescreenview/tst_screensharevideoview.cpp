#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/runtimestate.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "seatcontrolroom.h"
#include "testengine.h"
#include "testenvironment.h"
#include "userstatestore.h"
#include "view/classreward/classrewardplayer.h"
#include "view/classroompage/classroompage.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/sharescreenview/screensharevideoview.h"
#include "view/sharescreenview/seatrenderframe.h"
#include "view/sharescreenview/studentscreensharevideoview.h"
#include "view/videocanvas/videocanvas.h"

#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using Ids = QStringList;

// What of the stream the player lets through.
bool playsVideo(const PlayerAdapter *player)
{
    bool audio = false;
    bool video = false;
    player->evaluatePlayingStream(audio, video);
    return video;
}

bool playsAudio(const PlayerAdapter *player)
{
    bool audio = false;
    bool video = false;
    player->evaluatePlayingStream(audio, video);
    return audio;
}

PlayerAdapter *playerOf(const PreviewVideoHolder *holder)
{
    return holder ? qobject_cast<PlayerAdapter *>(holder->getStream()) : nullptr;
}

// The user ids of the entries with a tile, top to bottom.
Ids shownIds(const ScreenshareVideoView *strip)
{
    Ids ids;
    for (const SeatRenderFrame *tile : strip->seats()) {
        for (const SeatHolderItem *entry : strip->entries()) {
            if (entry->shown && entry->seat == tile)
                ids << entry->userId;
        }
    }
    return ids;
}

QToolButton *childButton(const QWidget *parent, const char *name)
{
    return parent->findChild<QToolButton *>(QLatin1String(name));
}

// The own camera of the test engine, counting its starts.
class CountingCamera : public TestCameraAdapter
{
public:
    void start() override
    {
        ++starts;
        TestCameraAdapter::start();
    }

    int starts = 0;
};

} // namespace

/*
 * The share video strip over a real class room page of the teacher (or a
 * student): its seat container's holders play test players and the own
 * camera, and the strip takes their pictures over, pages through them and
 * gives them back. Tile buttons reach the real device controller, the reward
 * service on a loopback business server and the analytics collector.
 */
class tst_ScreenshareVideoView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void heightsFollowModeAndPage_data();
    void heightsFollowModeAndPage();
    void modeWithoutItsButtonChangesNothing();
    void toolBarMutesAllAndOpensTheRewardPopUp();
    void stripWithoutVideoWindowsShowsSharingOnly();
    void takesTheVideosOverAndGivesThemBack();
    void removedEntryRenumbersAndRebuiltSeatKeepsItsPlace();
    void refusedCameraSwitchPutsTheTileBack();
    void failedRewardStillCountsTheClick();
    void deviceStatusMarksTheTile_data();
    void deviceStatusMarksTheTile();
    void screenOfAnotherRatioRestartsTrtcViews_data();
    void screenOfAnotherRatioRestartsTrtcViews();

    void studentStripPagesThroughClassmates();
    void studentStripFollowsTheMainWindow();
    void studentStripPlaysRewardBroadcasts();

private:
    // The own user of the role in a class room page of that class.
    void enter(const QString &role);
    // A participant with a player of that stream type in the container.
    PreviewVideoHolder *addParticipant(const QString &id, int streamType = 3);
    PreviewVideoHolder *addTeacherCamera();
    PreviewVideoHolder *addRemoteTeacher();
    ScreenshareVideoView *makeStrip(SCREENSHARE_VIDEO_WINDOWS_MODE mode);
    StudentScreenShareVideoView *makeStudentStrip();
    ActorsPreviewFrame *container() const
    {
        return MainViewsCenter::viewsCenter->getActorsPreviewFrame();
    }

    SeatControlRoom m_room;
    std::vector<std::unique_ptr<TestPlayerAdapter>> m_players;
    std::unique_ptr<CountingCamera> m_camera;
    std::unique_ptr<ScreenshareVideoView> m_strip;
};

void tst_ScreenshareVideoView::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(UserStateStore::start());
    QVERIFY(m_room.start());
    MainViewsCenter::initialize();
}

void tst_ScreenshareVideoView::cleanupTestCase()
{
    m_room.stop();
    MainViewsCenter::uninitialize();
    UserStateStore::stop();
}

void tst_ScreenshareVideoView::cleanup()
{
    StreamContextManager::instance()->currentStreamService.clear();
    m_strip.reset();
    m_room.leave();
    m_players.clear();
    m_camera.reset();
}

void tst_ScreenshareVideoView::enter(const QString &role)
{
    m_room.enter(role, AppMode1vsN);
    auto *window = static_cast<MainWindow *>(m_room.window());
    window->setupClassRoomPage();
    QVERIFY(container());
}

PreviewVideoHolder *tst_ScreenshareVideoView::addParticipant(const QString &id, int streamType)
{
    UserManager *users = UserManager::soleInstance;
    if (!users->getUser(id))
        users->addUser(id, QStringLiteral("Pupil ") + id, QStringLiteral("student"), {}, {});
    m_players.push_back(std::make_unique<TestPlayerAdapter>(StreamType(streamType)));
    // A second stream of a user takes a seat of its own type.
    const StreamType seatType = StreamType(streamType ? streamType : 3);
    return container()->addActorPreview(
            users->getUser(id), m_players.back().get(), VideoSourcePlayer, seatType);
}

PreviewVideoHolder *tst_ScreenshareVideoView::addTeacherCamera()
{
    m_camera = std::make_unique<CountingCamera>();
    m_camera->start();
    return container()->addActorPreview(
            m_room.context()->currentUser, m_camera.get(), VideoSourceCapture, StreamType(3));
}

PreviewVideoHolder *tst_ScreenshareVideoView::addRemoteTeacher()
{
    UserManager *users = UserManager::soleInstance;
    if (!users->getUser(QStringLiteral("T")))
        users->addUser(
                QStringLiteral("T"), QStringLiteral("Tess"), QStringLiteral("teacher"), {}, {});
    m_players.push_back(std::make_unique<TestPlayerAdapter>(StreamType(3)));
    return container()->addActorPreview(users->getUser(QStringLiteral("T")),
                                        m_players.back().get(),
                                        VideoSourcePlayer,
                                        StreamType(3));
}

ScreenshareVideoView *tst_ScreenshareVideoView::makeStrip(SCREENSHARE_VIDEO_WINDOWS_MODE mode)
{
    m_strip = std::make_unique<ScreenshareVideoView>(nullptr);
    m_strip->setShowMultiVideoButton(true);
    m_strip->setup(500, 50);
    m_strip->setVideoWindowsMode(mode);
    m_strip->show();
    return m_strip.get();
}

StudentScreenShareVideoView *tst_ScreenshareVideoView::makeStudentStrip()
{
    auto *strip = new StudentScreenShareVideoView(nullptr);
    m_strip.reset(strip);
    strip->setShowVideoModeButtons(true);
    strip->setShowMultiVideoButton(true);
    strip->setShowAllMicButton(false);
    strip->setShowRewardAllButton(false);
    strip->setup(500, 50);
    strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    strip->show();
    return strip;
}

void tst_ScreenshareVideoView::heightsFollowModeAndPage_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("downClicks");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("firstShown");

    QTest::newRow("no video") << 1 << 4 << 0 << 34 << false << false << -1;
    QTest::newRow("single video") << 2 << 4 << 0 << 147 << false << false << -1;
    QTest::newRow("multi, nobody") << 3 << 0 << 0 << 147 << false << false << -1;
    QTest::newRow("multi, one page") << 3 << 4 << 0 << 599 << false << false << 0;
    QTest::newRow("multi, 6: first page") << 3 << 6 << 0 << 619 << false << true << 0;
    QTest::newRow("multi, 6: last page overlaps") << 3 << 6 << 1 << 619 << true << false << 2;
    QTest::newRow("multi, 9: middle page") << 3 << 9 << 1 << 639 << true << true << 4;
    QTest::newRow("multi, 9: last page") << 3 << 9 << 2 << 619 << true << false << 5;
    QTest::newRow("multi, 9: down past the end") << 3 << 9 << 5 << 619 << true << false << 5;
}

void tst_ScreenshareVideoView::heightsFollowModeAndPage()
{
    QFETCH(int, mode);
    QFETCH(int, entries);
    QFETCH(int, downClicks);
    QFETCH(int, height);
    QFETCH(bool, up);
    QFETCH(bool, down);
    QFETCH(int, firstShown);
    enter(QStringLiteral("teacher"));
    addTeacherCamera();
    for (int i = 0; i < entries; ++i)
        addParticipant(QStringLiteral("p%1").arg(i));

    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_MODE(mode));
    QToolButton *downButton = childButton(strip, "downPageBtn");
    for (int i = 0; i < downClicks; ++i)
        strip->slot_onDownPageBtnClicked();

    QCOMPARE(strip->height(), height);
    QCOMPARE(childButton(strip, "upPageBtn")->isVisible(), up);
    QCOMPARE(downButton->isVisible(), down);
    Ids expected;
    for (int i = firstShown; firstShown >= 0 && i < qMin(entries, firstShown + 4); ++i)
        expected << QStringLiteral("p%1").arg(i);
    QCOMPARE(shownIds(strip), expected);
    // A participant with a tile plays its picture there; all others keep
    // only their sound.
    for (const SeatHolderItem *entry : strip->entries()) {
        PlayerAdapter *player = playerOf(entry->holder);
        QCOMPARE(player->videoFrame(), entry->seat);
        QCOMPARE(playsVideo(player), entry->shown);
        QVERIFY(playsAudio(player));
    }
    int visibleTiles = 0;
    for (const SeatRenderFrame *tile : strip->seats())
        visibleTiles += tile->isVisible() ? 1 : 0;
    QCOMPARE(visibleTiles, expected.size());
}

void tst_ScreenshareVideoView::modeWithoutItsButtonChangesNothing()
{
    enter(QStringLiteral("teacher"));
    m_strip = std::make_unique<ScreenshareVideoView>(nullptr);
    m_strip->setup(500, 50);
    m_strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
    QCOMPARE(m_strip->height(), 147);

    // No multi-video option: no button carries mode 3.
    m_strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    QCOMPARE(m_strip->videoWindowsMode(), SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
    QCOMPARE(m_strip->height(), 147);
    QVERIFY(!childButton(m_strip.get(), "videomulti_normal"));

    // Clicking the checked layout button leaves it checked.
    QToolButton *single = childButton(m_strip.get(), "videosingle_normal");
    QVERIFY(single->isChecked());
    single->click();
    QVERIFY(single->isChecked());
    QVERIFY(!childButton(m_strip.get(), "videono_normal")->isChecked());
    QCOMPARE(m_strip->height(), 147);
}

void tst_ScreenshareVideoView::toolBarMutesAllAndOpensTheRewardPopUp()
{
    enter(QStringLiteral("teacher"));
    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO);
    QToolButton *muteAll = childButton(strip, "muteAllButton");
    QCOMPARE(muteAll->toolTip(), QStringLiteral("Mute All"));

    muteAll->click();
    QVERIFY(m_room.context()->classController->isAllAudioMuted());
    QCOMPARE(muteAll->toolTip(), QStringLiteral("Unmute All"));
    QVERIFY(muteAll->styleSheet().contains(QStringLiteral("bar_mic_close2.png")));
    muteAll->click();
    QCOMPARE(muteAll->toolTip(), QStringLiteral("Mute All"));

    QSignalSpy popUps(NotificationCenter::instance(), &NotificationCenter::signal_showPopWindow);
    QToolButton *rewardAll = childButton(strip, "rewardAllButton");
    rewardAll->click();
    QCOMPARE(popUps.size(), 1);
    auto *popUp = popUps.at(0).at(0).value<QWidget *>();
    QVERIFY(popUp->isVisible());
    const QPoint anchor = rewardAll->mapToGlobal(QPoint(0, 0));
    QCOMPARE(popUp->pos(),
             QPoint(anchor.x() + (rewardAll->width() - popUp->width()) / 2,
                    anchor.y() + rewardAll->height()));
    // The pop-up is built once.
    rewardAll->click();
    QCOMPARE(popUps.at(1).at(0).value<QWidget *>(), popUp);
}

void tst_ScreenshareVideoView::stripWithoutVideoWindowsShowsSharingOnly()
{
    enter(QStringLiteral("teacher"));
    addParticipant(QStringLiteral("p0"));
    m_strip = std::make_unique<ScreenshareVideoView>(nullptr);
    m_strip->setShowVideoModeButtons(false);
    m_strip->setShowAllMicButton(false);
    m_strip->setup(100, 50);
    m_strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_NO_VIDEO);

    QVERIFY(m_strip->isWindow());
    QCOMPARE(m_strip->pos(), QPoint(100, 50));
    QCOMPARE(m_strip->width(), 204);
    QVERIFY(m_strip->findChild<QLabel *>(QStringLiteral("sharingLabel")));
    QVERIFY(!childButton(m_strip.get(), "muteAllButton"));
    QVERIFY(childButton(m_strip.get(), "rewardAllButton"));
    QVERIFY(!childButton(m_strip.get(), "videono_normal"));
    // Nothing is built below the tool bar and no video is taken.
    QVERIFY(!m_strip->fixedSeat());
    QVERIFY(m_strip->seats().isEmpty());
    QVERIFY(m_strip->entries().isEmpty());
    QVector<quint64> excluded;
    m_strip->getScreenshareExcludedWnd(excluded);
    QVERIFY(excluded.isEmpty());
}

void tst_ScreenshareVideoView::takesTheVideosOverAndGivesThemBack()
{
    enter(QStringLiteral("teacher"));
    PreviewVideoHolder *teacher = addTeacherCamera();
    const QList<PreviewVideoHolder *> participants{addParticipant(QStringLiteral("p0")),
                                                   addParticipant(QStringLiteral("p1")),
                                                   addParticipant(QStringLiteral("p2"))};
    PreviewVideoHolder *silent = addParticipant(QStringLiteral("p3"), 0);
    // A second teacher seat in the container.
    addRemoteTeacher();

    m_strip = std::make_unique<ScreenshareVideoView>(nullptr);
    m_strip->setup(500, 50);
    QCOMPARE(m_strip->fixedHolder(), teacher);
    QCOMPARE(m_camera->previewFrame(), m_strip->fixedSeat());
    QCOMPARE(m_strip->entries().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const SeatHolderItem *entry = m_strip->entries().at(i);
        QCOMPARE(entry->holder.data(), participants.at(i));
        QCOMPARE(entry->order, i);
        QCOMPARE(entry->userId, QStringLiteral("p%1").arg(i));
        QVERIFY(!entry->shown);
        // Sound only until a mode gives out the tiles.
        QVERIFY(playsAudio(playerOf(entry->holder)));
        QVERIFY(!playsVideo(playerOf(entry->holder)));
    }
    // A player that carries no stream takes no tile.
    QVERIFY(!m_strip->containVideoHolder(silent));

    // The teacher's own seat rebuilt during the share keeps the fixed seat
    // rather than becoming a participant.
    TestCameraAdapter rebuiltCamera;
    PreviewVideoHolder *rebuilt = container()->addActorPreview(
            m_room.context()->currentUser, &rebuiltCamera, VideoSourceCapture, StreamType(1));
    Q_EMIT container()->signal_previewAdded(rebuilt);
    QTRY_COMPARE(m_strip->fixedHolder(), rebuilt);
    QCOMPARE(rebuiltCamera.previewFrame(), m_strip->fixedSeat());
    QCOMPARE(m_strip->entries().size(), 3);

    m_strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
    // One class-room seat is hidden when the videos go back.
    participants.at(2)->getVideoFrame()->getVideoCanvas()->hide();
    m_strip->unSetup();
    QVERIFY(!m_strip->fixedHolder());
    QVERIFY(m_strip->entries().isEmpty());
    QCOMPARE(m_camera->previewFrame(), teacher->getVideoFrame()->getVideoCanvas());
    QCOMPARE(rebuiltCamera.previewFrame(), rebuilt->getVideoFrame()->getVideoCanvas());
    for (PreviewVideoHolder *holder : participants) {
        auto *player = static_cast<TestPlayerAdapter *>(playerOf(holder));
        VideoCanvas *canvas = holder->getVideoFrame()->getVideoCanvas();
        QCOMPARE(player->videoFrame(), canvas);
        QCOMPARE(playsVideo(player), canvas->isVisible());
        QVERIFY(player->isPlaying());
    }
    QVERIFY(!playsVideo(playerOf(participants.at(2))));
    // The container's later changes no longer reach the strip.
    Q_EMIT container()->signal_previewAdded(addParticipant(QStringLiteral("p4")));
    QCoreApplication::processEvents();
    QVERIFY(m_strip->entries().isEmpty());
}

void tst_ScreenshareVideoView::removedEntryRenumbersAndRebuiltSeatKeepsItsPlace()
{
    enter(QStringLiteral("teacher"));
    for (int i = 0; i < 4; ++i)
        addParticipant(QStringLiteral("p%1").arg(i));
    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    QCOMPARE(strip->height(), 599);

    Q_EMIT container()->signal_previewRemoved(QStringLiteral("p1"), QString());
    QTRY_COMPARE(strip->entries().size(), 3);
    QList<int> orders;
    for (const SeatHolderItem *entry : strip->entries())
        orders << entry->order;
    QCOMPARE(orders, (QList<int>{0, 1, 2}));
    QCOMPARE(shownIds(strip), (Ids{"p0", "p2", "p3"}));
    QCOMPARE(strip->height(), 147 + 3 * 113);

    // p2's class-room seat is rebuilt: the entry keeps its place and its
    // tile shows the new holder's picture at once.
    PreviewVideoHolder *rebuilt = addParticipant(QStringLiteral("p2"), 1);
    Q_EMIT container()->signal_previewAdded(rebuilt);
    QTRY_COMPARE(strip->entries().at(1)->holder.data(), rebuilt);
    QCOMPARE(strip->entries().size(), 3);
    QCOMPARE(strip->entries().at(1)->order, 1);
    QCOMPARE(playerOf(rebuilt)->videoFrame(), strip->seats().at(1));
    QVERIFY(playsVideo(playerOf(rebuilt)));
}

void tst_ScreenshareVideoView::refusedCameraSwitchPutsTheTileBack()
{
    enter(QStringLiteral("teacher"));
    addParticipant(QStringLiteral("p0"));
    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    SeatRenderFrame *tile = strip->seats().at(0);
    // The student's camera is not allowed: switching it off is refused.
    m_room.deviceStatus(QStringLiteral("p0"), 1, StreamDeviceStatus_NotAuthorized);
    QToolButton *camera = childButton(tile, "seatCameraButton");
    m_room.clearRecords();

    camera->click();
    QVERIFY(camera->isChecked() == false);
    QVERIFY(m_room.events().isEmpty());
    QVERIFY(!m_room.context()->classController->getDeviceController()->isVideoMuted(
            QStringLiteral("p0")));

    // Allowed again: the click switches it off and is counted.
    m_room.deviceStatus(QStringLiteral("p0"), 1, StreamDeviceStatus_Normal);
    camera->click();
    QVERIFY(m_room.context()->classController->getDeviceController()->isVideoMuted(
            QStringLiteral("p0")));
    QCOMPARE(m_room.events(),
             (QList<QPair<QString, QMap<QString, QString>>>{
                     {"PC_Mute_Video_Click", {{"mute_video", "mute"}, {"id", "p0"}}}}));
}

void tst_ScreenshareVideoView::failedRewardStillCountsTheClick()
{
    enter(QStringLiteral("teacher"));
    addParticipant(QStringLiteral("p0"));
    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    // The message channel is down: the reward service answers 5.
    m_room.context()->runTimeState->setMsgChannelConnect(false);
    m_room.clearRecords();

    Q_EMIT strip->seats().at(0)->signal_reward(1);
    QCOMPARE(m_room.events(),
             (QList<QPair<QString, QMap<QString, QString>>>{{"PC_Reward_Click", {{"id", "p0"}}}}));
    QVERIFY(m_room.rewardRequests().isEmpty());

    // A tile without a participant does nothing.
    m_room.clearRecords();
    Q_EMIT strip->seats().at(1)->signal_reward(1);
    QVERIFY(m_room.events().isEmpty());
}

void tst_ScreenshareVideoView::deviceStatusMarksTheTile_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("cameraOn");
    QTest::addColumn<bool>("micOn");

    QTest::newRow("0 none") << 0 << true << false;
    QTest::newRow("1 normal") << 1 << true << true;
    QTest::newRow("2 muted") << 2 << false << false;
    QTest::newRow("3 no device") << 3 << false << false;
}

void tst_ScreenshareVideoView::deviceStatusMarksTheTile()
{
    QFETCH(int, status);
    QFETCH(bool, cameraOn);
    QFETCH(bool, micOn);
    enter(QStringLiteral("teacher"));
    addParticipant(QStringLiteral("p0"));
    ScreenshareVideoView *strip = makeStrip(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    SeatRenderFrame *tile = strip->seats().at(0);

    strip->slot_onStreamDeviceStatusUpdated(
            QStringLiteral("p0"), StreamType_Video, StreamDeviceStatus(status));
    strip->slot_onStreamDeviceStatusUpdated(
            QStringLiteral("p0"), StreamType_Audio, StreamDeviceStatus(status));

    // A checked button shows the device off.
    QCOMPARE(!childButton(tile, "seatCameraButton")->isChecked(), cameraOn);
    QCOMPARE(!childButton(tile, "seatMicButton")->isChecked(), micOn);
}

void tst_ScreenshareVideoView::screenOfAnotherRatioRestartsTrtcViews_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("restarts");

    QTest::newRow("trtc") << "trtc" << 1;
    QTest::newRow("zego") << "zego" << 0;
    QTest::newRow("TRTC in capitals") << "TRTC" << 0;
}

// The test's screen has pixel ratio 2 (QT_SCREEN_SCALE_FACTORS); a place
// outside every screen counts with ratio 1.
void tst_ScreenshareVideoView::screenOfAnotherRatioRestartsTrtcViews()
{
    QFETCH(QString, service);
    QFETCH(int, restarts);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    StreamContextManager::instance()->currentStreamService = service;
    enter(QStringLiteral("teacher"));
    addTeacherCamera();
    const QList<PreviewVideoHolder *> participants{addParticipant(QStringLiteral("p0")),
                                                   addParticipant(QStringLiteral("p1"))};
    m_strip = std::make_unique<ScreenshareVideoView>(nullptr);
    m_strip->setup(20, 20);
    m_strip->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_SINGLE_VIDEO);
    m_strip->show();
    auto plays = [&] {
        QList<int> counts;
        for (const PreviewVideoHolder *holder : participants)
            counts << static_cast<TestPlayerAdapter *>(playerOf(holder))->plays;
        return counts;
    };
    const QList<int> before = plays();
    const int startsBefore = m_camera->starts;

    // Within the screen: the same ratio, nothing restarts.
    m_strip->move(40, 30);
    QCOMPARE(plays(), before);
    // Onto another ratio: the own camera and every player, shown or not,
    // restart once; moving on there restarts nothing more.
    m_strip->move(3000, 30);
    m_strip->move(3100, 30);
    QCOMPARE(m_camera->starts, startsBefore + restarts);
    QCOMPARE(plays(), (QList<int>{before.at(0) + restarts, before.at(1) + restarts}));
    QVERIFY(!m_camera->isStoped());
}

void tst_ScreenshareVideoView::studentStripPagesThroughClassmates()
{
    enter(QStringLiteral("student"));
    addRemoteTeacher();
    for (int i = 0; i < 7; ++i)
        addParticipant(QStringLiteral("c%1").arg(i));
    StudentScreenShareVideoView *strip = makeStudentStrip();
    QCOMPARE(strip->seats().size(), 3);
    QVERIFY(strip->fixedHolder());
    QCOMPARE(playerOf(strip->fixedHolder())->videoFrame(), strip->fixedSeat());
    // No controls on any tile of a student.
    QVERIFY(!strip->findChild<QToolButton *>(QStringLiteral("seatCameraButton")));

    QCOMPARE(shownIds(strip), (Ids{"c0", "c1", "c2"}));
    // Teacher and own tile above three classmates and the down button.
    QCOMPARE(strip->height(), 34 + 226 + 3 * 113 + 20);
    strip->slot_onDownPageBtnClicked();
    QCOMPARE(shownIds(strip), (Ids{"c3", "c4", "c5"}));
    strip->slot_onDownPageBtnClicked();
    QCOMPARE(shownIds(strip), (Ids{"c4", "c5", "c6"}));

    strip->unSetup();
    QVERIFY(!strip->fixedHolder());
    QVERIFY(strip->entries().isEmpty());
}

void tst_ScreenshareVideoView::studentStripFollowsTheMainWindow()
{
    enter(QStringLiteral("student"));
    StudentScreenShareVideoView *strip = makeStudentStrip();
    auto *window = static_cast<MainWindow *>(m_room.window());
    QVERIFY(strip->isVisible());

    window->showMinimized();
    QTRY_VERIFY(!strip->isVisible());
    window->showNormal();
    QTRY_VERIFY(strip->isVisible());
}

void tst_ScreenshareVideoView::studentStripPlaysRewardBroadcasts()
{
    enter(QStringLiteral("student"));
    addRemoteTeacher();
    for (int i = 0; i < 4; ++i)
        addParticipant(QStringLiteral("c%1").arg(i));
    // The student's own camera seat.
    m_camera = std::make_unique<CountingCamera>();
    container()->addActorPreview(
            m_room.context()->currentUser, m_camera.get(), VideoSourceCapture, StreamType(3));
    StudentScreenShareVideoView *strip = makeStudentStrip();
    QCOMPARE(m_camera->previewFrame(), strip->ownTile());
    // Page 0 shows c0 to c2; c3 has no tile.
    QCOMPARE(shownIds(strip), (Ids{"c0", "c1", "c2"}));

    Q_EMIT NotificationCenter::instance()->signal_rewardToTargets({"me", "c1", "c3"}, 2);

    auto rewardsOn = [](const SeatRenderFrame *tile) {
        return tile->findChildren<PreviewRewardPlayer *>().size();
    };
    QCOMPARE(rewardsOn(strip->ownTile()), 1);
    QCOMPARE(rewardsOn(strip->seats().at(1)), 1);
    QCOMPARE(rewardsOn(strip->seats().at(0)), 0);
    QCOMPARE(rewardsOn(strip->seats().at(2)), 0);
    QCOMPARE(rewardsOn(strip->fixedSeat()), 0);
}

QTEST_MAIN(tst_ScreenshareVideoView)
#include "tst_screensharevideoview.moc"
