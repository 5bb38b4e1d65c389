#include "adapter/streamcontext.h"
#include "boardprobe.h"
#include "classboardfixture.h"
#include "clientcontext.h"
#include "loopbackcontext.h"
#include "loopbackstreamroom.h"
#include "model/small_class_group_manager.h"
#include "model/usermanager.h"
#include "testengine.h"
#include "uisupport.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/animationbutton.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/sharescreenview/studentscreensharevideoview.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QString kScreenUrl = QStringLiteral("c1_t1_screen");

// The teacher's screen stream as its client announces it.
QString screenAnnouncement()
{
    const QJsonObject message{{"api", "addStream"},
                              {"roomId", "c1"},
                              {"actorId", "t1"},
                              {"actorName", "Tess"},
                              {"actorType", "teacher"},
                              {"streamUrl", kScreenUrl},
                              {"streamType", "6"},
                              {"playMode", "1"},
                              {"streamService", "zego"}};
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString screenRemoval()
{
    return QStringLiteral(R"({"api":"removeStream","streamUrl":"%1"})").arg(kScreenUrl);
}

// A seat container that notes what the board asks of its seats.
class RecordingSeats : public ActorsPreviewFrame
{
public:
    using ActorsPreviewFrame::ActorsPreviewFrame;

    void hideAllSeatFrames() override { calls << QStringLiteral("hide"); }
    void recoverAllSeatFrames() override { calls << QStringLiteral("recover"); }

    QStringList calls;
};

} // namespace

using ShareStudentBoard = StudentBoardProbe<>;

/*
 * A student's board while the teacher shares the screen: the plain group
 * class's layout around the shared screen and back, the other class types
 * left as they are, and the teacher's pause.
 */
class tst_StudentClassBoardScreenShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void plainGroupClassShowsTheScreen_data();
    void plainGroupClassShowsTheScreen();
    void otherClassesKeepTheirLayout_data();
    void otherClassesKeepTheirLayout();
    void teacherPauseShowsAToast_data();
    void teacherPauseShowsAToast();

private:
    void makeBoard(int appMode);

    LoopbackContext m_loopback;
    ClientContext *m_context = nullptr;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<LoopbackStreamRoom> m_room;
    std::unique_ptr<MainWindow> m_mainWindow;
    ShareStudentBoard *m_board = nullptr;
    RecordingSeats *m_seats = nullptr;
};

void tst_StudentClassBoardScreenShare::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_loopback.listen());
}

void tst_StudentClassBoardScreenShare::init()
{
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
    m_context = enterOngoingClass(m_loopback, QStringLiteral("student"));
    m_room = std::make_unique<LoopbackStreamRoom>(QStringLiteral("me"), QStringLiteral("student"));
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(1280, 840);
    m_mainWindow->create_transparent_layer();
    ToastTipManager::instance()->init(m_mainWindow.get());
}

void tst_StudentClassBoardScreenShare::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    m_mainWindow.reset();
    m_room.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    SmallClassGroupManager::instance()->reset();
}

// The board of the class type, as the class room page builds it: 1280 px
// wide under a 40 px header bar, with a seat row above its content.
void tst_StudentClassBoardScreenShare::makeBoard(int appMode)
{
    m_context->appMode = appMode;
    m_board = new ShareStudentBoard(m_mainWindow.get());
    m_board->setup();
    auto *header = new TestHeaderBar(m_mainWindow.get());
    header->setFixedHeight(40);
    m_board->attachClassBoardHeaderBar(header);
    m_seats = new RecordingSeats(m_board);
    m_seats->setFixedHeight(100);
    m_board->attachActorsPreviewFrame(m_seats, true);
    m_board->resize(1280, 800);
    m_board->streamContextInitialized();
    m_mainWindow->show();
}

