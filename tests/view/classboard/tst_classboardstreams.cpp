#include "adapter/captureadapter.h"
#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "boardprobe.h"
#include "businessreplies.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/studentclasscontroller.h"
#include "controller/teacherclasscontroller.h"
#include "logcapture.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "report/reportmanager/reportmediaquality.h"
#include "testenvironment.h"
#include "uisupport.h"
#include "view/classboard/classboard.h"
#include "view/classboard/playerentry.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/exercises/exercisesmanager.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/replayer/replayer.h"
#include "view/videocanvas/videocanvas.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A stream announcement as the stream session hands it on.
QString announcement(const QString &actorId,
                     const QString &actorType,
                     const QString &streamUrl,
                     int streamType,
                     int playMode,
                     const QString &streamService = QStringLiteral("zego"))
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", actorId},
                              {"actorName", actorId.toUpper()},
                              {"actorType", actorType},
                              {"streamUrl", streamUrl},
                              {"streamType", QString::number(streamType)},
                              {"playMode", QString::number(playMode)},
                              {"streamService", streamService}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString removal(const QString &streamUrl)
{
    return QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrl);
}

} // namespace

// Seat containers come later; this one knows one docked and one floating
// seat, found by (user, stream type) as the real ones find theirs.
class TwoSeatsFrame : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    PreviewVideoHolder *getActorPreview(const QString &userId, StreamType type) const override
    {
        return seatOf(docked.get(), userId, type);
    }
    PreviewVideoHolder *getFloatActorPreview(const QString &userId, StreamType type) const override
    {
        return seatOf(floating.get(), userId, type);
    }

    std::unique_ptr<PreviewVideoHolder> docked;
    std::unique_ptr<PreviewVideoHolder> floating;

private:
    static PreviewVideoHolder *
    seatOf(PreviewVideoHolder *seat, const QString &userId, StreamType type)
    {
        const bool matches = seat && seat->getUser() && seat->getUser()->id == userId
                             && seat->getStreamType() == type;
        return matches ? seat : nullptr;
    }
};

// A board whose protected parts the tests read, and which records the role
// hooks the base calls.
class StreamsBoard : public ClassBoardProbe<>
{
public:
    explicit StreamsBoard(QWidget *parent, bool mainStreamMode = false)
        : ClassBoardProbe(parent)
    {
        setMainStreamMode(mainStreamMode);
    }

    QStringList hooks;
    bool slideByScreen = false;

    void onShareScreen() override { hooks << QStringLiteral("onShareScreen"); }
    void unshareScreen() override { hooks << QStringLiteral("unshareScreen"); }
    void pendingStreamTalkTimeout(const QString &userId) override
    {
        hooks << QStringLiteral("timeout ") + userId;
    }
    bool shouldPublishSlideByScreen() const override { return slideByScreen; }
};

class tst_ClassBoardStreams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void announcedStreamsPlay_data();
    void announcedStreamsPlay();
    void seatStreamsPlayAndGo();
    void repeatedAnnouncement_data();
    void repeatedAnnouncement();
    void screenShareTakesTheContent_data();
    void screenShareTakesTheContent();
    void mediaQualityLearnsWhoTalks_data();
    void mediaQualityLearnsWhoTalks();
    void largeClassStudentFollowsTheTeachersLine();
    void coHostPreview_data();
    void coHostPreview();
    void streamTalkTracker();
    void screenPublishing_data();
    void screenPublishing();
    void ownStreamIsAnnounced();
    void ownCameraPublishesInItsSeat_data();
    void ownCameraPublishesInItsSeat();
    void engineChangeIsRefused_data();
    void engineChangeIsRefused();
    void engineChangeAnswer_data();
    void engineChangeAnswer();
    void peerEngineChangeOnlyFromTheTeacher();
    void mainStreamMode();
    void finishedClassReplaysTheChosenLine();
    void photoIsTakenByTheOwnSeat_data();
    void photoIsTakenByTheOwnSeat();
    void coHostPreviewStaysAboveTheSharedScreen_data();
    void coHostPreviewStaysAboveTheSharedScreen();
    void playersOverTheEngineLimitAreReported_data();
    void playersOverTheEngineLimitAreReported();

private:
    void setUp(const QString &role, int appMode, bool needLianMai = false);
    StreamsBoard *makeBoard(bool mainStreamMode = false);
    QString drawnIntoCore() const;

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    StreamsBoard *m_board = nullptr;
    // What the business server answers to an engine change.
    QByteArray m_changeReply;
    int m_changeStatus = 200;
};

