#include "adapter/largeclasslinemanager.h"
#include "adapter/zegoadapter/zegoplayeradapter.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "controller/studentclasscontroller.h"
#include "controller/upplatformlistmanager.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "uisupport.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/previewframe/corevideoframe.h"
#include "view/scribbleviews/scribbleframe.h"
#include "zegotestengine.h"

#include <zegokittest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

// The teacher's large-class announcement: its CDN stream and its room streams.
QString teacherAnnouncement(const QString &cdnUrl, const QString &name = QStringLiteral("Tess"))
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", "t1"},
                              {"actorName", name},
                              {"actorType", "teacher"},
                              {"streamUrl", cdnUrl},
                              {"teacherStreamUrl", "c1_t1_cam"},
                              {"screenStreamUrl", ""},
                              {"streamType", "3"},
                              {"playMode", "1"},
                              {"streamService", "zego"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The teacher's announcement while a student co-hosts: its room streams.
QString teacherRoomStreams(const QString &cameraUrl, const QString &screenUrl)
{
    QJsonObject message
            = QJsonDocument::fromJson(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")).toUtf8())
                      .object();
    message.insert("teacherStreamUrl", cameraUrl);
    message.insert("screenStreamUrl", screenUrl);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString teacherLeave()
{
    return QStringLiteral(R"({"api":"leave","actorId":"t1","actorType":"teacher"})");
}

QString removal(const QString &streamUrl)
{
    return QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(streamUrl);
}

// The teacher's join as its client sends it, on the engine service.
QString teacherJoin(const QString &service)
{
    const QJsonObject message{{"api", "join"},
                              {"actorId", "t1"},
                              {"actorName", "Tess"},
                              {"actorType", "teacher"},
                              {"clientType", "mac"},
                              {"version", 160},
                              {"streamService", service},
                              {"msg_sender", "t1"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool toastShown(const QString &key)
{
    return toastShowsTextOf(key);
}

} // namespace

using StreamsStudentBoard = StudentBoardProbe<>;

class tst_StudentClassBoardStreams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void teacherLargeClassStreamIsPlayedOnce();
    void streamGivenUpOnPlaysAgainWhenAnnouncedAgain();
    void removalOfAnotherStreamKeepsTheLargeClass();
    void playStatusDrivesTheLineToasts_data();
    void playStatusDrivesTheLineToasts();
    void playErrorsShowUntilAGoodFrame();
    void joiningTeacherBringsItsEngine_data();
    void joiningTeacherBringsItsEngine();
    void coHostSeesTheTeacherRoomStreams();
    void joiningTeacherForgetsItsAnnouncement();
    void manualLineChoiceMasksTheClass();
    void leavingTeacherTakesItsGrants_data();
    void leavingTeacherTakesItsGrants();
    void largeClassViewCoversTheClassArea();
    void contentFlipsBetweenSlideAndVideo_data();
    void contentFlipsBetweenSlideAndVideo();
    void stageSeatAsksTheTeacherWhereItFloats_data();
    void stageSeatAsksTheTeacherWhereItFloats();

private:
    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    StreamsStudentBoard *m_board = nullptr;
};

void tst_StudentClassBoardStreams::initTestCase()
{
    qRegisterMetaType<const PlayerAdapter *>("const PlayerAdapter*");
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_StudentClassBoardStreams::init()
{
    ZegoKitTest::reset();
    QVERIFY(ZegoTestEngine::start());
    m_context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    m_context->appMode = AppModeLargeClass;
    LargeClassLineManager::soleInstance = new LargeClassLineManager;
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new StreamsStudentBoard(m_window.get());
    m_board->setup();
    m_board->resize(1024, 700);
}

void tst_StudentClassBoardStreams::cleanup()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_board = nullptr;
    m_room.reset();
    delete LargeClassLineManager::soleInstance;
    LargeClassLineManager::soleInstance = nullptr;
    QVERIFY(ZegoTestEngine::stop());
    ZegoKitTest::reset();
}

void tst_StudentClassBoardStreams::teacherLargeClassStreamIsPlayedOnce()
{
    m_board->streamAdded(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")));
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));
    QCOMPARE(m_board->m_teacherCameraStreamUrl, QStringLiteral("c1_t1_cam"));

    // A second announcement while not co-hosting plays nothing more: only
    // what the board remembers of the teacher's streams changes.
    const QString second = teacherAnnouncement(QStringLiteral("c1_t1_cdn2"), "Tess B");
    m_board->streamAdded(second);
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    QCOMPARE(m_board->m_playerEntries.constFirst()->streamUrl, QStringLiteral("c1_t1_cdn1"));
    QCOMPARE(m_board->m_largeClassStreamJson, second);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));

    // The first frame shows the stream.
    m_board->onFirstVideoFrameDecoded(QStringLiteral("c1_t1_cdn1"));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("firstVideoFrameDecoded"));
}

