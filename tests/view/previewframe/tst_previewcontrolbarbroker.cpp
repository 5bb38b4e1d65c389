#include "brokerclassroom.h"
#include "testengine.h"
#include "uisupport.h"

#include "clientcontext.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"
#include "view/previewframe/previewcontrolbar.h"
#include "view/previewframe/previewframe.h"
#include "view/previewframe/videoholder.h"

#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("902");

} // namespace

/*
 * A teacher at a student's seat over the real channel: this process is the
 * teacher's client with the seat and its hover bar, the student's client runs
 * in a process of its own (the class peer program); both log in on a real
 * broker. What the teacher clicks reaches the student's client from the
 * teacher, and the student's answer comes back to the bar.
 */
class tst_PreviewControlBarBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void teacherControlsAStudentsSeat();

private:
    QPushButton *button(const QString &name) const { return m_bar->findChild<QPushButton *>(name); }

    BrokerClassRoom m_room{kRoom, kWaitMs};
    ChannelPeer &m_student = m_room.addPeer();
    std::unique_ptr<MainWindow> m_mainWindow;
    std::unique_ptr<TestPlayerAdapter> m_player;
    std::unique_ptr<PreviewVideoHolder> m_holder;
    PreviewControlBar *m_bar = nullptr;
};

void tst_PreviewControlBarBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
}

void tst_PreviewControlBarBroker::cleanupTestCase()
{
    m_room.stop([this] {
        m_holder.reset();
        m_mainWindow.reset();
    });
}

void tst_PreviewControlBarBroker::teacherControlsAStudentsSeat()
{
    QVERIFY(m_room.startPeer(m_student, kStudent, "student", {{"name", "Sam"}}));
    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppMode1vsN;
    teacher.classEntry().status = 2;
    m_mainWindow = std::make_unique<MainWindow>();
    m_mainWindow->resize(800, 600);
    m_mainWindow->show();
    ToastTipManager::instance()->init(m_mainWindow.get());
    QVERIFY(teacher.enter(kWaitMs));
    // The class board would register the student from its join; here the
    // roster does.
    UserManager::soleInstance->addUser(kStudent, "Sam", "student", QString(), QString());

    // The student's seat with the hover bar, as a container lays them out;
    // the container passes the registry's user states on to its seats.
    auto *seat = new PreviewFrame(m_mainWindow.get());
    seat->setGeometry(20, 20, 320, 180);
    seat->show();
    m_player = std::make_unique<TestPlayerAdapter>(StreamType(StreamType_Video | StreamType_Audio));
    m_holder = std::make_unique<PreviewVideoHolder>(UserManager::soleInstance->getUser(kStudent),
                                                    VideoSourcePlayer,
                                                    m_player.get(),
                                                    seat,
                                                    StreamType(StreamType_Video | StreamType_Audio),
                                                    false);
    m_holder->render();
    // This client's registry of what the channel brings (the program's
    // single registry takes the roster).
    connect(&teacher.users(),
            &UserManager::signal_userStateUpdated,
            seat,
            &PreviewFrame::updateUserState);
    m_bar = new PreviewControlBar(m_mainWindow.get());
    m_bar->setup();
    m_bar->hide();
    m_bar->attach(m_holder.get());
    QVERIFY(m_bar->isVisible());

    // Microphone off and on again.
    QTest::mouseClick(button("controlMicButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
            m_student.argsOf("audioMuted").contains({kStudent, "1", "0", kTeacher}), kWaitMs);
    QTest::mouseClick(button("controlMicButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
            m_student.argsOf("audioMuted").contains({kStudent, "0", "0", kTeacher}), kWaitMs);

    // Camera off.
    QTest::mouseClick(button("controlCameraButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_student.argsOf("videoMuted").contains({kStudent, "1", kTeacher}),
                             kWaitMs);

    // The whiteboard: the student takes it and acknowledges; the bar shows
    // the student authorised.
    QPushButton *authorize = button("authorizeButton");
    QVERIFY(authorize->isVisible());
    QTest::mouseClick(authorize, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_student.argsOf("userState").contains({kStudent, "1"}), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(authorize->styleSheet().contains("bar_authorize_open2.png"), kWaitMs);
    QVERIFY(teacher.users().getUserState(kStudent)->isAuthorized());
}

QTEST_MAIN(tst_PreviewControlBarBroker)
#include "tst_previewcontrolbarbroker.moc"