void tst_ClassBoardStreams::initTestCase()
{
    qRegisterMetaType<const PlayerAdapter *>("const PlayerAdapter*");
    loadShippedUiTables(QStringLiteral("en"));
    // Copies of streams are a large-class test aid here.
    TestEnvironment::writeResource(QStringLiteral("profile.ini"),
                                   R"({"largeClass":{"test":{"copystream":["x"]}}})");
    QVERIFY(m_loopback.listen());
    m_loopback.server().route(QStringLiteral("/service/changeStreamService"),
                              [this](const HttpServer::Request &) {
                                  return BusinessReplies::response(m_changeReply, m_changeStatus);
                              });
}

void tst_ClassBoardStreams::init()
{
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
}

void tst_ClassBoardStreams::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_room.reset();
    StreamContext::rtmpContext = nullptr;
    delete LargeClassLineManager::soleInstance;
    LargeClassLineManager::soleInstance = nullptr;
    ReportMediaQuality::instance()->teacherStreamId.clear();
    ReportMediaQuality::instance()->talkUserId.clear();
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

void tst_ClassBoardStreams::setUp(const QString &role, int appMode, bool needLianMai)
{
    m_context = enterOngoingClass(m_loopback, role);
    m_context->currentClass->needLianMai = needLianMai;
    m_context->appMode = appMode;
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), role);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
}

StreamsBoard *tst_ClassBoardStreams::makeBoard(bool mainStreamMode)
{
    m_board = new StreamsBoard(m_window.get(), mainStreamMode);
    m_board->setup();
    m_board->resize(1024, 700);
    return m_board;
}

QString tst_ClassBoardStreams::drawnIntoCore() const
{
    return ZegoKitTest::drawnInto(m_board->m_coreVideoFrame->getVideoCanvas());
}

void tst_ClassBoardStreams::announcedStreamsPlay_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("log");

    QTest::newRow("seat stream") << announcement("s2", "student", "c1_s2_1", 3, 2) << 1
                                 << QString();
    QTest::newRow("no play mode") << announcement("s2", "student", "c1_s2_1", 3, 0) << 1
                                  << QString();
    QTest::newRow("another engine") << announcement(
            "s2", "student", "rtmp://cdn.example/live/c1_s2?txSecret=k3y", 3, 2, "trtc")
                                    << 0 << "-- the stream service not matched: trtc";
    QTest::newRow("own stream") << announcement("me", "student", "c1_me_1", 3, 2) << 0
                                << "own stream ignored";
    QTest::newRow("not JSON") << QStringLiteral("{addStream") << 0 << "not a JSON object";
}

void tst_ClassBoardStreams::announcedStreamsPlay()
{
    QFETCH(QString, message);
    QFETCH(int, entries);
    QFETCH(QString, log);
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    LogCapture logs;

    m_board->streamAdded(message);
    QCOMPARE(m_board->m_playerEntries.size(), entries);
    if (!log.isEmpty())
        QVERIFY2(logs.contains(log), qPrintable(logs.messages().join('\n')));
    QVERIFY(!logs.contains(QStringLiteral("k3y")));
    if (entries == 0) {
        QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}), QStringList());
        return;
    }
    PlayerEntry *entry = m_board->m_playerEntries.constFirst();
    QCOMPARE(entry->user->id, QStringLiteral("s2"));
    QCOMPARE(entry->streamUrl, QStringLiteral("c1_s2_1"));
    QCOMPARE(int(entry->streamType), 3);
    QCOMPARE(m_board->findPlayerEntry(entry->player.get()), entry);
    QCOMPARE(m_board->findPlayerEntry(nullptr), nullptr);
    // The stream's user is known to the registry from its announcement.
    QVERIFY(UserManager::soleInstance->getUser(QStringLiteral("s2")));
}

void tst_ClassBoardStreams::seatStreamsPlayAndGo()
{
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    m_board->streamAdded(announcement("s2", "student", "c1_s2_1", 3, 2));
    // Without a seat container the stream still plays, for its sound.
    QTRY_VERIFY(ZegoKitTest::journalOf({"PlayStream"}).join(' ').contains("c1_s2_1"));
    QCOMPARE(int(m_board->m_playerEntries.constFirst()->playMode), 2);
    QVERIFY(!m_board->isCorevideoRuning());

    // Moved into the main content it plays in the core video.
    m_board->streamChanged(QStringLiteral(
            R"({"api":"changeStream","streamUrl":"c1_s2_1","streamType":"3","playMode":"1"})"));
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    QCOMPARE(int(m_board->m_playerEntries.constFirst()->playMode), 1);
    QVERIFY(m_board->isActorCorevideoRuning(QStringLiteral("s2")));
    QVERIFY(!m_board->isActorCorevideoRuning(QStringLiteral("s3")));
    QCOMPARE(m_board->getCoreVideoFrameByID(QStringLiteral("s2")), m_board->m_coreVideoFrame);
    QCOMPARE(m_board->m_mainContent, 1);

    ZegoKitTest::takeJournal();
    m_board->streamRemoved(removal(QStringLiteral("c1_s2_1")));
    QVERIFY(m_board->m_playerEntries.isEmpty());
    QVERIFY(!m_board->isCorevideoRuning());
    QCOMPARE(m_board->getCoreVideoFrameByID(QStringLiteral("s2")), nullptr);
    QCOMPARE(ZegoKitTest::journalOf({"StopPlayStream"}),
             QStringList{R"(StopPlayStream("c1_s2_1"))"});
    // A second removal finds nothing to remove.
    m_board->streamRemoved(removal(QStringLiteral("c1_s2_1")));
}

