#include "boardprobe.h"
#include "brokerclassroom.h"

#include "adapter/imsession/streamsession.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("902");

} // namespace

using CoHostTeacherBoard = TeacherBoardProbe<>;

/*
 * The co-host link over the real channel: this process is the teacher's
 * client with its board in a large class with co-hosts; the student's client
 * runs in a process of its own and answers the teacher's pings while it is
 * on stage. Both log in on a real broker.
 */
class tst_TeacherCoHostBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void pingedCoHostLeavingTheStageEndsTheLink();

private:
    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<MainWindow> m_mainWindow;
    ChannelPeer &m_student = m_room.addPeer();
};

void tst_TeacherCoHostBroker::initTestCase()
{
    qRegisterMetaType<StreamType>("StreamType");
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
}

void tst_TeacherCoHostBroker::cleanupTestCase()
{
    m_room.stop([this] {
        m_window.reset();
        m_mainWindow.reset();
    });
}

void tst_TeacherCoHostBroker::pingedCoHostLeavingTheStageEndsTheLink()
{
    QVERIFY(m_room.startPeer(m_student, kStudent, "student", {{"name", "Sam"}}));

    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    ClassEntry &entry = teacher.classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    entry.needLianMai = true;
    m_mainWindow = std::make_unique<MainWindow>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    auto *board = new CoHostTeacherBoard(m_window.get());
    board->setup();
    board->streamContextInitialized();
    QVERIFY(teacher.enter(kWaitMs));
    // A large class's members come through the member list, not the joins.
    context->appMode = AppModeLargeClass;
    QTRY_VERIFY_WITH_TIMEOUT(UserManager::soleInstance->getUser(kStudent), kWaitMs);
    board->onEnableStreamTalk(true);

    // The student is invited and, on stage, answers the teacher's pings.
    board->controlUserStream(kStudent, StreamType(StreamType_Video | StreamType_Audio));
    QVERIFY(board->m_authorizedStreams.contains(kStudent));
    m_student.command({{"op", "talker"}, {"onStage", true}});
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("talkerWatching"), 1, kWaitMs);
    QSignalSpy answers(&teacher.streamSession(), &StreamSession::signal_streamTalkerAck);
    board->startMonitorStreamTalker(kStudent);
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty(), kWaitMs);
    QCOMPARE(answers.constFirst(), (QVariantList{kStudent, true}));
    QVERIFY(board->m_authorizedStreams.contains(kStudent));

    // Off stage the student answers the next ping that it no longer talks:
    // the link ends on the teacher's side at once.
    m_student.command({{"op", "talker"}, {"onStage", false}});
    QTRY_VERIFY_WITH_TIMEOUT(!board->m_authorizedStreams.contains(kStudent), kWaitMs);
    QCOMPARE(answers.constLast(), (QVariantList{kStudent, false}));
    QVERIFY(!board->m_streamTalkerMonitor);
    QVERIFY(!board->m_authorizedStreams.contains(kStudent));
    QVERIFY(!context->classController->isLianMai());
}

QTEST_MAIN(tst_TeacherCoHostBroker)
#include "tst_teachercohostbroker.moc"
