#include "brokerclassroom.h"
#include "uisupport.h"

#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actors1vsnpreviewframe.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/previewframehandupframe.h"
#include "view/previewframe/previewseatstatusframe.h"

#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("902");
const StreamType kCamera = StreamType(StreamType_Video | StreamType_Audio);

} // namespace

/*
 * The teacher's seats following what a student does in its own client over
 * the real channel: this process is the teacher's client with its board and
 * seat strip in a one-to-N class; the student's client runs in a process of
 * its own (the class peer program). Both log in on a real broker.
 */
class tst_TeacherSeatsBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void raisedHandShowsOnTheSeat();

private:
    BrokerClassRoom m_room{kRoom, kWaitMs};
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<Actors1vsNPreviewFrame> m_strip;
    std::unique_ptr<TestPlayerAdapter> m_player;
    TeacherClassBoard *m_board = nullptr;
    ChannelPeer &m_student = m_room.addPeer();
};

void tst_TeacherSeatsBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
}

void tst_TeacherSeatsBroker::cleanupTestCase()
{
    m_room.stop([this] {
        m_strip.reset();
        m_window.reset();
        m_mainWindow.reset();
    });
}

void tst_TeacherSeatsBroker::raisedHandShowsOnTheSeat()
{
    QVERIFY(m_room.startPeer(m_student, kStudent, "student", {{"name", "Sam"}}));
    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    // The board's registry hears the users' states on the client's session,
    // as the client's start-up wires it.
    UserManager::soleInstance->intialize(&teacher.session(), nullptr);
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    ClassEntry &entry = teacher.classEntry();
    entry.roomId = kRoom;
    entry.status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new TeacherClassBoard(m_window.get());
    m_board->setup();
    m_strip = std::make_unique<Actors1vsNPreviewFrame>();
    m_strip->setup();
    m_board->attachActorsPreviewFrame(m_strip.get(), false);
    m_window->show();
    DialogAnswerer dialogs;

    QVERIFY(teacher.enter(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(UserManager::soleInstance->getUser(kStudent), kWaitMs);
    m_player = std::make_unique<TestPlayerAdapter>(kCamera);
    PreviewVideoHolder *holder
            = m_strip->addActorPreview(UserManager::soleInstance->getUser(kStudent),
                                       m_player.get(),
                                       VideoSourcePlayer,
                                       kCamera);
    QVERIFY(holder);
    holder->render();
    PreviewFrameHandUpFrame *hand = holder->getVideoFrame()->getSeatStatusFrame()->handUpFrame();
    QVERIFY(hand && hand->isHidden());

    // The student raises its hand in its client: the teacher sees it on the
    // student's seat.
    m_student.command({{"op", "handup"}});
    QTRY_VERIFY_WITH_TIMEOUT(UserManager::soleInstance->getUserState(kStudent)->isHandup(),
                             kWaitMs);
    QVERIFY(!hand->isHidden());
}

QTEST_MAIN(tst_TeacherSeatsBroker)
#include "tst_teacherseatsbroker.moc"