void tst_ClassBoardStreams::repeatedAnnouncement_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("streamUrl");
    QTest::addColumn<int>("entries");

    QTest::newRow("same stream") << int(AppMode1vsN) << "c1_s2_1" << 1;
    QTest::newRow("test copy") << int(AppMode1vsN) << "c1_s2_1_test" << 2;
    QTest::newRow("copies wanted") << int(AppModeLargeClass) << "c1_s2_1" << 2;
}

void tst_ClassBoardStreams::repeatedAnnouncement()
{
    QFETCH(int, appMode);
    QFETCH(QString, streamUrl);
    QFETCH(int, entries);
    setUp(QStringLiteral("teacher"), appMode);
    makeBoard();
    m_board->streamAdded(announcement("s2", "student", streamUrl, 3, 2));
    m_board->streamAdded(announcement("s2", "student", streamUrl, 2, 2));
    QCOMPARE(m_board->m_playerEntries.size(), entries);
    // A repeat applies the announced type to the played stream.
    if (entries == 1)
        QCOMPARE(int(m_board->m_playerEntries.constFirst()->streamType), 2);
}

void tst_ClassBoardStreams::screenShareTakesTheContent_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("videoFirst");
    QTest::addColumn<int>("screenType");
    QTest::addColumn<QStringList>("hooks");

    const QStringList both{"onShareScreen", "unshareScreen"};
    QTest::newRow("student, slide shown") << "student" << false << 6 << both;
    QTest::newRow("student, video shown") << "student" << true << 6 << both;
    QTest::newRow("student, silent share") << "student" << false << 4 << both;
    QTest::newRow("teacher") << "teacher" << false << 6 << QStringList();
}

void tst_ClassBoardStreams::screenShareTakesTheContent()
{
    QFETCH(QString, role);
    QFETCH(bool, videoFirst);
    QFETCH(int, screenType);
    QFETCH(QStringList, hooks);
    setUp(role, AppMode1vsN);
    makeBoard();
    // The engine draws into a canvas once it has painted on screen.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_board->flipContentToSlide();
    if (videoFirst) {
        // Another user's camera fills the content first.
        m_board->streamAdded(announcement("s2", "student", "c1_s2_1", 3, 1));
        QVERIFY(m_board->isActorCorevideoRuning(QStringLiteral("s2")));
    }

    m_board->streamAdded(announcement("t1", "teacher", "c1_t1_screen", screenType, 1));
    QCOMPARE(m_board->m_mainContent, 1);
    QVERIFY(m_board->m_isScreenSharing);
    QVERIFY(m_board->isActorCorevideoRuning(QStringLiteral("t1")));
    QTRY_COMPARE(drawnIntoCore(), QStringLiteral("stream c1_t1_screen"));

    m_board->streamRemoved(removal(QStringLiteral("c1_t1_screen")));
    QVERIFY(!m_board->m_isScreenSharing);
    QCOMPARE(m_board->m_mainContent, 2);
    QVERIFY(!m_board->isCorevideoRuning());
    QCOMPARE(m_board->hooks, hooks);
}

void tst_ClassBoardStreams::mediaQualityLearnsWhoTalks_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("actorType");
    QTest::addColumn<QString>("teacherStream");
    QTest::addColumn<QString>("talkUser");

    QTest::newRow("teacher's stream") << "student" << int(AppMode1vsN) << "teacher"
                                      << "c1_x_1" << QString();
    QTest::newRow("student seen by the teacher, large class")
            << "teacher" << int(AppModeLargeClass) << "student" << QString() << "x";
    QTest::newRow("student seen by the teacher, small class")
            << "teacher" << int(AppMode1vsN) << "student" << QString() << QString();
    QTest::newRow("student seen by a student, large class")
            << "student" << int(AppModeLargeClass) << "student" << QString() << QString();
}

void tst_ClassBoardStreams::mediaQualityLearnsWhoTalks()
{
    QFETCH(QString, viewer);
    QFETCH(int, appMode);
    QFETCH(QString, actorType);
    QFETCH(QString, teacherStream);
    QFETCH(QString, talkUser);
    setUp(viewer, appMode);
    makeBoard();
    m_board->streamAdded(announcement("x", actorType, "c1_x_1", 3, 2));
    QCOMPARE(ReportMediaQuality::instance()->teacherStreamId, teacherStream);
    QCOMPARE(ReportMediaQuality::instance()->talkUserId, talkUser);
}

