#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "devicestatus.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewseatstatusframe.h"
#include "view/previewframe/videoholder.h"
#include "view/videocanvas/videocanvas.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const StreamType kCameraAndMicrophone = StreamType(StreamType_Video | StreamType_Audio);

// (type, status) of each device status a holder told its seat's bars.
QList<QPair<int, int>> told(const QSignalSpy &spy)
{
    QList<QPair<int, int>> statuses;
    for (const QList<QVariant> &signal : spy)
        statuses.append({signal.at(0).toInt(), signal.at(1).toInt()});
    return statuses;
}

} // namespace

/*
 * The binding of a user's stream to a seat: the canvas the engine waits for,
 * what render() hands the player and in which order, the per-seat device,
 * volume and quality signals with their filters, the teacher's grants, and
 * reset. The seat and its overlay are real, the devices are the class
 * controller's own, the player is the test engine's.
 */
class tst_VideoHolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void canvasIsPaintedAfterItsFirstPaint();
    void renderPlaysIntoTheSeat_data();
    void renderPlaysIntoTheSeat();
    void seatShowsTheDevicesAsTheyAre_data();
    void seatShowsTheDevicesAsTheyAre();
    void deviceStatusReachesOnlyItsSeat_data();
    void deviceStatusReachesOnlyItsSeat();
    void volumeAndQualityOfItsStreamOnly();
    void streamTypeWithoutCameraDropsTheHint();
    void unbindingLeavesAnotherSeatsCanvas_data();
    void unbindingLeavesAnotherSeatsCanvas();
    void resetFreesHolderAndSeat();
    void authorisationFollowsTheGrants_data();
    void authorisationFollowsTheGrants();
    void detachingKeepsTheGrant();

private:
    // A context for the own user "me" of that role, with its class
    // controller, in a running one-to-N class.
    void enterClass(const QString &role);
    User *student(const QString &id) const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<QWidget> m_window;
};

void tst_VideoHolder::initTestCase()
{
    qRegisterMetaType<StreamType>();
    qRegisterMetaType<StreamDeviceStatus>();
    qRegisterMetaType<StreamVolumeLevel>();
    qRegisterMetaType<StreamQuality>();
    qRegisterMetaType<PreviewVideoHolder *>();
    loadShippedUiTables(QStringLiteral("en"));
}

void tst_VideoHolder::init()
{
    enterClass(QStringLiteral("teacher"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 480);
}

void tst_VideoHolder::cleanup()
{
    m_window.reset();
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
}

void tst_VideoHolder::enterClass(const QString &role)
{
    ClientContext::clientContext = nullptr;
    m_context.reset();
    UserManager::soleInstance->reset();
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->appMode = AppMode1vsN;
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(role));
    if (role == QLatin1String("teacher"))
        m_context->classController = new TeacherClassController(m_context.get());
    else
        m_context->classController = new StudentClassController(m_context.get());
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"s1","name":"Tom","type":"student"})"));
    UserManager::soleInstance->addUser(
            QStringLiteral(R"({"id":"s2","name":"Ann","type":"student"})"));
}

User *tst_VideoHolder::student(const QString &id) const
{
    return UserManager::soleInstance->getUser(id);
}

void tst_VideoHolder::canvasIsPaintedAfterItsFirstPaint()
{
    auto *canvas = new VideoCanvas(m_window.get());
    canvas->resize(160, 90);
    QCOMPARE(canvas->property("painted"), QVariant(false));
    QVERIFY(!canvas->testAttribute(Qt::WA_NativeWindow));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(canvas->property("painted"), QVariant(true));
}

void tst_VideoHolder::renderPlaysIntoTheSeat_data()
{
    QTest::addColumn<bool>("withSeat");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("seat") << true << QStringList{"setVideoFrame", "resize", "play"};
    // The sound of a user without a visible seat plays all the same.
    QTest::newRow("no seat") << false << QStringList{"play"};
}

void tst_VideoHolder::renderPlaysIntoTheSeat()
{
    QFETCH(bool, withSeat);
    TestPlayerAdapter player(kCameraAndMicrophone);
    auto *seat = withSeat ? new PreviewFrame(m_window.get(), false) : nullptr;
    VideoHolder holder(student("s1"), VideoSourcePlayer, &player, seat, kCameraAndMicrophone);
    QSignalSpy rendered(&holder, &VideoHolder::signal_rendered);

    holder.render();

    QTEST(player.calls, "calls");
    QCOMPARE(player.videoFrame(), withSeat ? seat->getVideoCanvas() : nullptr);
    QVERIFY(holder.isRendered());
    QCOMPARE(rendered.count(), 1);
}

