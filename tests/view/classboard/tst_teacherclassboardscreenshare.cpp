#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/screenshare/screensharemanager.h"
#include "reportrecorder.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/framebase.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/sharescreenview/sharescreenbutton.h"
#include "view/sharescreenview/sharescreenwidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QString kHint = QStringLiteral("ShareScreenOnCourseware");

// A camera that notes its stops and starts with how many messages the
// session had been handed by then, to read them in order with the messages.
class JournalCamera : public TestCameraAdapter
{
public:
    explicit JournalCamera(const QList<LoopbackImSession::Message> &messages)
        : m_messages(messages)
    {}

    void start() override
    {
        events.append({QStringLiteral("camera start"), m_messages.size()});
        TestCameraAdapter::start();
    }
    void stop() override
    {
        events.append({QStringLiteral("camera stop"), m_messages.size()});
        TestCameraAdapter::stop();
    }

    QList<QPair<QString, int>> events;

private:
    const QList<LoopbackImSession::Message> &m_messages;
};

// A screen capture that counts its starts and keeps the sound choice.
class CountingScreen : public TestScreenAdapter
{
public:
    void start() override
    {
        ++starts;
        TestScreenAdapter::start();
    }
    void setAudioSpeakerCapture(bool capture, const char *) override { computerSound = capture; }
    bool sending() const { return m_sendStreamEnabled; }

    int starts = 0;
    bool computerSound = false;
};

// A seat container that notes what the board asks of its seats.
class RecordingSeats : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    void onSharingScreen() override { calls << QStringLiteral("onSharingScreen"); }
    void showAllSeatFrames(bool show) override
    {
        calls << QStringLiteral("showAllSeatFrames %1").arg(show);
    }
    void teahcerSeatShowImage(const QString &teacherName) override
    {
        calls << QStringLiteral("teacherImage ") + teacherName;
    }
    void recoverTeacherSeatShowDefaultImage() override { calls << QStringLiteral("teacherCamera"); }

    QStringList calls;
};

} // namespace

using ShareBoard = TeacherBoardProbe<>;

/*
 * The teacher shares the screen: the choice of path, the order in which the
 * screen stream replaces the camera and the camera comes back, as the stream
 * session is handed the messages, and the test engine's screen capture.
 */
class tst_TeacherClassBoardScreenShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pathChoice_data();
    void pathChoice();
    void startsAndEndsOnce();
    void cancelledChooserKeepsTheManager();
    void redPacketGameHoldsTheShare();
    void coHostLinkGuardsTheShare_data();
    void coHostLinkGuardsTheShare();
    void areaShareTakesTheCameraPlace();
    void newPathBringsTheCameraBack_data();
    void newPathBringsTheCameraBack();
    void endWhileLeavingLeavesTheRest();
    void largeClassPublishesTheStreamSet();
    void pictureCoversTheCourseware_data();
    void pictureCoversTheCourseware();

private:
    void chooseNewPath(bool newPath);
    // The stream announcements handed to the session, with the camera's
    // stops and starts in between: "addStream <url> <type> <mode>",
    // "removeStream <url>", "camera stop".
    QStringList timeline() const;
    QString cameraUrl() const { return m_context->classController->getCameraPublishUrl(); }
    QString screenUrl() const { return m_context->classController->getScreenPublishUrl(); }
    QLabel *hint() const { return m_board->findChild<QLabel *>(kHint); }

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<JournalCamera> m_camera;
    std::unique_ptr<CountingScreen> m_screen;
    ShareBoard *m_board = nullptr;
    bool m_chooserAnswer = true;
    int m_chooserRuns = 0;
};

void tst_TeacherClassBoardScreenShare::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_TeacherClassBoardScreenShare::init()
{
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_context = enterOngoingClass(m_loopback, QStringLiteral("teacher"));
    m_context->currentClass->teacherName = QStringLiteral("Tess");
    m_context->classController->bindClassEntry(m_context->currentClass);
    StreamContextManager::instance()->currentStreamService = QStringLiteral("zego");
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("teacher"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1280, 760);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
    m_chooserAnswer = true;
    m_chooserRuns = 0;
    ScreenshareManager::setSourceChooser(
            [this](QWidget *,
                   const QVector<ScreenShareCaptureSourceInfo> &screens,
                   const QVector<ScreenShareCaptureSourceInfo> &,
                   ScreenShareCaptureSourceInfo &chosen) {
                ++m_chooserRuns;
                if (!screens.isEmpty())
                    chosen = screens.first();
                return m_chooserAnswer;
            });

    m_board = new ShareBoard(m_mainWindow.get());
    m_board->setup();
    m_board->resize(1280, 720);
    m_board->streamContextInitialized();
    // The camera runs and is published, as in a class that is on.
    m_camera = std::make_unique<JournalCamera>(m_room->im.messages);
    m_camera->start();
    m_camera->events.clear();
    m_screen = std::make_unique<CountingScreen>();
    m_board->m_cameraCapture = m_camera.get();
    m_board->m_screenCapture = m_screen.get();
    m_room->stream.addStream(
            cameraUrl(), StreamType(StreamType_Video | StreamType_Audio), StreamPlayMode_Seat);
    m_room->im.messages.clear();
    m_mainWindow->show();
}