void tst_ClassBoardStreams::largeClassStudentFollowsTheTeachersLine()
{
    setUp(QStringLiteral("student"), AppModeLargeClass);
    LargeClassLineManager::soleInstance = new LargeClassLineManager;
    makeBoard();
    m_board->streamAdded(announcement("t1", "teacher", "c1_t1_1", 3, 2));
    PlayerAdapter *teacherPlayer = m_board->m_playerEntries.constFirst()->player.get();
    QCOMPARE(LargeClassLineManager::soleInstance->attachedPlayer(), teacherPlayer);

    // On stage the student plays the teacher directly.
    m_board->streamRemoved(removal(QStringLiteral("c1_t1_1")));
    LargeClassLineManager::soleInstance->reset();
    m_context->classController->setLianMai(true);
    m_board->streamAdded(announcement("t1", "teacher", "c1_t1_1", 3, 2));
    QCOMPARE(LargeClassLineManager::soleInstance->attachedPlayer(), nullptr);
}

void tst_ClassBoardStreams::coHostPreview_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<bool>("needLianMai");
    QTest::addColumn<bool>("preview");

    QTest::newRow("student viewer") << "student"
                                    << "false" << true << true;
    QTest::newRow("teacher viewer") << "teacher"
                                    << "false" << true << true;
    QTest::newRow("student viewer, backup mix") << "student"
                                                << "true" << true << true;
    QTest::newRow("teacher viewer, backup mix") << "teacher"
                                                << "true" << true << false;
    QTest::newRow("no co-host in the class") << "student"
                                             << "false" << false << false;
}

void tst_ClassBoardStreams::coHostPreview()
{
    QFETCH(QString, viewer);
    QFETCH(QString, backupMixStream);
    QFETCH(bool, needLianMai);
    QFETCH(bool, preview);
    setUp(viewer, AppModeLargeClass, needLianMai);
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    makeBoard();
    m_window->show();

    m_board->streamAdded(announcement("s2", "student", "c1_s2_1", 3, 2));
    QCOMPARE(m_board->m_lianMaiPreviewFrame != nullptr, preview);
    if (!preview)
        return;
    LianMaiPreviewFrame *frame = m_board->m_lianMaiPreviewFrame;
    PreviewVideoHolder *holder = m_board->m_lianMaiHolder.get();
    QCOMPARE(holder->getUser()->id, QStringLiteral("s2"));
    QCOMPARE(holder->getVideoSource(), VideoSourcePlayer);
    // The floating seat shows the board's holder through a holder of its own.
    QCOMPARE(frame->getPreviewHolder()->getUser(), holder->getUser());
    QCOMPARE(frame->getPreviewHolder()->getStream(), holder->getStream());
    QVERIFY(frame->isVisible());

    // The next co-host re-binds the same frame and holder.
    m_board->streamAdded(announcement("s3", "student", "c1_s3_1", 3, 2));
    QCOMPARE(m_board->m_lianMaiPreviewFrame, frame);
    QCOMPARE(m_board->m_lianMaiHolder.get(), holder);
    QCOMPARE(holder->getUser()->id, QStringLiteral("s3"));
    QCOMPARE(holder->getStream(), m_board->m_playerEntries.constLast()->player.get());
    QCOMPARE(frame->getPreviewHolder()->getStream(), holder->getStream());

    // The co-host's stream going takes the preview with it.
    m_board->streamRemoved(removal(QStringLiteral("c1_s3_1")));
    QCOMPARE(m_board->m_lianMaiPreviewFrame, nullptr);
    QCOMPARE(m_board->m_lianMaiHolder.get(), nullptr);
}

void tst_ClassBoardStreams::streamTalkTracker()
{
    setUp(QStringLiteral("teacher"), AppModeLargeClass);
    makeBoard();
    m_board->startStreamTalkTracker(QStringLiteral("s1"), 600000);
    m_board->startStreamTalkTracker(QStringLiteral("s2"), 20);
    // Only the later tracker runs.
    QTRY_COMPARE(m_board->hooks, QStringList{"timeout s2"});

    m_board->startStreamTalkTracker(QStringLiteral("s3"), 600000);
    m_board->stopStreamTalkTracker(QStringLiteral("s4"));
    QVERIFY(m_board->m_streamTalkTracker);
    m_board->stopStreamTalkTracker(QStringLiteral("s3"));
    QVERIFY(!m_board->m_streamTalkTracker);
    m_board->startStreamTalkTracker(QStringLiteral("s3"), 600000);
    m_board->stopStreamTalkTracker(QString());
    QVERIFY(!m_board->m_streamTalkTracker);
}