void tst_VideoHolder::seatShowsTheDevicesAsTheyAre_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("devicesShown");

    QTest::newRow("remote stream") << int(VideoSourcePlayer) << true;
    // The board hands the camera its canvas itself: render starts nothing.
    QTest::newRow("own camera") << int(VideoSourceCapture) << true;
    // A fixed seat taken before its user publishes shows no devices.
    QTest::newRow("empty fixed seat") << int(VideoSourceNone) << false;
}

void tst_VideoHolder::seatShowsTheDevicesAsTheyAre()
{
    QFETCH(int, source);
    QFETCH(bool, devicesShown);
    deviceStatus(QStringLiteral("s1"), StreamType_Audio, StreamDeviceStatus_Failed);
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Muted);
    TestPlayerAdapter player(kCameraAndMicrophone);
    TestCameraAdapter camera;
    QObject *stream = nullptr;
    if (source == VideoSourcePlayer)
        stream = &player;
    else if (source == VideoSourceCapture)
        stream = &camera;
    auto *seat = new PreviewFrame(m_window.get(), false);
    seat->resize(320, 180);
    PreviewVideoHolder holder(
            student("s1"), VideoSourceType(source), stream, nullptr, kCameraAndMicrophone, false);
    holder.setVideoFrame(seat);
    QSignalSpy statuses(&holder, &VideoHolder::signal_streamDeviceStatusUpdated);
    QSignalSpy rendered(&holder, &VideoHolder::signal_rendered);

    holder.render();

    QCOMPARE(rendered.count(), 1);
    QCOMPARE(camera.previewFrame(), nullptr);
    PreviewSeatStatusFrame *overlay = seat->getSeatStatusFrame();
    if (!devicesShown) {
        QVERIFY(statuses.isEmpty());
        QVERIFY(overlay->panel()->isHidden());
        return;
    }
    // The microphone first, then the camera.
    QCOMPARE(told(statuses),
             (QList<QPair<int, int>>{{StreamType_Audio, StreamDeviceStatus_Failed},
                                     {StreamType_Video, StreamDeviceStatus_Muted}}));
    // A closed camera covers the video with the user's name.
    QVERIFY(!overlay->panel()->isHidden());
    QCOMPARE(overlay->currentText(), QStringLiteral("Tom"));
    QCOMPARE(seat->getDeviceHintSource(), VideoSourceType(source));

    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Normal);
    QVERIFY(overlay->panel()->isHidden());
    QVERIFY(seat->isCameraNormal());
}

void tst_VideoHolder::deviceStatusReachesOnlyItsSeat_data()
{
    QTest::addColumn<int>("holderType");
    QTest::addColumn<bool>("rendered");
    QTest::addColumn<QString>("actorId");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("told");

    QTest::newRow("its camera") << int(kCameraAndMicrophone) << true << "s1" << 1 << 1;
    QTest::newRow("its microphone") << int(StreamType_Audio) << true << "s1" << 2 << 1;
    QTest::newRow("another user") << int(kCameraAndMicrophone) << true << "s2" << 1 << 0;
    QTest::newRow("type 0") << int(kCameraAndMicrophone) << true << "s1" << 0 << 0;
    QTest::newRow("a part it lacks") << int(StreamType_Audio) << true << "s1" << 1 << 0;
    QTest::newRow("before render") << int(kCameraAndMicrophone) << false << "s1" << 1 << 0;
}

void tst_VideoHolder::deviceStatusReachesOnlyItsSeat()
{
    QFETCH(int, holderType);
    QFETCH(bool, rendered);
    QFETCH(QString, actorId);
    QFETCH(int, type);
    TestPlayerAdapter player{StreamType(holderType)};
    auto *seat = new PreviewFrame(m_window.get(), false);
    VideoHolder holder(student("s1"), VideoSourcePlayer, &player, seat, StreamType(holderType));
    if (rendered)
        holder.render();
    QSignalSpy statuses(&holder, &VideoHolder::signal_streamDeviceStatusUpdated);

    deviceStatus(actorId, type, StreamDeviceStatus_NoDevice);

    QTEST(statuses.count(), "told");
}

