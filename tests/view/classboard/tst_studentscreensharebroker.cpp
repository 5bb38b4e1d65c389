#include "boardprobe.h"
#include "brokerclassroom.h"
#include "logcapture.h"
#include "uisupport.h"

#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/sharescreenview/studentscreensharevideoview.h"

#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("900");
const QString kScreenUrl = QStringLiteral("900_T1_screen");

} // namespace

using BrokerShareBoard = StudentBoardProbe<>;

/*
 * A student's board follows the teacher's screen share over a real broker:
 * this process is the student's client; the teacher's client and another
 * student's run in processes of their own. The teacher's screen stream turns
 * the board to the share layout and back; only the teacher's pause shows.
 */
class tst_StudentScreenShareBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void followsTheTeacherShare();

private:
    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<QWidget> m_window;
    ChannelPeer &m_teacher = m_room.addPeer();
    ChannelPeer &m_otherStudent = m_room.addPeer();
};

void tst_StudentScreenShareBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent, kOtherStudent}));
}

void tst_StudentScreenShareBroker::cleanupTestCase()
{
    m_room.stop([this] { m_window.reset(); });
}

void tst_StudentScreenShareBroker::followsTheTeacherShare()
{
    QVERIFY(m_room.startPeer(m_teacher, kTeacher, "teacher"));
    QVERIFY(m_room.startPeer(m_otherStudent, kOtherStudent, "student"));

    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new StudentClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 800);
    ToastTipManager::instance()->init(m_window.get());
    auto *board = new BrokerShareBoard(m_window.get());
    board->setup();
    board->resize(1280, 800);
    m_window->show();
    QVERIFY(student.enter(kWaitMs));
    board->streamContextInitialized();

    // The teacher's screen stream turns the board to the share layout.
    m_teacher.command(
            {{"op", "publish"}, {"streamUrl", kScreenUrl}, {"streamType", 6}, {"playMode", 1}});
    QTRY_VERIFY_WITH_TIMEOUT(board->m_screenShareVideoView, kWaitMs);
    QVERIFY(board->m_isScreenSharing);
    // The strip is a window of its own, over the content frame's right edge.
    QCOMPARE(board->m_screenShareVideoView->pos(),
             board->m_contentFrame->mapToGlobal(QPoint(1280 - 254, 50)));

    // Another student's pause is dropped; the teacher's shows.
    LogCapture log;
    m_otherStudent.command({{"op", "screenshare"}, {"cmd", "teacherPausedScreenshare"}});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("not from the class's teacher")), kWaitMs);
    QVERIFY(!ToastTipManager::instance()->isToastHasDisplay(
            QStringLiteral("teacherPausedScreenshare")));
    m_teacher.command({{"op", "screenshare"}, {"cmd", "teacherPausedScreenshare"}});
    QTRY_VERIFY_WITH_TIMEOUT(toastShowsTextOf(QStringLiteral("teacherPausedScreenshare")), kWaitMs);

    // The stream's end brings the class layout back.
    m_teacher.command({{"op", "unpublish"}, {"streamUrl", kScreenUrl}});
    QTRY_VERIFY_WITH_TIMEOUT(!board->m_screenShareVideoView, kWaitMs);
    QVERIFY(!board->m_isScreenSharing);
}

QTEST_MAIN(tst_StudentScreenShareBroker)
#include "tst_studentscreensharebroker.moc"
