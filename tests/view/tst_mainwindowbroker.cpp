#include "businessreplies.h"
#include "channelpeer.h"
#include "classclient.h"
#include "loopbackcontext.h"
#include "mosquittobroker.h"
#include "programrun.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/hosturlcenter.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "report/reportmanager/reportmanager.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;
const QString kRoom = QStringLiteral("900");
const QString kUser = QStringLiteral("S1");
const QString kUserToken = QStringLiteral("token-s1");
const QString kTeacher = QStringLiteral("T1");
const QString kTeacherToken = QStringLiteral("token-t1");

} // namespace

/*
 * The end of the join road over the real channel: a student's client joins
 * through the main window, whose class board logs the message channel in on
 * a real broker and opens and starts the in-class session; a teacher in the
 * same room, a process of its own, hears the join announcement, and the
 * student's client registers the teacher and answers his join.
 */
class tst_MainWindowBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void joinAnnouncesTheUserInTheMessageRoom();
    void teacherJoiningLaterIsRegisteredAndAnswered();

private:
    void setUpContext();
    // The teacher's receipts of messages of that api from that actor in the
    // room: the receipt's arguments (type, text) each.
    QList<QStringList> heard(const QString &api, const QString &actorId) const;

    MosquittoBroker m_broker;
    LoopbackContext m_loopback;
    ChannelPeer m_teacher;
    std::unique_ptr<DefaultImSession> m_session;
    std::unique_ptr<DialogAnswerer> m_answerer;
    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<TestEngine>> m_engines;
    bool m_signedIn = false;
};