void tst_TeacherClassBoardScreenShare::cleanup()
{
    ScreenshareManager::setSourceChooser({});
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    m_mainWindow.reset();
    m_camera.reset();
    m_screen.reset();
    m_room.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    // The frames and managers the board let go of on its end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_TeacherClassBoardScreenShare::chooseNewPath(bool newPath)
{
    m_context->setParameter(QStringLiteral("newScreenshare"),
                            newPath ? QStringLiteral("1") : QStringLiteral("0"));
    m_board->CalcNewScreenshareParam();
    QCOMPARE(m_context->newScreenshareFlag, newPath);
}

QStringList tst_TeacherClassBoardScreenShare::timeline() const
{
    const QList<LoopbackImSession::Message> &messages = m_room->im.messages;
    QStringList lines;
    int event = 0;
    for (int i = 0; i <= messages.size(); ++i) {
        while (event < m_camera->events.size() && m_camera->events.at(event).second == i)
            lines << m_camera->events.at(event++).first;
        if (i == messages.size())
            break;
        const QJsonObject message
                = QJsonDocument::fromJson(messages.at(i).message.toUtf8()).object();
        const QString api = message.value("api").toString();
        const QString url = message.value("streamUrl").toString();
        if (api == QLatin1String("removeStream"))
            lines << QStringLiteral("removeStream ") + url;
        else if (api == QLatin1String("addStream") || api == QLatin1String("changeStream"))
            lines << QStringLiteral("%1 %2 %3 %4")
                             .arg(api,
                                  url,
                                  message.value("streamType").toVariant().toString(),
                                  message.value("playMode").toVariant().toString());
    }
    return lines;
}

void tst_TeacherClassBoardScreenShare::pathChoice_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("newPath");
    QTest::addColumn<bool>("engineCapture");

    QTest::newRow("parameter missing")
            << int(AppMode1vsN) << "1vsN" << QString() << "zego" << true << true;
    QTest::newRow("parameter 0") << int(AppMode1vsN) << "1vsN"
                                 << "0"
                                 << "zego" << false << false;
    QTest::newRow("parameter 1") << int(AppMode1vsN) << "1vsN"
                                 << "1"
                                 << "trtc" << true << true;
    QTest::newRow("small class") << int(AppModeSmallClass) << "smallClass" << QString() << "zego"
                                 << true << true;
    QTest::newRow("large-group class, parameter missing")
            << int(AppModeSmallClass) << "largeGroupClass" << QString() << "zego" << false << true;
    QTest::newRow("large-group class, parameter 1") << int(AppModeSmallClass) << "largeGroupClass"
                                                    << "1"
                                                    << "zego" << false << true;
    QTest::newRow("engine without capture")
            << int(AppMode1vsN) << "1vsN" << QString() << "qx" << true << false;
}

void tst_TeacherClassBoardScreenShare::pathChoice()
{
    QFETCH(int, appMode);
    QFETCH(QString, scenario);
    QFETCH(QString, parameter);
    QFETCH(QString, engine);
    QFETCH(bool, newPath);
    QFETCH(bool, engineCapture);
    m_context->currentClass->setScenario(scenario);
    m_context->appMode = appMode;
    m_context->setParameter(QStringLiteral("newScreenshare"), parameter);
    StreamContextManager::instance()->currentStreamService = engine;
    m_context->newScreenshareFlag = !newPath;
    m_context->newScreenshareTrtcFlag = !engineCapture;

    m_board->CalcNewScreenshareParam();
    QCOMPARE(m_context->newScreenshareFlag, newPath);
    QCOMPARE(m_context->newScreenshareTrtcFlag, engineCapture);
}