void tst_StudentClassBoardStreams::streamGivenUpOnPlaysAgainWhenAnnouncedAgain()
{
    // The mix announced before the room server runs it: every try fails,
    // and the player gives up.
    ZegoPlayerAdapterInner::setRetryDelayMs(10);
    const auto restoreDelay = qScopeGuard([] {
        ZegoPlayerAdapterInner::setRetryDelayMs(ZegoPlayerAdapterInner::defaultRetryDelayMs);
    });
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), ZegoKitTest::ErrorPlayStreamNotExist);
    const QString announced = teacherAnnouncement(QStringLiteral("c1_t1_cdn1"));
    m_board->streamAdded(announced);
    QTRY_COMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 6);
    QVERIFY(ZegoKitTest::flush());
    QCOMPARE(ZegoKitTest::journalOf({"PlayStream"}).size(), 6);

    // Announced again once it runs, it is played again.
    ZegoKitTest::setAnswerCode(QStringLiteral("PlayStream"), 0);
    ZegoKitTest::takeJournal();
    m_board->streamAdded(announced);
    QTRY_VERIFY(!ZegoKitTest::journalOf({"PlayStream"}).isEmpty());
    QCOMPARE(m_board->m_playerEntries.size(), 1);

    // Once it shows, an announcement leaves its player alone.
    QTRY_COMPARE(m_board->m_contentStateKey, QStringLiteral("firstVideoFrameDecoded"));
    ZegoKitTest::takeJournal();
    m_board->streamAdded(announced);
    QVERIFY(ZegoKitTest::flush());
    QVERIFY(ZegoKitTest::journalOf({"PlayStream", "StopPlayStream"}).isEmpty());
}

void tst_StudentClassBoardStreams::removalOfAnotherStreamKeepsTheLargeClass()
{
    const QString announced = teacherAnnouncement(QStringLiteral("c1_t1_cdn1"));
    m_board->streamAdded(announced);
    m_board->onLargeClassPlayStatus(1, 0);
    QVERIFY(m_board->m_largeClassLineSwitching);

    m_board->streamRemoved(removal(QStringLiteral("c1_s2_1")));
    QCOMPARE(m_board->m_largeClassStreamJson, announced);
    QVERIFY(m_board->m_largeClassLineSwitching);

    m_board->streamRemoved(removal(QStringLiteral("c1_t1_cdn1")));
    QVERIFY(m_board->m_playerEntries.isEmpty());
    QVERIFY(m_board->m_largeClassStreamJson.isEmpty());
    QVERIFY(m_board->m_teacherCameraStreamUrl.isEmpty());
    QVERIFY(!m_board->m_largeClassLineSwitching);
    // A new announcement is a first one again.
    m_board->streamAdded(announced);
    QCOMPARE(m_board->m_playerEntries.size(), 1);
}

void tst_StudentClassBoardStreams::playStatusDrivesTheLineToasts_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("switching");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("closed");

    QTest::newRow("automatic change starts")
            << QList<int>{1} << true << "autoChangeLineStart" << QString();
    QTest::newRow("change finishes")
            << QList<int>{1, 8} << false << QString() << "autoChangeLineStart";
    QTest::newRow("serious buffering") << QList<int>{2} << false << "seriousBuffer" << QString();
    QTest::newRow("too many changes")
            << QList<int>{3} << false << "changeLineOverTimes" << QString();
    QTest::newRow("too many changes, then over")
            << QList<int>{3, 7} << false << QString() << "changeLineOverTimes";
    QTest::newRow("line tip") << QList<int>{5} << false << "changTtips" << QString();
    QTest::newRow("line tip closed") << QList<int>{5, 6} << false << QString() << "changTtips";
    QTest::newRow("codes without reaction")
            << QList<int>{4, 9, -1} << false << QString() << QString();
}