void tst_ClassBoardStreams::screenPublishing_data()
{
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("publishReady");
    QTest::addColumn<bool>("slideByScreen");
    QTest::addColumn<bool>("sharing");
    QTest::addColumn<bool>("publish");

    QTest::newRow("no screen capture") << false << true << true << true << false;
    QTest::newRow("camera not ready") << true << false << true << true << false;
    QTest::newRow("nothing to publish") << true << true << false << false << false;
    QTest::newRow("slide by screen") << true << true << true << false << true;
    QTest::newRow("share runs") << true << true << false << true << true;
}

void tst_ClassBoardStreams::screenPublishing()
{
    QFETCH(bool, capture);
    QFETCH(bool, publishReady);
    QFETCH(bool, slideByScreen);
    QFETCH(bool, sharing);
    QFETCH(bool, publish);
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    // The board takes its captures when the engine is up.
    QVERIFY(m_board->m_screenCapture);
    if (!capture)
        m_board->m_screenCapture = nullptr;
    m_board->m_cameraPublishReady = publishReady;
    m_board->slideByScreen = slideByScreen;
    m_board->m_isScreenSharing = sharing;
    QCOMPARE(m_board->shouldPublishScreen(), publish);
}

void tst_ClassBoardStreams::ownStreamIsAnnounced()
{
    setUp(QStringLiteral("student"), AppMode1vsN);
    makeBoard();
    m_board->publishSelfStream(StreamPlayMode_Seat);
    const QList<QJsonObject> added = m_room->sent(QStringLiteral("addStream"));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.constFirst().value("streamUrl").toString(),
             m_context->classController->getCameraPublishUrl());
    QCOMPARE(added.constFirst().value("streamType").toVariant().toInt(), 3);
    QCOMPARE(added.constFirst().value("playMode").toVariant().toInt(), 2);
    QCOMPARE(m_room->sent(QStringLiteral("updateStreamDeviceStatus")).size(), 2);
}

void tst_ClassBoardStreams::ownCameraPublishesInItsSeat_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("published");
    // Whether the stream is announced on its own ("addStream").
    QTest::addColumn<bool>("announced");

    QTest::newRow("teacher, one-to-N") << "teacher" << int(AppMode1vsN) << "" << true << true;
    QTest::newRow("student, one-to-N") << "student" << int(AppMode1vsN) << "" << true << true;
    QTest::newRow("student, one-to-one") << "student" << int(AppMode1vs1) << "" << true << true;
    QTest::newRow("assistant") << "assistant" << int(AppMode1vsN) << "" << false << false;
    // The ordinary small class publishes as the 1-to-N class does.
    QTest::newRow("student, small class")
            << "student" << int(AppModeSmallClass) << "" << true << true;
    // There a student publishes on the teacher's grant only.
    QTest::newRow("student, large class")
            << "student" << int(AppModeLargeClass) << "" << false << false;
    // The teacher's camera is her seat's picture and the teacher's input of
    // the class's mixed stream, which the large class's stream set announces.
    QTest::newRow("teacher, large class")
            << "teacher" << int(AppModeLargeClass) << "" << true << false;
    QTest::newRow("student, partial small class")
            << "student" << int(AppModeSmallClass) << "partial" << false << false;
    QTest::newRow("student, super small class")
            << "student" << int(AppModeSmallClass) << "super" << false << false;
}