void tst_MainWindowBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kUser, kUserToken, {kRoom});
    m_broker.addUser(kTeacher, kTeacherToken, {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(UserStateStore::start());
    // The day's device test, which joining offers, is not this test's: the
    // user took it today (in the data folder the store just chose).
    ProgramRun::passTodaysDeviceTestIn(
            QStandardPaths::writableLocation(QStandardPaths::DataLocation));
    QVERIFY(m_loopback.listen());
    ReportManager::instance()->setBeaconSink([](const QString &) {});
    MainViewsCenter::initialize();
    const QJsonObject joined{
            {"status", "ok"},
            {"message", ""},
            {"time", "2024-01-02 10:00:00"},
            {"data", QJsonObject{{"id", kRoom}, {"room_id", kRoom}, {"status", 0}}}};
    m_loopback.server().route(QStringLiteral("/quillmoor/class/join"),
                              [joined](const HttpServer::Request &) {
                                  return BusinessReplies::response(
                                          QJsonDocument(joined).toJson(QJsonDocument::Compact));
                              });
    StreamContextManager::instance()->setEngineStarts(
            {[this](const QString &) {
                 m_engines.push_back(std::make_unique<TestEngine>());
                 StreamContext::streamContext = m_engines.back().get();
                 StreamContext::initialized = true;
             },
             {},
             {}});
    setUpContext();
    QVERIFY(prepareMessageChannel(kUser));
    m_signedIn = true;

    QVERIFY(m_teacher.start());
    m_teacher.enterRoom(
            MosquittoBroker::enterText(m_broker.httpAddress(), kTeacher, kTeacherToken, kRoom));
    QTRY_COMPARE_WITH_TIMEOUT(m_teacher.count("loginResponse"), 1, kWaitMs);
}

void tst_MainWindowBroker::cleanupTestCase()
{
    ToastTipManager::instance()->uninit();
    m_window.reset();
    m_answerer.reset();
    if (m_signedIn) {
        m_session->close();
        MsgChannelManager::instance()->leaveRoom();
        ChannelWithBypassAgent::instance()->leave();
        UserStateStore::signOut();
    }
    ImSession::imSession = nullptr;
    m_session.reset();
    StreamContext::streamContext = nullptr;
    StreamContext::initialized = false;
    m_engines.clear();
    m_teacher.kill();
    MainViewsCenter::uninitialize();
    UserStateStore::stop();
    m_broker.stop();
}

void tst_MainWindowBroker::setUpContext()
{
    ClientContext *context = m_loopback.reset();
    context->appId = QStringLiteral("A");
    context->setParameter(QStringLiteral("streamService"), QStringLiteral("zego"));
    context->setParameter(QStringLiteral("imserverUrl"), m_broker.httpAddress());
    context->setParameter(HostUrlCenter::formatBackUpKey(QStringLiteral("imserverUrl")), QString());
    context->setParameter(QStringLiteral("streamSessionEnabledAfterJoinClass"),
                          QStringLiteral("true"));
    context->setParameter(QStringLiteral("diskFreeSpaceWarningLimit"), QStringLiteral("1"));
    HostUrlCenter::instance()->changeLineManually(QStringLiteral("imserverUrl"), false);
    m_session = std::make_unique<DefaultImSession>();
    ImSession::imSession = m_session.get();
    UserManager::soleInstance->intialize(m_session.get(), nullptr);
    context->currentUser = UserManager::soleInstance->addSelf(
            QStringLiteral(R"({"id":"%1","name":"Sam","type":"student","token":"%2"})")
                    .arg(kUser, kUserToken));
    context->currentClass = new ClassEntry(QStringLiteral(R"({"id":"%1"})").arg(kRoom));
    context->currentClass->setParent(context);
    context->currentClass->teacherId = kTeacher;
    context->currentClass->status = 1;
}

QList<QStringList> tst_MainWindowBroker::heard(const QString &api, const QString &actorId) const
{
    QList<QStringList> found;
    for (const QStringList &stream : m_teacher.argsOf(QStringLiteral("onReciveStream"))) {
        const QJsonObject message = QJsonDocument::fromJson(stream.value(1).toUtf8()).object();
        if (message.value("api") == api && message.value("actorId") == actorId
            && message.value("roomId") == kRoom)
            found.append(stream);
    }
    return found;
}

void tst_MainWindowBroker::joinAnnouncesTheUserInTheMessageRoom()
{
    m_answerer = std::make_unique<DialogAnswerer>();
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());
    QSignalSpy logins(MsgChannelManager::instance()->getSignalNotifier(),
                      &ChannelSignals::streamLogInSuccess);

    m_window->joinClassRoom(ClientContext::clientContext->currentClass);

    // Nobody but the board opens the session, logs the channel in and
    // starts the session, which sends the announcement the join prepared.
    QTRY_VERIFY_WITH_TIMEOUT(m_session->isJoined(), kWaitMs);
    QCOMPARE(m_session->roomId(), kRoom);
    QVERIFY(m_session->isOpen());
    QVERIFY(m_session->isSessionStarted());
    QTRY_VERIFY_WITH_TIMEOUT(logins.count() > 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!heard("join", kUser).isEmpty(), kWaitMs);
    QCOMPARE(m_answerer->count(), 0);
}

void tst_MainWindowBroker::teacherJoiningLaterIsRegisteredAndAnswered()
{
    QVERIFY(m_session->isSessionStarted());
    const QJsonObject join{{"api", "join"},
                           {"actorId", kTeacher},
                           {"actorName", "Ms Lin"},
                           {"actorType", "teacher"},
                           {"appId", "A"},
                           {"roomId", kRoom},
                           {"clientType", "pc"},
                           {"version", 1}};
    m_teacher.sendStream(QStringLiteral("stream"),
                         QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)),
                         QString(),
                         false,
                         false);

    // Through the channel's merge with the engine's path to the board.
    QTRY_VERIFY_WITH_TIMEOUT(UserManager::soleInstance->getUser(kTeacher), kWaitMs);
    const UserState *state = UserManager::soleInstance->getUserState(kTeacher);
    QVERIFY(state && state->isOnline() && state->isJoined());
    QTRY_VERIFY_WITH_TIMEOUT(!heard("joinAck", kUser).isEmpty(), kWaitMs);
}

QTEST_MAIN(tst_MainWindowBroker)
#include "tst_mainwindowbroker.moc"