void tst_VideoHolder::volumeAndQualityOfItsStreamOnly()
{
    TestPlayerAdapter player(kCameraAndMicrophone);
    TestPlayerAdapter other(kCameraAndMicrophone);
    player.setStream(QStringLiteral("c1_s1_1"), kCameraAndMicrophone);
    VideoHolder holder(student("s1"), VideoSourcePlayer, &player, nullptr, kCameraAndMicrophone);
    QSignalSpy volume(&holder, &VideoHolder::signal_volumeChanged);
    QSignalSpy quality(&holder, &VideoHolder::signal_streamQualityChanged);
    StreamContextSignal *engine = StreamContext::signalObject();

    // Nothing before render.
    Q_EMIT engine->signal_streamVolumedChanged({{&player, StreamVolumeLevel_5}});
    Q_EMIT engine->signal_remoteStreamQualityChanged(QStringLiteral("c1_s1_1"), StreamQuality_Poor);
    holder.render();
    Q_EMIT engine->signal_streamVolumedChanged({{&other, StreamVolumeLevel_3}});
    Q_EMIT engine->signal_remoteStreamQualityChanged(QStringLiteral("c1_s2_1"), StreamQuality_Good);
    QCOMPARE(volume.count(), 0);
    QCOMPARE(quality.count(), 0);

    Q_EMIT engine->signal_streamVolumedChanged(
            {{&other, StreamVolumeLevel_3}, {&player, StreamVolumeLevel_6}});
    Q_EMIT engine->signal_remoteStreamQualityChanged(QStringLiteral("c1_s1_1"), StreamQuality_Poor);

    QCOMPARE(volume.count(), 1);
    QCOMPARE(volume.constFirst().constFirst().value<StreamVolumeLevel>(), StreamVolumeLevel_6);
    QCOMPARE(UserManager::soleInstance->getUserState(QStringLiteral("s1"))->getVolumeLevel(),
             StreamVolumeLevel_6);
    QCOMPARE(quality.count(), 1);
    QCOMPARE(quality.constFirst().constFirst().value<StreamQuality>(), StreamQuality_Poor);
}

void tst_VideoHolder::streamTypeWithoutCameraDropsTheHint()
{
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_NoDevice);
    TestPlayerAdapter player(kCameraAndMicrophone);
    auto *seat = new PreviewFrame(m_window.get(), false);
    VideoHolder holder(student("s1"), VideoSourcePlayer, &player, seat, kCameraAndMicrophone);
    holder.render();
    QFrame *panel = seat->getSeatStatusFrame()->panel();
    QVERIFY(!panel->isHidden());

    holder.setStreamType(StreamType_Audio);

    QVERIFY(panel->isHidden());
}

void tst_VideoHolder::unbindingLeavesAnotherSeatsCanvas_data()
{
    QTest::addColumn<int>("source");

    QTest::newRow("player") << int(VideoSourcePlayer);
    QTest::newRow("camera") << int(VideoSourceCapture);
}

void tst_VideoHolder::unbindingLeavesAnotherSeatsCanvas()
{
    QFETCH(int, source);
    TestPlayerAdapter player(kCameraAndMicrophone);
    TestCameraAdapter camera;
    QObject *stream = source == VideoSourcePlayer ? static_cast<QObject *>(&player) : &camera;
    // Where the stream draws, whichever kind it is.
    const auto drawnInto = [&]() -> QWidget * {
        return source == VideoSourcePlayer ? player.videoFrame() : camera.previewFrame();
    };
    const auto bind = [&](PreviewFrame *seat) {
        if (source == VideoSourcePlayer)
            player.setVideoFrame(seat->getVideoCanvas());
        else
            camera.setPreviewFrame(seat->getVideoCanvas());
    };
    auto *first = new PreviewFrame(m_window.get(), false);
    auto *second = new PreviewFrame(m_window.get(), false);
    VideoHolder holder(student("s1"), VideoSourceType(source), stream, first, kCameraAndMicrophone);
    // The stream moved on to another seat meanwhile.
    bind(second);

    holder.setVideoFrame(nullptr);
    QCOMPARE(drawnInto(), second->getVideoCanvas());
    QVERIFY(!holder.getVideoFrame());

    holder.setVideoFrame(second);
    holder.setVideoFrame(nullptr);
    QCOMPARE(drawnInto(), nullptr);
}

