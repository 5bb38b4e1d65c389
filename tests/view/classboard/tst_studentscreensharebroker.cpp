#include "channelpeer.h"
#include "classclient.h"
#include "logcapture.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/streamcontext.h"
#include "controller/joinstatehandler.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/sharescreenview/studentscreensharevideoview.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kWaitMs = 30000;
const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");
const QString kTeacher = QStringLiteral("T1");
const QString kStudent = QStringLiteral("S1");
const QString kOtherStudent = QStringLiteral("S2");
const QString kScreenUrl = QStringLiteral("900_T1_screen");

} // namespace

class BrokerShareBoard : public StudentClassBoard
{
public:
    using ClassBoard::m_isScreenSharing;
    using StudentClassBoard::m_screenShareVideoView;
    using StudentClassBoard::StudentClassBoard;
};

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
    bool startPeer(ChannelPeer &peer, const QString &userId, const QString &role);

    MosquittoBroker m_broker;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_student;
    std::unique_ptr<QWidget> m_window;
    ChannelPeer m_teacher{"CLASSDESK_CLASSPEER"};
    ChannelPeer m_otherStudent{"CLASSDESK_CLASSPEER"};
};

void tst_StudentScreenShareBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kTeacher, "token-t1", {kRoom});
    m_broker.addUser(kStudent, "token-s1", {kRoom});
    m_broker.addUser(kOtherStudent, "token-s2", {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(UserStateStore::start());
    m_engine = std::make_unique<TestEngine>();
    StreamContext::streamContext = m_engine.get();
}

void tst_StudentScreenShareBroker::cleanupTestCase()
{
    m_teacher.kill();
    m_otherStudent.kill();
    ToastTipManager::instance()->uninit();
    m_window.reset();
    JoinStateHandler::instance()->reset();
    m_student.reset();
    StreamContext::streamContext = nullptr;
    m_engine.reset();
    UserStateStore::stop();
    m_broker.stop();
}

bool tst_StudentScreenShareBroker::startPeer(ChannelPeer &peer,
                                             const QString &userId,
                                             const QString &role)
{
    return peer.startInClass({{"address", m_broker.httpAddress()},
                              {"userId", userId},
                              {"role", role},
                              {"token", role == QLatin1String("teacher") ? "token-t1" : "token-s2"},
                              {"appId", kApp},
                              {"roomId", kRoom},
                              {"teacherId", kTeacher}},
                             kWaitMs);
}

void tst_StudentScreenShareBroker::followsTheTeacherShare()
{
    QVERIFY(startPeer(m_teacher, kTeacher, QStringLiteral("teacher")));
    QVERIFY(startPeer(m_otherStudent, kOtherStudent, QStringLiteral("student")));

    m_student = std::make_unique<ClassClient>(
            ClassClient::Identity{kStudent, "Sam", "student", "token-s1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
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
    QVERIFY(m_student->enter(kWaitMs));
    board->streamContextInitialized();

    // The teacher's screen stream turns the board to the share layout.
    m_teacher.command(
            {{"op", "publish"}, {"streamUrl", kScreenUrl}, {"streamType", 6}, {"playMode", 1}});
    QTRY_VERIFY_WITH_TIMEOUT(board->m_screenShareVideoView, kWaitMs);
    QVERIFY(board->m_isScreenSharing);
    QCOMPARE(board->m_screenShareVideoView->pos(), QPoint(1280 - 254, 50));

    // Another student's pause is dropped; the teacher's shows.
    LogCapture log;
    m_otherStudent.command({{"op", "screenshare"}, {"cmd", "teacherPausedScreenshare"}});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("not from the class's teacher")), kWaitMs);
    QVERIFY(!ToastTipManager::instance()->isToastHasDisplay(
            QStringLiteral("teacherPausedScreenshare")));
    m_teacher.command({{"op", "screenshare"}, {"cmd", "teacherPausedScreenshare"}});
    QTRY_VERIFY_WITH_TIMEOUT(ToastTipManager::instance()->isToastHasDisplay(
                                     QStringLiteral("teacherPausedScreenshare")),
                             kWaitMs);

    // The stream's end brings the class layout back.
    m_teacher.command({{"op", "unpublish"}, {"streamUrl", kScreenUrl}});
    QTRY_VERIFY_WITH_TIMEOUT(!board->m_screenShareVideoView, kWaitMs);
    QVERIFY(!board->m_isScreenSharing);
}

QTEST_MAIN(tst_StudentScreenShareBroker)
#include "tst_studentscreensharebroker.moc"
