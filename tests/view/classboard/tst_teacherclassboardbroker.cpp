#include "brokerclassroom.h"
#include "businessreplies.h"
#include "httpserver.h"
#include "uisupport.h"

#include "adapter/defaultbusinessservice.h"
#include "controller/devicecontroller.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("901");
const QString kChangePath = QStringLiteral("/service/changeStreamService");

} // namespace

/*
 * A teacher's board meeting a student and an assistant over the real channel:
 * this process is the teacher's client with its board, in a "super" small
 * class on the engine "trtc"; the student's client runs in a process of its
 * own (the class peer program) on "zego", which it could leave for "trtc",
 * and so does the assistant's. All log in on a real broker; the business
 * server is a fixture on the loopback.
 * The teacher's clock says the class has run longer than a minute.
 */
class tst_TeacherClassBoardBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void meetsAStudentOnAnotherEngine();

private:
    bool startStudent(ChannelPeer &student);
    bool startAssistant();
    UserState *studentState() const;
    bool studentMutedOnItsClient(const ChannelPeer &student) const;

    BrokerClassRoom m_room{kRoom, kWaitMs};
    HttpServer m_business;
    std::unique_ptr<QWidget> m_window;
    // Dialogs run over the main window.
    std::unique_ptr<MainWindow> m_mainWindow;
    TeacherClassBoard *m_board = nullptr;
    ChannelPeer &m_student = m_room.addPeer();
    ChannelPeer &m_studentAgain = m_room.addPeer();
    ChannelPeer &m_assistant = m_room.addPeer();
};

void tst_TeacherClassBoardBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent, kAssistant}));
    QVERIFY(m_business.listen());
    // The server moves the class on a forced request only.
    m_business.route(kChangePath, [](const HttpServer::Request &request) {
        return request.formField("force") == "1"
                       ? BusinessReplies::response(R"({"status":1,"data":{"stream_name":"zego"}})",
                                                   200)
                       : BusinessReplies::response(R"({"status":1,"data":{"stream_name":""}})",
                                                   200);
    });
}

void tst_TeacherClassBoardBroker::cleanupTestCase()
{
    m_room.stop([this] {
        m_window.reset();
        m_mainWindow.reset();
    });
}

bool tst_TeacherClassBoardBroker::startStudent(ChannelPeer &student)
{
    return m_room.startPeer(
            student, kStudent, "student", {{"name", "Sam"}, {"streamService", "zego"}});
}

bool tst_TeacherClassBoardBroker::startAssistant()
{
    return m_room.startPeer(
            m_assistant, kAssistant, "assistant", {{"name", "Ann"}, {"streamService", "trtc"}});
}

UserState *tst_TeacherClassBoardBroker::studentState() const
{
    return UserManager::soleInstance->getUser(kStudent)
                   ? UserManager::soleInstance->getUserState(kStudent)
                   : nullptr;
}

// The student's client heard the teacher mute its microphone.
bool tst_TeacherClassBoardBroker::studentMutedOnItsClient(const ChannelPeer &student) const
{
    return student.argsOf("audioMuted").contains(QStringList{kStudent, "1", "0", kTeacher});
}

void tst_TeacherClassBoardBroker::meetsAStudentOnAnotherEngine()
{
    // The student is in the room before the teacher.
    QVERIFY(startStudent(m_student));

    ClassClient &teacher = m_room.addClient(kTeacher, "Tess", "teacher");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new TeacherClassController; // the context deletes it
    context->appMode = AppModeSmallClass;
    context->setParameter(QStringLiteral("smallClassMode"), QStringLiteral("super"));
    context->streamService = QStringLiteral("trtc");
    ClassEntry &entry = teacher.classEntry();
    entry.roomId = kRoom;
    m_mainWindow = std::make_unique<MainWindow>();
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new TeacherClassBoard(m_window.get());
    m_board->setRoomClock([] { return 60001; });
    m_board->setup();
    // The engine stand-in is up from the start.
    m_board->streamContextInitialized();
    m_board->resize(800, 600);
    m_window->show();
    DialogAnswerer dialogs;
    QSignalSpy leaves(m_board, &ClassBoard::signal_leave);

    // The teacher enters: the student's answer to its join registers the
    // student, whose microphone the "super" class mutes. An answer never
    // moves the teacher to the student's engine, however late.
    QVERIFY(teacher.enter(kWaitMs));
    context->businessService = new DefaultBusinessService(context);
    context->setParameter(QStringLiteral("businessServerUrl"), m_business.url().toString());
    QTRY_VERIFY_WITH_TIMEOUT(studentState() && studentState()->isJoined(), kWaitMs);
    QVERIFY(studentState()->isOnline());
    DeviceController *devices = context->classController->getDeviceController();
    QVERIFY(devices->isAudioMuted(kStudent));
    QTRY_VERIFY_WITH_TIMEOUT(studentMutedOnItsClient(m_student), kWaitMs);
    QCOMPARE(dialogs.count(), 0);
    QVERIFY(m_business.requests(kChangePath).isEmpty());

    // An assistant asks for another engine: the teacher acknowledges and
    // asks the server without force; the server keeps the class.
    QVERIFY(startAssistant());
    QTRY_VERIFY_WITH_TIMEOUT(UserManager::soleInstance->getAssistants().contains(kAssistant),
                             kWaitMs);
    m_assistant.command({{"op", "askEngine"}, {"service", "qx"}});
    QTRY_COMPARE_WITH_TIMEOUT(m_assistant.count("engineAck"), 1, kWaitMs);
    QCOMPARE(m_assistant.argsOf("engineAck").constFirst(), (QStringList{"qx", kTeacher}));
    QTRY_COMPARE_WITH_TIMEOUT(m_business.requests(kChangePath).size(), 1, kWaitMs);
    const HttpServer::Request unforced = m_business.requests(kChangePath).constFirst();
    QCOMPARE(unforced.formField("stream_name"), QByteArray("qx"));
    QCOMPARE(unforced.formField("force"), QByteArray("0"));
    m_business.clearRequests();

    // The student leaves: the teacher marks it gone; its microphone stays
    // muted for when it comes back.
    m_student.command({{"op", "leave"}});
    QTRY_VERIFY_WITH_TIMEOUT(!studentState()->isJoined(), kWaitMs);
    QVERIFY(!studentState()->isOnline());
    QVERIFY(devices->isAudioMuted(kStudent));
    m_student.kill();

    // The student joins again, still on "zego", more than a minute into the
    // class: the teacher is told the lines differ and, once the tip is
    // closed, asks the server to move the class to "zego"; its answer takes
    // the teacher out of the room to re-enter on that engine.
    QVERIFY(startStudent(m_studentAgain));
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.count(), 1, kWaitMs);
    QCOMPARE(dialogs.texts().constFirst(),
             QStringLiteral("Sam is in another line, Switching lines is necessary"));
    QTRY_COMPARE_WITH_TIMEOUT(m_business.requests(kChangePath).size(), 1, kWaitMs);
    const HttpServer::Request asked = m_business.requests(kChangePath).constFirst();
    QCOMPARE(asked.formField("stream_name"), QByteArray("zego"));
    QCOMPARE(asked.formField("force"), QByteArray("1"));
    QTRY_COMPARE_WITH_TIMEOUT(leaves.count(), 1, kWaitMs);
    QCOMPARE(qvariant_cast<eLeaveFrom>(leaves.constFirst().at(1)), eLeaveFromStreamSdkChanged);
    QVERIFY(studentState()->isJoined());
}

QTEST_MAIN(tst_TeacherClassBoardBroker)
#include "tst_teacherclassboardbroker.moc"