void tst_VideoHolder::resetFreesHolderAndSeat()
{
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_NotAuthorized);
    TestPlayerAdapter player(kCameraAndMicrophone);
    auto *seat = new PreviewFrame(m_window.get(), false);
    VideoHolder holder(student("s1"), VideoSourcePlayer, &player, seat, kCameraAndMicrophone);
    holder.render();
    QVERIFY(!seat->getSeatStatusFrame()->panel()->isHidden());
    QSignalSpy reseted(&holder, &VideoHolder::signal_reseted);
    QSignalSpy statuses(&holder, &VideoHolder::signal_streamDeviceStatusUpdated);

    holder.reset();

    QCOMPARE(reseted.count(), 1);
    QCOMPARE(player.videoFrame(), nullptr);
    QVERIFY(seat->getSeatStatusFrame()->panel()->isHidden());
    QCOMPARE(seat->getDeviceHintSource(), VideoSourceNone);
    QVERIFY(!holder.getUser() && !holder.getStream() && !holder.getVideoFrame());
    QCOMPARE(holder.getVideoSource(), VideoSourceNone);
    QCOMPARE(holder.getStreamType(), StreamType_None);
    QVERIFY(!holder.isRendered());
    deviceStatus(QStringLiteral("s1"), StreamType_Video, StreamDeviceStatus_Normal);
    QCOMPARE(statuses.count(), 0);
}

void tst_VideoHolder::authorisationFollowsTheGrants_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("grant");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("changes");

    // Each grant follows the grant of camera and microphone (state 2).
    QTest::newRow("camera and microphone") << "teacher"
                                           << "s1" << 3 << 2 << 0;
    QTest::newRow("microphone only") << "teacher"
                                     << "s1" << 2 << 3 << 1;
    QTest::newRow("none") << "teacher"
                          << "s1" << 0 << 0 << 1;
    QTest::newRow("camera alone keeps it") << "teacher"
                                           << "s1" << 1 << 2 << 0;
    QTest::newRow("another user's") << "teacher"
                                    << "s2" << 0 << 2 << 0;
    QTest::newRow("on a student's client") << "student"
                                           << "s1" << 0 << 0 << 0;
}

void tst_VideoHolder::authorisationFollowsTheGrants()
{
    QFETCH(QString, role);
    QFETCH(QString, userId);
    QFETCH(int, grant);
    enterClass(role);
    TestPlayerAdapter player(kCameraAndMicrophone);
    PreviewVideoHolder holder(
            student("s1"), VideoSourcePlayer, &player, nullptr, kCameraAndMicrophone, false);
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_userStreamAuthorizationAccept(QStringLiteral("s1"), kCameraAndMicrophone);
    QSignalSpy changed(&holder, &PreviewVideoHolder::signal_streamAuthorizeStateChanged);

    Q_EMIT hub->signal_userStreamAuthorizationAccept(userId, StreamType(grant));

    QTEST(int(holder.getStreamAuthorizeState()), "state");
    QTEST(changed.count(), "changes");
    if (!changed.isEmpty())
        QCOMPARE(changed.constFirst().constFirst().value<PreviewVideoHolder *>(), &holder);
}

void tst_VideoHolder::detachingKeepsTheGrant()
{
    TestPlayerAdapter player(kCameraAndMicrophone);
    PreviewVideoHolder fixed(
            student("s1"), VideoSourcePlayer, &player, nullptr, kCameraAndMicrophone, true);
    PreviewVideoHolder streamOnly(
            student("s2"), VideoSourcePlayer, &player, nullptr, kCameraAndMicrophone, false);
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(
            QStringLiteral("s1"), kCameraAndMicrophone);

    fixed.detachFromFixedSeat(true);
    streamOnly.detachFromFixedSeat(true);

    QVERIFY(fixed.isDetachedFromFixedSeat());
    QCOMPARE(fixed.getStreamAuthorizeState(), StreamAuthorizeState_CameraAndMicrophone);
    QVERIFY(!streamOnly.isDetachedFromFixedSeat());
}

QTEST_MAIN(tst_VideoHolder)
#include "tst_videoholder.moc"
