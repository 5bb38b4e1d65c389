#include "businessreplies.h"
#include "channelpeer.h"
#include "loopbackcontext.h"
#include "mosquittobroker.h"
#include "testengine.h"
#include "uisupport.h"
#include "userstatestore.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/channelwithbypassagent.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/imsession/defaultimsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "clientcontext.h"
#include "controller/hosturlcenter.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "report/reportmanager/reportmanager.h"
#include "view/common/toasttipmanager.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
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
 * The end of the join road over the real channel: a student's client whose
 * in-class session is logged in on a real broker joins through the main
 * window, and a teacher in the same room, a process of its own, hears the
 * join announcement.
 */
class tst_MainWindowBroker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void joinAnnouncesTheUserInTheMessageRoom();

private:
    void setUpContext();
    bool enterChannel();

    MosquittoBroker m_broker;
    LoopbackContext m_loopback;
    ChannelPeer m_teacher;
    std::unique_ptr<DefaultImSession> m_session;
    std::unique_ptr<DialogAnswerer> m_answerer;
    std::unique_ptr<MainWindow> m_window;
    std::vector<std::unique_ptr<TestEngine>> m_engines;
    bool m_channelEntered = false;
};

void tst_MainWindowBroker::initTestCase()
{
    loadShippedUiTables(QStringLiteral("en"));
    m_broker.addUser(kUser, kUserToken, {kRoom});
    m_broker.addUser(kTeacher, kTeacherToken, {kRoom});
    QVERIFY(m_broker.start());
    QVERIFY(UserStateStore::start());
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
    QVERIFY(enterChannel());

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
    if (m_channelEntered) {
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

// Logs the session in on the broker, as the program has done before the
// class room is joined.
bool tst_MainWindowBroker::enterChannel()
{
    if (!UserStateStore::signIn(kUser))
        return false;
    MsgChannelManager *manager = MsgChannelManager::instance();
    manager->setChannelFactory([](QObject *parent) {
        auto *channel = new MsgChannelNative(parent);
        channel->setTimeScale(0.01);
        return channel;
    });
    ChannelWithBypassAgent::instance()->enter(manager->getSignalNotifier());
    m_session->open(QStringLiteral("classroom"));
    QSignalSpy logins(manager->getSignalNotifier(), &ChannelSignals::streamLogInSuccess);
    manager->enterRoom();
    m_channelEntered = true;
    return QTest::qWaitFor([&logins] { return logins.count() > 0; }, kWaitMs);
}

void tst_MainWindowBroker::joinAnnouncesTheUserInTheMessageRoom()
{
    m_answerer = std::make_unique<DialogAnswerer>();
    m_window = std::make_unique<MainWindow>();
    ToastTipManager::instance()->init(m_window.get());

    m_window->joinClassRoom(ClientContext::clientContext->currentClass);

    QTRY_VERIFY_WITH_TIMEOUT(m_session->isJoined(), kWaitMs);
    QCOMPARE(m_session->roomId(), kRoom);
    // The session sends once it is started, which entering the stream room
    // does; the announcement the join prepared goes out then.
    m_session->startSession();
    const auto heardJoin = [this] {
        for (const QStringList &stream : m_teacher.argsOf(QStringLiteral("onReciveStream"))) {
            const QJsonObject message = QJsonDocument::fromJson(stream.value(1).toUtf8()).object();
            if (message.value("api") == QLatin1String("join") && message.value("actorId") == kUser
                && message.value("roomId") == kRoom)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heardJoin(), kWaitMs);
    QCOMPARE(m_answerer->count(), 0);
}

QTEST_MAIN(tst_MainWindowBroker)
#include "tst_mainwindowbroker.moc"
