#include "boardprobe.h"
#include "brokerclassroom.h"
#include "businessreplies.h"
#include "channelpeer.h"
#include "classboardfixture.h"
#include "classclient.h"
#include "httpserver.h"
#include "mosquittobroker.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/defaultbusinessservice.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "notificationcenter.h"
#include "view/classboard/teacherclassboard.h"
#include "view/common/toasttipmanager.h"
#include "view/mainwindow.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using namespace BrokerClass;

const QString kApp = QStringLiteral("A");
const QString kRoom = QStringLiteral("900");

} // namespace

using ChannelTeacherBoard = TeacherBoardProbe<>;

/*
 * The teacher board over the real channel: this process is the teacher's
 * client on a real broker, a student is a channel peer in a process of its
 * own, and the business server answers the start and end requests.
 */
class tst_TeacherClassBoardChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startAndEndReachTheRoom();
    void runningClassIsNotAnnouncedAgain();

private:
    // The "class" messages the student heard, parsed.
    QList<QJsonObject> classMessages() const;

    MosquittoBroker m_broker;
    HttpServer m_business;
    std::unique_ptr<ClassClient> m_teacher;
    ChannelPeer m_student;
    std::unique_ptr<MainWindow> m_window;
    ChannelTeacherBoard *m_board = nullptr;
    TestHeaderBar *m_headerBar = nullptr;
};

void tst_TeacherClassBoardChannel::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    QVERIFY(m_business.listen());
    const auto action = [](int status) {
        return [status](const HttpServer::Request &) {
            const QJsonObject reply{{"status", "ok"},
                                    {"message", ""},
                                    {"time", "2026-03-02 09:00:00"},
                                    {"data", QJsonObject{{"status", status}}}};
            return BusinessReplies::response(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        };
    };
    m_business.route(QStringLiteral("/quillmoor/class/start"), action(1));
    m_business.route(QStringLiteral("/quillmoor/class/end"), action(2));

    QVERIFY(startBroker(m_broker, kRoom, {kTeacher, kStudent}));
    m_teacher = std::make_unique<ClassClient>(
            ClassClient::Identity{kTeacher, "Tess", "teacher", "token-t1", kApp, kRoom, kTeacher},
            m_broker.httpAddress());
    ClientContext *context = ClientContext::clientContext;
    context->businessService = new DefaultBusinessService(context);
    context->setParameter(QStringLiteral("businessServerUrl"), m_business.url().toString());
    QVERIFY(m_teacher->enter(kWaitMs));

    QVERIFY(m_student.start());
    m_student.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kStudent, "token-s1", kRoom, "2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_student.count("loginResponse"), 1, kWaitMs);
}

void tst_TeacherClassBoardChannel::cleanupTestCase()
{
    m_student.kill();
    m_teacher.reset();
    UserStateStore::stop();
    m_broker.stop();
}

void tst_TeacherClassBoardChannel::init()
{
    ClassEntry &entry = m_teacher->classEntry();
    entry.title = QStringLiteral("Algebra");
    entry.status = 1;
    entry.initialStatus = 1;
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    m_board = new ChannelTeacherBoard(m_window.get());
    m_board->setup();
    m_headerBar = new TestHeaderBar(m_window.get());
    m_board->attachClassBoardHeaderBar(m_headerBar);
}

void tst_TeacherClassBoardChannel::cleanup()
{
    ToastTipManager::instance()->uninit();
    delete m_board;
    m_board = nullptr;
    m_window.reset();
}

QList<QJsonObject> tst_TeacherClassBoardChannel::classMessages() const
{
    QList<QJsonObject> messages;
    for (const QStringList &args : m_student.argsOf("onReciveStream")) {
        if (args.value(0) == QLatin1String("class"))
            messages << QJsonDocument::fromJson(args.value(1).toUtf8()).object();
    }
    return messages;
}

void tst_TeacherClassBoardChannel::startAndEndReachTheRoom()
{
    DialogAnswerer answerer;
    QSignalSpy results(NotificationCenter::instance(),
                       &NotificationCenter::signal_toggleClassResult);
    const int before = classMessages().size();

    Q_EMIT m_headerBar->signal_toggleClass();
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.constLast().at(1).toInt(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(classMessages().size(), before + 1, kWaitMs);
    const QJsonObject start = classMessages().constLast();
    QCOMPARE(start.value("cmdtype").toString(), QStringLiteral("start"));
    QCOMPARE(start.value("appid").toString(), kApp);
    QCOMPARE(start.value("roomId").toString(), kRoom);
    QCOMPARE(start.value("userId").toString(), kTeacher);
    QCOMPARE(start.value("classType").toString(),
             QString::number(ClientContext::clientContext->appMode));
    QCOMPARE(start.value("className").toString(), QStringLiteral("Algebra"));

    Q_EMIT m_headerBar->signal_toggleClass();
    QCOMPARE(results.constLast().at(1).toInt(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(classMessages().size(), before + 2, kWaitMs);
    const QJsonObject end = classMessages().constLast();
    QCOMPARE(end.value("cmdtype").toString(), QStringLiteral("end"));
    QCOMPARE(end.value("roomId").toString(), kRoom);
    QCOMPARE(end.value("userId").toString(), kTeacher);
    QCOMPARE(answerer.count(), 2);
}

void tst_TeacherClassBoardChannel::runningClassIsNotAnnouncedAgain()
{
    ClassEntry &entry = m_teacher->classEntry();
    // The record was read while the class already ran: its start was announced then.
    entry.initialStatus = 2;
    entry.status = 2;
    const int before = classMessages().size();

    m_board->postClassStarted(&entry);
    m_board->postClassEnd(&entry);

    // The end goes on the same ordered road as a start would have.
    QTRY_COMPARE_WITH_TIMEOUT(classMessages().size(), before + 1, kWaitMs);
    QCOMPARE(classMessages().constLast().value("cmdtype").toString(), QStringLiteral("end"));
}

QTEST_MAIN(tst_TeacherClassBoardChannel)
#include "tst_teacherclassboardchannel.moc"