void tst_TeacherClassBoardScreenShare::startsAndEndsOnce()
{
    chooseNewPath(true);
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);
    QSignalSpy recordTypes(m_board, &TeacherClassBoard::signal_updateRecordType);
    QSignalSpy revoked(m_board, &TeacherClassBoard::signal_revokeAuthorizeAllUsers);

    // Nothing to end yet.
    m_board->unshareScreen();
    QCOMPARE(unshared.count() + recordTypes.count(), 0);

    m_board->onShareScreen();
    QVERIFY(m_board->m_isScreenSharing);
    QVERIFY(m_context->classController->isScreenSharing());
    QVERIFY(m_mainWindow->isScreenShared());
    QCOMPARE(revoked.count(), 1);
    QCOMPARE(m_screen->starts, 1);
    // A second start while sharing asks nothing and sends nothing.
    const int sent = m_room->im.messages.size();
    m_board->onShareScreen();
    QCOMPARE(m_chooserRuns, 1);
    QCOMPARE(revoked.count(), 1);
    QCOMPARE(m_room->im.messages.size(), sent);

    m_board->unshareScreen();
    QVERIFY(!m_board->m_isScreenSharing);
    QVERIFY(!m_context->classController->isScreenSharing());
    QVERIFY(!m_mainWindow->isScreenShared());
    QVERIFY(!m_board->m_screenshareManager);
    QVERIFY(m_screen->isStoped());
    // A second end finds nothing to end.
    m_board->unshareScreen();
    QCOMPARE(unshared.count(), 1);
    QCOMPARE(recordTypes.count(), 2);
    QCOMPARE(recordTypes.at(0).at(0).toInt(), 0);
    QCOMPARE(recordTypes.at(1).at(0).toInt(), 1);
}

void tst_TeacherClassBoardScreenShare::cancelledChooserKeepsTheManager()
{
    chooseNewPath(true);
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);
    QSignalSpy recordTypes(m_board, &TeacherClassBoard::signal_updateRecordType);
    m_chooserAnswer = false;

    m_board->onShareScreen();
    QCOMPARE(unshared.count(), 1);
    QCOMPARE(recordTypes.count(), 0);
    QVERIFY(!m_board->m_isScreenSharing);
    QVERIFY(m_room->im.messages.isEmpty());
    const QPointer<ScreenshareManager> manager = m_board->m_screenshareManager;
    QVERIFY(manager);

    // The next start asks again, with the same manager.
    m_chooserAnswer = true;
    m_board->onShareScreen();
    QCOMPARE(m_chooserRuns, 2);
    QCOMPARE(m_board->m_screenshareManager, manager);
    QVERIFY(m_board->m_isScreenSharing);
    QCOMPARE(unshared.count(), 1);
}

void tst_TeacherClassBoardScreenShare::coHostLinkGuardsTheShare_data()
{
    QTest::addColumn<QString>("backupMixStream");
    QTest::addColumn<QString>("userType");
    QTest::addColumn<bool>("shares");

    QTest::newRow("backup mix, teacher") << "true"
                                         << "teacher" << true;
    QTest::newRow("no backup mix") << QString() << "teacher" << false;
    QTest::newRow("backup mix, student user") << "true"
                                              << "student" << false;
}

void tst_TeacherClassBoardScreenShare::coHostLinkGuardsTheShare()
{
    QFETCH(QString, backupMixStream);
    QFETCH(QString, userType);
    QFETCH(bool, shares);
    m_context->appMode = AppModeLargeClass;
    m_context->currentClass->needLianMai = true;
    m_context->setParameter(QStringLiteral("backupMixStream"), backupMixStream);
    m_context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"me","name":"Me","type":"%1"})").arg(userType));
    chooseNewPath(false);
    m_context->classController->setLianMai(true);
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);

    m_board->onShareScreen();
    QCOMPARE(m_board->m_isScreenSharing, shares);
    QCOMPARE(toastShowsTextOf(QStringLiteral("forbitShareScreenOnLianMai")), !shares);
    QCOMPARE(unshared.count(), 0);
    if (!shares)
        return;

    // Without the backup mix the running link holds the share as well.
    m_context->setParameter(QStringLiteral("backupMixStream"), QString());
    m_board->unshareScreen();
    QVERIFY(m_board->m_isScreenSharing);
    QVERIFY(toastShowsTextOf(QStringLiteral("stopShareScreenOnLianMai")));
    QCOMPARE(unshared.count(), 0);
}