void tst_StudentClassBoardStreams::playStatusDrivesTheLineToasts()
{
    QFETCH(QList<int>, statuses);
    QFETCH(bool, switching);
    QFETCH(QString, shown);
    QFETCH(QString, closed);
    for (int status : statuses)
        m_board->onLargeClassPlayStatus(status, 0);
    QCOMPARE(m_board->m_largeClassLineSwitching, switching);
    if (!shown.isEmpty())
        QTRY_VERIFY(toastShown(shown));
    if (!closed.isEmpty())
        QTRY_VERIFY(!toastShown(closed));
}

void tst_StudentClassBoardStreams::playErrorsShowUntilAGoodFrame()
{
    m_board->streamAdded(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")));
    m_board->onLargeClassPlayError(1);
    m_board->onLargeClassPlayError(2);
    m_board->onLargeClassPlayError(7);
    QTRY_VERIFY(toastShown(QStringLiteral("largeClassPlayError_Network")));
    QVERIFY(toastShown(QStringLiteral("largeClassPlayError_NoStream")));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));

    m_board->onLargeClassPlayError(0);
    QTRY_VERIFY(!toastShown(QStringLiteral("largeClassPlayError_Network")));
    QTRY_VERIFY(!toastShown(QStringLiteral("largeClassPlayError_NoStream")));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("firstVideoFrameDecoded"));
}

void tst_StudentClassBoardStreams::joiningTeacherBringsItsEngine_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("follows");

    QTest::newRow("ongoing class, other engine") << int(AppMode1vsN) << 2 << "trtc" << true;
    QTest::newRow("waiting class, other engine") << int(AppModeSmallClass) << 1 << "trtc" << true;
    QTest::newRow("same engine") << int(AppMode1vsN) << 2 << "zego" << false;
    QTest::newRow("no engine named") << int(AppMode1vsN) << 2 << "" << false;
    QTest::newRow("finished class") << int(AppMode1vsN) << 3 << "trtc" << false;
    QTest::newRow("large class") << int(AppModeLargeClass) << 2 << "trtc" << false;
}

void tst_StudentClassBoardStreams::joiningTeacherBringsItsEngine()
{
    QFETCH(int, appMode);
    QFETCH(int, status);
    QFETCH(QString, service);
    QFETCH(bool, follows);
    m_context->appMode = appMode;
    m_context->currentClass->status = status;
    QSignalSpy leaves(m_board, &ClassBoard::signal_leave);

    const User *joined = m_board->userJoined(teacherJoin(service));
    QCOMPARE(joined == nullptr, follows);
    QCOMPARE(m_room->im.receivingStopped, follows);
    if (follows) {
        // The switch comes after the handler returned: the board leaves to
        // enter again on the teacher's engine.
        QCOMPARE(leaves.count(), 0);
        QTRY_COMPARE(leaves.count(), 1);
        QCOMPARE(leaves.constFirst().at(1).value<eLeaveFrom>(), eLeaveFromStreamSdkChanged);
        QCOMPARE(m_context->getParameter(QStringLiteral("streamService")), service);
    } else {
        QCOMPARE(joined->id, QStringLiteral("t1"));
    }
}