void tst_ClassBoardStreams::ownCameraPublishesInItsSeat()
{
    QFETCH(QString, role);
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, published);
    QFETCH(bool, announced);
    setUp(role, appMode);
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    makeBoard();
    auto *seats = new Actors1vsNPreviewFrame(m_window.get());
    seats->setup();
    m_board->attachActorsPreviewFrame(seats, true);
    const QString url = m_context->classController->getCameraPublishUrl();
    // No device test ran before the class: the devices were never listed.
    ZegoKitTest::setVideoDevices({{"cam-1", "Desk camera"}});
    ZegoKitTest::setAudioDevices(ZEGO::AV::AudioDevice_Input, {{"mic-1", "Desk microphone"}});

    m_board->enteredStreamRoom(QStringLiteral("c1"));

    const QList<QJsonObject> added = m_room->sent(QStringLiteral("addStream"));
    QCOMPARE(added.size(), announced ? 1 : 0);
    QCOMPARE(m_board->m_cameraPublishReady, published);
    const PreviewVideoHolder *own = seats->getActorPreview(QStringLiteral("me"), StreamType(3));
    QCOMPARE(own != nullptr, published);
    if (!published)
        return;
    if (announced) {
        QCOMPARE(added.constFirst().value("streamUrl").toString(), url);
        QCOMPARE(added.constFirst().value("playMode").toVariant().toInt(), 2);
    }
    // The camera draws into its own seat and publishes.
    QCOMPARE(own->getVideoSource(), VideoSourceCapture);
    auto *camera = dynamic_cast<ICameraCapture *>(own->getStream());
    QVERIFY(camera);
    QCOMPARE(camera->previewFrame(), own->getVideoFrame()->getVideoCanvas());
    QTRY_VERIFY(ZegoKitTest::journalOf({"StartPublish2"}).join(' ').contains(url));
    // The listed devices are the capture's, and the class hears of a working
    // camera and microphone, not of none (which covers the seat's picture).
    QCOMPARE(ZegoKitTest::journalOf({"SetVideoDevice"}).join(' '),
             QStringLiteral(R"(SetVideoDevice("cam-1", 0))"));
    const QList<QJsonObject> statuses = m_room->sent(QStringLiteral("updateStreamDeviceStatus"));
    QCOMPARE(statuses.size(), announced ? 2 : 0);
    for (const QJsonObject &status : statuses)
        QCOMPARE(status.value("status").toVariant().toInt(), int(StreamDeviceStatus_Normal));
    // Entering again publishes nothing more.
    m_board->enteredStreamRoom(QStringLiteral("c1"));
    QCOMPARE(m_room->sent(QStringLiteral("addStream")).size(), announced ? 1 : 0);
    QCOMPARE(ZegoKitTest::journalOf({"StartPublish2"}).size(), 1);
    // Shown in the main area (a double click on the seat), the camera draws
    // there; its seat has it back once the main area lets it go.
    m_board->changePreviewToCoreVideo(own);
    QCOMPARE(camera->previewFrame(), m_board->m_coreVideoFrame->getVideoCanvas());
    m_board->changeCoreVideoToPreview(nullptr);
    QCOMPARE(camera->previewFrame(), own->getVideoFrame()->getVideoCanvas());

    // The class ends: the stream is withdrawn and the seat goes.
    m_board->classEnd(m_context->currentClass);
    const QList<QJsonObject> removed = m_room->sent(QStringLiteral("removeStream"));
    QCOMPARE(removed.size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(removed.constFirst().value("streamUrl").toString(), url);
    QVERIFY(!seats->getActorPreview(QStringLiteral("me"), StreamType(3)));
}

void tst_ClassBoardStreams::engineChangeIsRefused_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("leaving");
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<bool>("changing");
    QTest::addColumn<QString>("log");

    QTest::newRow("no target") << "" << false << true << false << "-- stream service not changed";
    QTest::newRow("running engine")
            << "zego" << false << true << false << "-- stream service not changed";
    QTest::newRow("leaving") << "trtc" << true << true << false
                             << "-- is leaving classroom, cannot change sdk";
    QTest::newRow("no class") << "trtc" << false << false << false << "no current class";
    QTest::newRow("a change runs") << "trtc" << false << true << true
                                   << "ClassBoard::doChangeStreamSdk:is changing now,ignore";
}

void tst_ClassBoardStreams::engineChangeIsRefused()
{
    QFETCH(QString, target);
    QFETCH(bool, leaving);
    QFETCH(bool, withClass);
    QFETCH(bool, changing);
    QFETCH(QString, log);
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    if (leaving)
        m_board->m_leaveFrom = eLeaveFromHeaderBar;
    if (!withClass) {
        delete m_context->currentClass;
        m_context->currentClass = nullptr;
    }
    m_context->classController->setChangingStreamSdk(changing);
    LogCapture logs;

    m_board->doChangeStreamSdk(QStringLiteral("zego"), target, true);
    QVERIFY2(logs.contains(log), qPrintable(logs.messages().join('\n')));
    QCOMPARE(m_context->classController->isChangingStreamSdk(), changing);
    // The server is not asked: the board shows no change under way.
    QVERIFY(m_board->m_contentStateKey != QLatin1String("chaningStreamServiceHint"));
}

void tst_ClassBoardStreams::engineChangeAnswer_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<int>("leaveReason");
    QTest::addColumn<QString>("toast");

    QTest::newRow("new engine") << QByteArray(R"({"status":1,"data":{"stream_name":"trtc"}})")
                                << 200 << 9 << QString();
    QTest::newRow("engine kept") << QByteArray(R"({"status":1,"data":{"stream_name":"zego"}})")
                                 << 200 << -1 << QString();
    QTest::newRow("not assigned") << QByteArray(R"({"status":0,"msg":"none"})") << 200 << -1
                                  << "streamServiceNotAssigned";
    QTest::newRow("server error") << QByteArray("{}") << 500 << -1 << "streamServiceAPICallFailed";
}

