#include "boardprobe.h"
#include "brokerclassroom.h"
#include "businessreplies.h"
#include "httpserver.h"

#include "adapter/defaultbusinessservice.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "view/classboard/studentclassboard.h"
#include "view/common/toasttipmanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kRoom = QStringLiteral("902");
const QString kClassInfo = QStringLiteral("/quillmoor/class/info");

} // namespace

/*
 * A student's board whose channel is cut while the class goes on, over the
 * real channel: this process is the student's client with its board, the
 * teacher's client runs in a process of its own, both on a real broker, and
 * the business server is a fixture that says how the class stands. The
 * broker stops, and every session it kept ends with it: what the teacher
 * said meanwhile reaches nobody. The board must learn it from the server
 * once its channel is back.
 */
class tst_StudentClassResumeBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void catchesUpWithTheClassWhenItsChannelReturns();

private:
    // The broker stops and starts again while the server's class goes on
    // to the status (in the server's numbers).
    bool cutTheChannelWhileTheClassGoesTo(int serverStatus);

    BrokerClassRoom m_room{kRoom, kWaitMs};
    HttpServer m_business;
    int m_serverStatus = 0; // waiting
    std::unique_ptr<QWidget> m_window;
    StudentBoardProbe<> *m_board = nullptr;
    ChannelPeer &m_teacher = m_room.addPeer();
};

void tst_StudentClassResumeBroker::initTestCase()
{
    QVERIFY(startRoom(m_room, {kTeacher, kStudent}));
    QVERIFY(m_business.listen());
    m_business.route(kClassInfo, [this](const HttpServer::Request &) {
        return BusinessReplies::response(R"({"status":"ok","message":"","data":)"
                                         + QJsonDocument(QJsonObject{{"app_id", m_room.appId},
                                                                     {"room_id", kRoom},
                                                                     {"teacher_id", kTeacher},
                                                                     {"status", m_serverStatus}})
                                                   .toJson(QJsonDocument::Compact)
                                         + '}');
    });
}

void tst_StudentClassResumeBroker::cleanupTestCase()
{
    m_room.stop([this] { m_window.reset(); });
}

bool tst_StudentClassResumeBroker::cutTheChannelWhileTheClassGoesTo(int serverStatus)
{
    m_room.broker.stop();
    m_serverStatus = serverStatus;
    return m_room.broker.start();
}

void tst_StudentClassResumeBroker::catchesUpWithTheClassWhenItsChannelReturns()
{
    QVERIFY(m_room.startPeer(m_teacher, kTeacher, "teacher", {{"name", "Tess"}}));
    ClassClient &student = m_room.addClient(kStudent, "Sam", "student");
    ClientContext *context = ClientContext::clientContext;
    context->classController = new StudentClassController; // the context deletes it
    context->businessService = new DefaultBusinessService(context);
    context->setParameter(QStringLiteral("businessServerUrl"), m_business.url().toString());
    ClassEntry &entry = student.classEntry();
    entry.roomId = kRoom;
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    ToastTipManager::instance()->init(m_window.get());
    m_board = new StudentBoardProbe<>(m_window.get());
    m_board->setup();
    m_board->resize(800, 600);
    m_window->show();
    QVERIFY(student.enter(kWaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    QCOMPARE(entry.status, 1);

    // The class starts while the channel is away: the board asks the server
    // on its return, and the class runs with the teacher in it.
    const int asked = m_business.requests(kClassInfo).size();
    QVERIFY(cutTheChannelWhileTheClassGoesTo(1));
    QTRY_COMPARE_WITH_TIMEOUT(entry.status, 2, kWaitMs);
    QVERIFY(m_business.requests(kClassInfo).size() > asked);
    QTRY_COMPARE_WITH_TIMEOUT(m_board->m_teacherId, kTeacher, kWaitMs);
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("onGoing_teacherJoined"));

    // It ends while the channel is away again: the class is over.
    QVERIFY(cutTheChannelWhileTheClassGoesTo(2));
    QTRY_COMPARE_WITH_TIMEOUT(entry.status, 3, kWaitMs);
    QVERIFY(entry.actualEndTime.isValid());
    QCOMPARE(m_board->m_contentStateKey, QStringLiteral("classOver"));
}

QTEST_MAIN(tst_StudentClassResumeBroker)
#include "tst_studentclassresumebroker.moc"