// The game window covers what would be shared: a share neither starts nor
// ends while it shows.
void tst_TeacherClassBoardScreenShare::redPacketGameHoldsTheShare()
{
    chooseNewPath(false);
    DialogAnswerer answerer;
    RedPacketDialog *game = m_board->redPacket()->game(m_mainWindow.get());
    game->show();
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);

    m_board->onShareScreen();
    QVERIFY(!m_board->m_isScreenSharing);
    QCOMPARE(unshared.count(), 1);
    QCOMPARE(answerer.count(), 1);
    QVERIFY(answerer.texts().first().contains(QLatin1String("before sharing the screen")));

    game->hide();
    m_board->onShareScreen();
    QVERIFY(m_board->m_isScreenSharing);
    game->show();
    m_board->onSharedScreenCancelled();
    QVERIFY(m_board->m_isScreenSharing);
    QCOMPARE(answerer.count(), 2);
    QVERIFY(answerer.texts().last().contains(QLatin1String("before ending the screen share")));

    game->hide();
    m_board->onSharedScreenCancelled();
    QVERIFY(!m_board->m_isScreenSharing);
    delete game;
}

void tst_TeacherClassBoardScreenShare::areaShareTakesTheCameraPlace()
{
    chooseNewPath(false);
    auto *seats = new RecordingSeats(m_board);
    seats->setFixedHeight(120);
    m_board->attachActorsPreviewFrame(seats, true);
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);
    ReportRecorder reports;

    m_board->onShareScreen();
    QCOMPARE(timeline(),
             (QStringList{"removeStream " + cameraUrl(),
                          "camera stop",
                          "addStream " + screenUrl() + " 6 1"}));
    QCOMPARE(m_screen->publishStreamId(), screenUrl());
    QVERIFY(m_screen->sending());
    QCOMPARE(m_chooserRuns, 0);
    QVERIFY(m_board->m_shareScreenWidget);
    QVERIFY(m_board->m_shareScreenWidget->isVisible());
    // The capture runs on the frame's area, without the computer's sound.
    const QRect area = m_board->m_shareScreenWidget->getShareArea();
    QVERIFY(area.width() > 0 && area.height() > 0);
    QCOMPARE(m_board->m_shareArea, area);
    QCOMPARE(m_screen->starts, 1);
    QCOMPARE(m_screen->captureContent().screenPos, area.topLeft());
    QCOMPARE(m_screen->captureContent().screenSize, area.size());
    QVERIFY(!m_screen->computerSound);
    QVERIFY(!m_context->classController->isShareComputerSound());
    QCOMPARE(seats->calls, (QStringList{"onSharingScreen", "teacherImage Tess"}));
    QVERIFY(hint() && hint()->isVisible());
    QVariantList click;
    for (const QVariantList &call : reports.arguments(QStringLiteral("ReportUserOptWithParas")))
        if (call.value(1).toString() == QLatin1String("52"))
            click = call;
    QCOMPARE(click.value(0).toString(), QStringLiteral("common"));
    QCOMPARE(click.value(2).toString(), QStringLiteral("screen_share"));
    using Params = QMap<QString, QString>;
    QCOMPARE(click.value(3).value<Params>().value("btn_name"), QStringLiteral("startshare"));
    QCOMPARE(click.value(4).toString(), QStringLiteral("screen_share_btn_click"));

    // An area without width neither moves nor restarts the capture.
    m_board->onSharedScreenUpdated(10, 10, 0, 50);
    QCOMPARE(m_screen->captureContent().screenPos, area.topLeft());
    QCOMPARE(m_screen->starts, 1);

    // Moving the frame moves the running capture at the drop.
    m_board->m_shareScreenWidget->move(m_board->m_shareScreenWidget->pos() + QPoint(-30, 20));
    m_board->m_shareScreenWidget->onMoveFinished();
    QTRY_COMPARE(m_screen->captureContent().screenPos, area.topLeft() + QPoint(-30, 20));
    QCOMPARE(m_board->m_shareArea.size(), area.size());
    QCOMPARE(m_screen->starts, 1);

    // The teacher ends the share at the frame: the camera takes its place back.
    m_room->im.messages.clear();
    m_camera->events.clear();
    auto *stop = m_board->m_shareScreenWidget->findChild<ShareScreenButton *>("endShareButton");
    QVERIFY(stop);
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(timeline(),
             (QStringList{"removeStream " + screenUrl(),
                          "camera start",
                          "addStream " + cameraUrl() + " 3 2"}));
    QVERIFY(!m_board->m_isScreenSharing);
    QVERIFY(m_screen->isStoped());
    QVERIFY(!m_camera->isStoped());
    QCOMPARE(unshared.count(), 1);
    QVERIFY(!m_board->m_shareScreenWidget);
    QVERIFY(m_board->m_shareArea.isNull());
    QVERIFY(!hint());
    QCOMPARE(seats->calls.last(), QStringLiteral("teacherCamera"));
    QVERIFY(!m_mainWindow->isScreenShared());
}