void tst_ClassBoardStreams::engineChangeAnswer()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, httpStatus);
    QFETCH(int, leaveReason);
    QFETCH(QString, toast);
    m_changeReply = reply;
    m_changeStatus = httpStatus;
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    QSignalSpy leaves(m_board, &ClassBoard::signal_leave);

    m_board->doChangeStreamSdk(QStringLiteral("zego"), QStringLiteral("trtc"), true);
    QVERIFY(m_context->classController->isChangingStreamSdk());
    QTRY_VERIFY(!m_context->classController->isChangingStreamSdk());
    if (leaveReason >= 0) {
        QTRY_COMPARE(leaves.count(), 1);
        QCOMPARE(leaves.constFirst().at(1).value<eLeaveFrom>(), eLeaveFrom(leaveReason));
        // The re-join starts the new engine.
        QCOMPARE(m_context->getParameter(QStringLiteral("streamService")), QStringLiteral("trtc"));
    } else {
        QCOMPARE(leaves.count(), 0);
    }
    if (!toast.isEmpty())
        QTRY_VERIFY(toastShowsTextOf(toast));
}

void tst_ClassBoardStreams::peerEngineChangeOnlyFromTheTeacher()
{
    setUp(QStringLiteral("student"), AppMode1vsN);
    makeBoard();
    QSignalSpy leaves(m_board, &ClassBoard::signal_leave);
    LogCapture logs;
    m_board->onStreamServiceChanged(QStringLiteral("s9"), QStringLiteral("trtc"));
    QVERIFY(logs.contains(QStringLiteral("not from the teacher, ignored")));
    m_board->onStreamServiceChanged(QStringLiteral("t1"), QStringLiteral("zego"));
    QCOMPARE(leaves.count(), 0);

    m_board->onStreamServiceChanged(QStringLiteral("t1"), QStringLiteral("trtc"));
    QCOMPARE(leaves.count(), 1);
    QCOMPARE(leaves.constFirst().at(1).value<eLeaveFrom>(), eLeaveFromStreamSdkChanged);
}

void tst_ClassBoardStreams::mainStreamMode()
{
    setUp(QStringLiteral("student"), AppModeSmallClass);
    // The live-stream engine of the test is the running one.
    StreamContext::rtmpContext = StreamContext::streamContext;
    m_context->classController->setLargeClassPlayUrl(QStringLiteral("c1_t1_live"));
    makeBoard(true);
    QVERIFY(m_board->m_mainStreamPlayer);
    QVERIFY(m_board->m_mainStreamCanvas);
    QCOMPARE(m_board->m_mainStreamFrame->objectName(), QStringLiteral("samecityBgImge"));
    QCOMPARE(m_board->m_mainPlayerWatchdog->interval(), 1000);
    QVERIFY(m_board->m_mainPlayerWatchdog->isActive());

    m_board->switchMainstreamToCoreVideo(true);
    QVERIFY(m_board->m_mainStreamInCoreVideo);
    QVERIFY(m_context->classController->isMainStreamLiving(QStringLiteral("c1")));
    QVERIFY(!m_board->m_mainStreamCanvas->isHidden());
    QVERIFY(m_board->m_mainStreamPlayer->isPlaying());

    // A main stream that stopped plays again at the next tick.
    m_board->m_mainStreamPlayer->stop();
    m_board->m_mainPlayerWatchdog->setInterval(10);
    QTRY_VERIFY(m_board->m_mainStreamPlayer->isPlaying());

    m_board->switchMainstreamToCoreVideo(false);
    QVERIFY(!m_context->classController->isMainStreamLiving(QStringLiteral("c1")));
    m_board->switchMainstreamToCoreVideo(true);
    m_board->resetMainPlayerStatus(true);
    QVERIFY(!m_board->m_mainStreamInCoreVideo);
    QVERIFY(m_board->m_mainStreamCanvas->isHidden());
    QVERIFY(!m_board->m_mainStreamPlayer->isPlaying());
}

void tst_ClassBoardStreams::finishedClassReplaysTheChosenLine()
{
    setUp(QStringLiteral("student"), AppMode1vsN);
    m_context->setParameter(
            QStringLiteral("vodUrls"),
            QStringLiteral(
                    "https://127.0.0.1:1/a/v.m3u8?token=s3cret;;https://127.0.0.1:1/b/v.m3u8"));
    m_context->localData.insert(QStringLiteral("lastPlaybackChannelUrl"),
                                QStringLiteral("https://127.0.0.1:1/b/v.m3u8"));
    m_context->currentClass->status = 3;
    LogCapture logs;
    makeBoard();
    m_board->classStatusUpdated(m_context->currentClass);
    auto *replayer = m_board->findChild<ReplayerSpace::Replayer *>();
    QVERIFY(replayer);
    QCOMPARE(replayer->urls(), QStringList{"https://127.0.0.1:1/b/v.m3u8"});

    // Another line: the replay switches and the choice is kept.
    QSignalSpy switched(m_board, &ClassBoard::signal_playbackChannelChanged);
    Q_EMIT NotificationCenter::instance()->signal_vodUrlChanged(
            QStringLiteral("https://127.0.0.1:1/a/v.m3u8?token=s3cret"));
    QCOMPARE(switched.count(), 1);
    QCOMPARE(replayer->urls(), QStringList{"https://127.0.0.1:1/a/v.m3u8?token=s3cret"});
    QCOMPARE(m_context->getLocalData(QStringLiteral("lastPlaybackChannelUrl")),
             QStringLiteral("https://127.0.0.1:1/a/v.m3u8?token=s3cret"));
    QVERIFY(!logs.contains(QStringLiteral("s3cret")));
}