void tst_StudentClassBoardScreenShare::plainGroupClassShowsTheScreen_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<bool>("groups");

    QTest::newRow("one-to-N") << int(AppMode1vsN) << false;
    QTest::newRow("small class without groups") << int(AppModeSmallClass) << false;
    QTest::newRow("small class with a group") << int(AppModeSmallClass) << true;
}

void tst_StudentClassBoardScreenShare::plainGroupClassShowsTheScreen()
{
    QFETCH(int, appMode);
    QFETCH(bool, groups);
    if (groups)
        SmallClassGroupManager::instance()->addUser(
                QStringLiteral("g1"), QStringLiteral("Stars"), QStringLiteral("2"), "me");
    makeBoard(appMode);
    QPushButton *save = m_board->m_studentSaveBlackboardButton;
    QPushButton *chat = m_board->m_studentChatButton;
    QWidget *handsUp = m_board->m_handsUpButton;
    QLabel *tip = m_board->m_handsUpTipLabel;
    QPushButton *rank = m_board->m_studentRankButton;
    QVERIFY(save && chat && handsUp && tip);
    QCOMPARE(rank != nullptr, appMode == AppModeSmallClass);
    save->show();
    QVERIFY(chat->isHidden() && handsUp->isHidden());
    QWidget *layer = m_mainWindow->transparentLayer();
    layer->show();

    m_board->streamAdded(screenAnnouncement());
    QVERIFY(m_board->m_isScreenSharing);
    QVERIFY(m_board->m_showingSharedScreen);
    QFrame *front = m_board->m_coreVideoFrame->getForegroundFrame();
    StudentScreenShareVideoView *strip = m_board->m_screenShareVideoView;
    QVERIFY(strip);
    QCOMPARE(strip->parentWidget(), front);
    // A window of its own, placed on the screen over the content frame.
    QVERIFY(strip->isWindow());
    QCOMPARE(strip->pos(), m_board->m_contentFrame->mapToGlobal(QPoint(1026, 90)));
    QCOMPARE(strip->width(), 204);
    QVERIFY(!strip->isHidden());
    QCOMPARE(strip->videoWindowsMode(), SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
    QVERIFY(strip->showsVideoModeButtons());
    QVERIFY(strip->showsMultiVideoButton());
    QVERIFY(!strip->showsAllMicButton());
    QVERIFY(!strip->showsRewardAllButton());
    // The seat row gives way to the screen.
    QVERIFY(m_seats->isHidden());
    QCOMPARE(m_seats->calls, QStringList{"hide"});
    QCOMPARE(m_board->m_contentVLayout->indexOf(m_board->m_actorsPreviewFrameLayout), -1);
    QVERIFY(layer->isHidden());
    // The buttons sit on the video.
    QVERIFY(save->isHidden());
    for (QWidget *button : {static_cast<QWidget *>(chat), handsUp}) {
        QCOMPARE(button->parentWidget(), front);
        QVERIFY(!button->isHidden());
    }
    QCOMPARE(tip->parentWidget(), front);
    QVERIFY(tip->isHidden());
    if (rank) {
        QCOMPARE(rank->parentWidget(), front);
        QCOMPARE(rank->isHidden(), !groups);
    }

    m_board->streamRemoved(screenRemoval());
    QVERIFY(!m_board->m_isScreenSharing);
    QVERIFY(!m_board->m_showingSharedScreen);
    QVERIFY(!m_board->m_screenShareVideoView);
    QVERIFY(!m_seats->isHidden());
    QCOMPARE(m_seats->calls, (QStringList{"hide", "recover"}));
    QCOMPARE(m_board->m_contentVLayout->indexOf(m_board->m_actorsPreviewFrameLayout), 0);
    QVERIFY(!layer->isHidden());
    QVERIFY(!save->isHidden());
    for (QWidget *button : {static_cast<QWidget *>(chat), handsUp}) {
        QCOMPARE(button->parentWidget(), m_board);
        QVERIFY(!button->isHidden());
    }
    QCOMPARE(tip->parentWidget(), m_board);
    QVERIFY(tip->isHidden());
    if (rank) {
        QCOMPARE(rank->parentWidget(), m_board);
        QCOMPARE(rank->isHidden(), !groups);
    }
}

void tst_StudentClassBoardScreenShare::otherClassesKeepTheirLayout_data()
{
    QTest::addColumn<int>("appMode");
    QTest::addColumn<QString>("smallClassMode");
    QTest::addColumn<QString>("contextMode");

    QTest::newRow("one-to-one") << int(AppMode1vs1) << QString() << QString();
    QTest::newRow("large class") << int(AppModeLargeClass) << QString() << QString();
    QTest::newRow("partial small class") << int(AppModeSmallClass) << "partial" << QString();
    QTest::newRow("super small class") << int(AppModeSmallClass) << "super" << QString();
    QTest::newRow("large-group class")
            << int(AppModeSmallClass) << QString() << QStringLiteral("largeGroupClass");
}

void tst_StudentClassBoardScreenShare::otherClassesKeepTheirLayout()
{
    QFETCH(int, appMode);
    QFETCH(QString, smallClassMode);
    QFETCH(QString, contextMode);
    m_context->setParameter(QStringLiteral("smallClassMode"), smallClassMode);
    m_context->smallClassMode = contextMode;
    makeBoard(appMode);
    QPushButton *chat = m_board->m_studentChatButton;

    m_board->onShareScreen();
    QVERIFY(!m_board->m_screenShareVideoView);
    QVERIFY(!m_board->m_showingSharedScreen);
    QVERIFY(m_seats->calls.isEmpty());
    QVERIFY(!m_seats->isHidden());
    QCOMPARE(m_board->m_contentVLayout->indexOf(m_board->m_actorsPreviewFrameLayout), 0);
    if (chat)
        QCOMPARE(chat->parentWidget(), m_board);

    m_board->unshareScreen();
    QVERIFY(m_seats->calls.isEmpty());
    QCOMPARE(m_board->m_contentVLayout->indexOf(m_board->m_actorsPreviewFrameLayout), 0);
}

void tst_StudentClassBoardScreenShare::teacherPauseShowsAToast_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<bool>("shown");

    const QJsonObject pause{{"api", "screenshare"}, {"cmd", "teacherPausedScreenshare"}};
    QJsonObject fromTeacher = pause;
    fromTeacher.insert("actorId", "t1");
    QTest::newRow("teacher's pause") << fromTeacher << true;
    QJsonObject withParam = fromTeacher;
    withParam.insert("param", "anything");
    QTest::newRow("param not read") << withParam << true;
    QJsonObject enveloped = pause;
    enveloped.insert("msg_sender", "t1");
    QTest::newRow("envelope names the teacher") << enveloped << true;
    QJsonObject other = fromTeacher;
    other.insert("cmd", "teacherResumedScreenshare");
    QTest::newRow("other command") << other << false;
    QJsonObject empty = fromTeacher;
    empty.insert("cmd", "");
    QTest::newRow("empty command") << empty << false;
    QJsonObject student = pause;
    student.insert("actorId", "s2");
    QTest::newRow("from a student") << student << false;
    QJsonObject forged = student;
    forged.insert("msg_sender", "s2");
    forged.insert("actorId", "t1");
    QTest::newRow("student naming the teacher") << forged << false;
    QTest::newRow("no sender") << pause << false;
}

void tst_StudentClassBoardScreenShare::teacherPauseShowsAToast()
{
    QFETCH(QJsonObject, message);
    QFETCH(bool, shown);
    makeBoard(AppMode1vsN);

    m_room->receive(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    QCOMPARE(toastShowsTextOf(QStringLiteral("teacherPausedScreenshare")), shown);
    QCOMPARE(ToastTipManager::instance()->shownToastIds().size(), shown ? 1 : 0);
}

QTEST_MAIN(tst_StudentClassBoardScreenShare)
#include "tst_studentclassboardscreenshare.moc"