void tst_TeacherClassBoardScreenShare::newPathBringsTheCameraBack_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("cameraSteps");

    QTest::newRow("zego") << "zego" << QStringList{"camera stop", "camera start"};
    QTest::newRow("trtc") << "trtc" << QStringList{};
}

void tst_TeacherClassBoardScreenShare::newPathBringsTheCameraBack()
{
    QFETCH(QString, engine);
    QFETCH(QStringList, cameraSteps);
    StreamContextManager::instance()->currentStreamService = engine;
    chooseNewPath(true);

    m_board->onShareScreen();
    // The camera goes on beside the screen.
    QCOMPARE(timeline(), QStringList{"addStream " + screenUrl() + " 6 1"});
    QCOMPARE(m_screen->starts, 1);
    // The capture sends what the students are told to play.
    QCOMPARE(m_screen->publishStreamId(), screenUrl());
    QVERIFY(m_screen->sending());

    m_room->im.messages.clear();
    m_board->unshareScreen();
    QCOMPARE(timeline(),
             QStringList{"removeStream " + screenUrl()} + cameraSteps
                     + QStringList{"addStream " + cameraUrl() + " 3 2"});
    QVERIFY(!m_camera->isStoped());
}

void tst_TeacherClassBoardScreenShare::endWhileLeavingLeavesTheRest()
{
    chooseNewPath(false);
    QSignalSpy unshared(m_board, &TeacherClassBoard::signal_unShareScreen);
    m_board->onShareScreen();
    m_room->im.messages.clear();
    m_camera->events.clear();

    m_board->m_leaveFrom = eLeaveFromHeaderBar;
    m_board->unshareScreen();
    QVERIFY(!m_board->m_isScreenSharing);
    QVERIFY(!m_board->m_shareScreenWidget);
    QVERIFY(!m_mainWindow->isScreenShared());
    // The leave and the reset end the streams and the camera.
    QCOMPARE(timeline(), QStringList{});
    QVERIFY(m_camera->isStoped());
    QCOMPARE(unshared.count(), 0);
}

void tst_TeacherClassBoardScreenShare::largeClassPublishesTheStreamSet()
{
    m_context->appMode = AppModeLargeClass;
    chooseNewPath(false);
    m_board->m_slideControlBarContainer->show();

    m_board->onShareScreen();
    const QList<QJsonObject> announced = m_room->sent(QStringLiteral("addStream"));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.constFirst().value("streamUrl").toString(),
             m_context->classController->getLargeClassMixStreamId());
    QVERIFY(m_camera->events.isEmpty());
    QVERIFY(m_board->m_slideControlBarContainer->isHidden());
    QVERIFY(!hint());
    QCOMPARE(m_screen->starts, 1);

    m_room->im.messages.clear();
    m_board->unshareScreen();
    // The camera was never taken off: nothing to bring back.
    QVERIFY(m_room->sent(QStringLiteral("removeStream")).isEmpty());
    QVERIFY(m_camera->events.isEmpty());
    QVERIFY(!m_screen->isStoped());
}

void tst_TeacherClassBoardScreenShare::pictureCoversTheCourseware_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("belowTheSeats");

    QTest::newRow("one-to-N") << int(AppMode1vsN) << false;
    QTest::newRow("small class") << int(AppModeSmallClass) << true;
}

void tst_TeacherClassBoardScreenShare::pictureCoversTheCourseware()
{
    QFETCH(int, appMode);
    QFETCH(bool, belowTheSeats);
    m_context->appMode = appMode;
    chooseNewPath(true);
    auto *seats = new RecordingSeats(m_board);
    seats->setFixedHeight(120);
    m_board->attachActorsPreviewFrame(seats, true);
    auto *chat = m_board->m_teacherChatButton;

    m_board->onShareScreen();
    QVERIFY(hint());
    const QRect expected = belowTheSeats
                                   ? QRect(0, 120, chat ? chat->x() : m_board->width(), 720 - 120)
                                   : QRect(0, 0, m_board->width(), m_board->height());
    QCOMPARE(hint()->geometry(), expected);
    QVERIFY(!hint()->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(hint()->pixmap(Qt::ReturnByValue).size(), expected.size());
    QCOMPARE(seats->calls, (QStringList{"onSharingScreen", "showAllSeatFrames 0"}));

    m_board->unshareScreen();
    QVERIFY(!hint());
}

QTEST_MAIN(tst_TeacherClassBoardScreenShare)
#include "tst_teacherclassboardscreenshare.moc"