void tst_StudentClassBoardStreams::coHostSeesTheTeacherRoomStreams()
{
    m_board->streamAdded(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")));
    m_context->classController->setLianMai(true);

    // The teacher shares its screen: the co-host plays it directly.
    m_board->streamAdded(teacherRoomStreams(QString(), QStringLiteral("c1_t1_screen")));
    QCOMPARE(m_board->m_playerEntries.size(), 2);
    const PlayerEntry *screen = m_board->m_playerEntries.constLast();
    QCOMPARE(screen->streamUrl, QStringLiteral("c1_t1_screen"));
    QCOMPARE(int(screen->streamType), int(StreamType_Screen));
    QCOMPARE(m_context->classController->getLargeClassPlayUrl(), QStringLiteral("c1_t1_screen"));
    // Announced again, the same share is not played twice.
    m_board->streamAdded(teacherRoomStreams(QString(), QStringLiteral("c1_t1_screen")));
    QCOMPARE(m_board->m_playerEntries.size(), 2);

    // The share ends and the camera is back: the screen's player goes.
    m_board->streamAdded(teacherRoomStreams(QStringLiteral("c1_t1_cam"), QString()));
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    QCOMPARE(m_board->m_playerEntries.constFirst()->streamUrl, QStringLiteral("c1_t1_cdn1"));
    QCOMPARE(m_context->classController->getLargeClassPlayUrl(), QStringLiteral("c1_t1_cam"));
}

void tst_StudentClassBoardStreams::joiningTeacherForgetsItsAnnouncement()
{
    m_board->streamAdded(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")));
    QVERIFY(m_board->userJoined(teacherJoin(QStringLiteral("zego"))));
    QVERIFY(m_board->m_largeClassStreamJson.isEmpty());
    QVERIFY(m_board->m_teacherCameraStreamUrl.isEmpty());

    // Its next announcement is a first one: the stream plays on.
    const QString again = teacherAnnouncement(QStringLiteral("c1_t1_cdn1"));
    m_board->streamAdded(again);
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    QCOMPARE(m_board->m_largeClassStreamJson, again);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("largeClassStreamAdded"));
}

void tst_StudentClassBoardStreams::manualLineChoiceMasksTheClass()
{
    m_board->streamAdded(teacherAnnouncement(QStringLiteral("c1_t1_cdn1")));
    m_board->onChangeStreamCDN(QStringLiteral("c1_t1_cdn1"), QStringLiteral("c1_t1_cdn2"));
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("chaningStreamServiceHint"));
    QVERIFY(m_board->m_largeClassLineSwitching);
    QTRY_VERIFY(toastShown(QStringLiteral("changeLineStart")));
    QCOMPARE(m_context->getLocalData(QStringLiteral("lastPlayCdnForLargeClass")),
             QStringLiteral("c1_t1_cdn2"));
    // The line change ends as an automatic one does.
    m_board->onLargeClassPlayStatus(8, 0);
    QVERIFY(!m_board->m_largeClassLineSwitching);
}

void tst_StudentClassBoardStreams::leavingTeacherTakesItsGrants_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<bool>("ownMicrophoneMuted");
    QTest::addColumn<bool>("playErrorsShown");

    QTest::newRow("super small class") << int(AppModeSmallClass) << "super" << true << true;
    QTest::newRow("partial small class") << int(AppModeSmallClass) << "partial" << false << true;
    QTest::newRow("large class") << int(AppModeLargeClass) << "" << false << false;
    QTest::newRow("one-to-N") << int(AppMode1vsN) << "" << false << true;
}

void tst_StudentClassBoardStreams::leavingTeacherTakesItsGrants()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(bool, ownMicrophoneMuted);
    QFETCH(bool, playErrorsShown);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    QVERIFY(m_board->userJoined(teacherJoin(QStringLiteral("zego"))));
    m_board->onLargeClassPlayError(1);
    QTRY_VERIFY(toastShown(QStringLiteral("largeClassPlayError_Network")));
    DeviceController *devices = m_context->classController->getDeviceController();
    // The joining teacher takes back what it controls: in a super small class
    // the student speaks only once the teacher opens the microphone.
    QCOMPARE(devices->isAudioMuted(QString()), smallClassMode == QLatin1String("super"));
    devices->onAudioMuted(QStringLiteral("me"), false, false, QStringLiteral("t1"));
    QVERIFY(!devices->isAudioMuted(QString()));

    // A student's leave changes nothing.
    QCOMPARE(m_board->userLeft(QStringLiteral(R"({"api":"leave","actorId":"s2"})")),
             QStringLiteral("s2"));
    QCOMPARE(m_context->classController->getTeacherJoined(), true);

    QCOMPARE(m_board->userLeft(teacherLeave()), QStringLiteral("t1"));
    QCOMPARE(m_context->classController->getTeacherJoined(), false);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("teacherOutofClassRoom"));
    QCOMPARE(devices->isAudioMuted(QString()), ownMicrophoneMuted);
    QTRY_COMPARE(toastShown(QStringLiteral("largeClassPlayError_Network")), playErrorsShown);
}