void tst_ClassBoardStreams::photoIsTakenByTheOwnSeat_data()
{
    QTest::addColumn<QString>("seatAt");
    QTest::addColumn<QString>("seatUser");
    QTest::addColumn<bool>("taken");

    QTest::newRow("own seat in the strip") << "docked"
                                           << "me" << true;
    QTest::newRow("own seat floating") << "floating"
                                       << "me" << true;
    QTest::newRow("only another user's seat") << "docked"
                                              << "s2" << false;
    QTest::newRow("no seat") << QString() << QString() << false;
}

void tst_ClassBoardStreams::photoIsTakenByTheOwnSeat()
{
    QFETCH(QString, seatAt);
    QFETCH(QString, seatUser);
    QFETCH(bool, taken);
    setUp(QStringLiteral("student"), AppMode1vsN);
    makeBoard();
    auto *seats = new TwoSeatsFrame(m_window.get());
    m_board->attachActorsPreviewFrame(seats, false);
    std::unique_ptr<CaptureAdapter> camera(StreamContext::createCameraCaptureAdapter());
    QVERIFY(camera);
    if (!seatAt.isEmpty()) {
        User *user = seatUser == QLatin1String("me")
                             ? m_context->currentUser.data()
                             : UserManager::soleInstance->addUser(
                                     seatUser, seatUser, "student", QString(), QString());
        auto seat = std::make_unique<PreviewVideoHolder>(
                user, VideoSourceCapture, camera.get(), nullptr, StreamType(3), false);
        (seatAt == QLatin1String("docked") ? seats->docked : seats->floating) = std::move(seat);
    }
    ZegoKitTest::takeJournal();
    LogCapture logs;

    Q_EMIT ExercisesManager::instance()->signal_makePhoto();
    QCOMPARE(ZegoKitTest::journalOf({"TakeSnapshotPreview"}).size(), taken ? 1 : 0);
    QCOMPARE(logs.contains(QStringLiteral("slot_makePhoto error nofind preview")), !taken);
}

void tst_ClassBoardStreams::coHostPreviewStaysAboveTheSharedScreen_data()
{
    QTest::addColumn<bool>("sharing");

    QTest::newRow("screen shared") << true;
    QTest::newRow("no share") << false;
}

void tst_ClassBoardStreams::coHostPreviewStaysAboveTheSharedScreen()
{
    QFETCH(bool, sharing);
    setUp(QStringLiteral("student"), AppModeLargeClass, true);
    m_context->setParameter(QStringLiteral("backupMixStream"), QStringLiteral("false"));
    makeBoard();
    m_window->show();
    m_board->streamAdded(announcement("s2", "student", "c1_s2_1", 3, 2));
    LianMaiPreviewFrame *frame = m_board->m_lianMaiPreviewFrame;
    QVERIFY(frame);
    // Something of the board's comes over the preview, as the shared screen's
    // frames do.
    auto *cover = new QWidget(m_board);
    cover->show();

    m_board->m_isScreenSharing = sharing;
    m_board->streamAdded(announcement("s3", "student", "c1_s3_1", 3, 2));
    QCOMPARE(m_board->m_lianMaiPreviewFrame, frame);
    // A floating seat is a tool window of its own, kept above the board and
    // whatever covers it.
    QVERIFY(frame->isWindow());
    QVERIFY(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(frame->isVisible());
}

void tst_ClassBoardStreams::playersOverTheEngineLimitAreReported_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<bool>("reported");

    // The ZEGO engine plays 100 streams at once.
    QTest::newRow("at the limit") << 100 << false;
    QTest::newRow("one over") << 101 << true;
}

void tst_ClassBoardStreams::playersOverTheEngineLimitAreReported()
{
    QFETCH(int, streams);
    QFETCH(bool, reported);
    setUp(QStringLiteral("teacher"), AppMode1vsN);
    makeBoard();
    LogCapture logs;

    for (int i = 0; i < streams; ++i) {
        const QString id = QStringLiteral("s%1").arg(i);
        m_board->streamAdded(announcement(id, "student", "c1_" + id + "_1", 3, 2));
    }
    QCOMPARE(m_board->m_playerEntries.size(), streams);
    QCOMPARE(logs.contains(
                     QStringLiteral("players over the engine's limit: %1 of 100").arg(streams)),
             reported);
}

QTEST_MAIN(tst_ClassBoardStreams)
#include "tst_classboardstreams.moc"