void tst_StudentClassBoardStreams::largeClassViewCoversTheClassArea()
{
    m_window->show();
    QVERIFY(m_board->m_largeClassFrame);
    m_board->changeToNormalLargeClassView();
    // The class area floats as a window of its own: both meet on the screen.
    const QWidget *core = m_board->m_coreVideoFrame;
    const QWidget *area = m_board->m_largeClassFrame;
    QCOMPARE(QRect(core->mapToGlobal(QPoint(0, 0)), core->size()),
             QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
    QVERIFY(m_board->m_largeClassActorNameLabel->isVisible());
}

void tst_StudentClassBoardStreams::contentFlipsBetweenSlideAndVideo_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<bool>("drawingLayer");

    QTest::newRow("waiting class") << 1 << false << true;
    QTest::newRow("ongoing, not allowed to draw") << 2 << false << false;
    QTest::newRow("ongoing, allowed to draw") << 2 << true << true;
}

void tst_StudentClassBoardStreams::contentFlipsBetweenSlideAndVideo()
{
    QFETCH(int, status);
    QFETCH(bool, authorized);
    QFETCH(bool, drawingLayer);
    m_context->appMode = AppMode1vsN;
    m_context->currentClass->status = status;
    UserManager::soleInstance->getUserState(QStringLiteral("me"))
            ->setAuthorize(authorized, true, false);
    m_window->show();
    QVERIFY(m_board->m_scribbleFrame);

    m_board->flipContentToVideo();
    QVERIFY(!m_board->m_slideFrame->isVisible());
    QVERIFY(m_board->m_coreVideoFrame->isVisible());
    QVERIFY(!m_board->m_scribbleFrame->isVisible());

    m_board->flipContentToSlide();
    QVERIFY(m_board->m_slideFrame->isVisible());
    QVERIFY(!m_board->m_coreVideoFrame->isVisible());
    QCOMPARE(m_board->m_scribbleFrame->isVisible(), drawingLayer);
}

void tst_StudentClassBoardStreams::stageSeatAsksTheTeacherWhereItFloats_data()
{
    QTest::addColumn<bool>("onStage");
    QTest::addColumn<bool>("teacherHere");
    QTest::addColumn<bool>("asked");

    QTest::newRow("seat on stage") << true << true << true;
    QTest::newRow("seat off stage") << false << true << false;
    QTest::newRow("no teacher to ask") << true << false << false;
}

void tst_StudentClassBoardStreams::stageSeatAsksTheTeacherWhereItFloats()
{
    QFETCH(bool, onStage);
    QFETCH(bool, teacherHere);
    QFETCH(bool, asked);
    m_context->appMode = AppMode1vsN;
    if (teacherHere)
        QVERIFY(m_board->userJoined(teacherJoin(QStringLiteral("zego"))));
    m_board->m_upplatformListManager->changUpPlatform(QStringLiteral("s2"), onStage);

    m_board->streamAdded(QStringLiteral(
            R"({"api":"addStream","roomId":"c1","actorId":"s2","actorName":"Sue",)"
            R"("actorType":"student","streamUrl":"c1_s2_cam","streamType":"3","playMode":"2"})"));
    QCOMPARE(m_board->m_playerEntries.size(), 1);
    const QList<QJsonObject> requests = m_room->sent(QStringLiteral("requestStreamGeometry"));
    QCOMPARE(requests.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(requests.constFirst().value("actorId").toString(), QStringLiteral("s2"));
        QCOMPARE(requests.constFirst().value("streamUrl").toString(), QStringLiteral("c1_s2_cam"));
        QCOMPARE(m_room->im.messages.constLast().target, QStringLiteral("t1"));
    }
}

QTEST_MAIN(tst_StudentClassBoardStreams)
#include "tst_studentclassboardstreams.moc"
