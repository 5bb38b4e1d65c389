#include "adapter/imsession/defaultstreamsession.h"
#include "adapter/imsession/streamsessionmemoment.h"
#include "clientcontext.h"
#include "loopbackimsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

namespace {

const QString kOwnId = QStringLiteral("42");

QJsonObject parse(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << "invalid JSON:" << text << error.errorString();
    return document.object();
}

StreamSessionMemoment &memo()
{
    return *StreamSession::s_shareSessionMemoment;
}

} // namespace

class tst_DefaultStreamSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addStreamAnnouncesOnce();
    void largeClassStreamReannounces();
    void gatedAddIsSentOnEnable();
    void changeStream();
    void changePlayerStream();
    void removeStream();
    void deviceStatus();
    void qualityWindow_data();
    void qualityWindow();
    void muteRemoteAudio();
    void muteRemoteAudioNeedsUserAndId();
    void muteRemoteVideoWhileGated();
    void destinations();
    void guard_data();
    void guard();
    void enterAndLeaveRoom();
    void closeWithdrawsAndResets();
    void closeOfClosedSessionSendsNothing();

private:
    void setUser(const QString &type);
    void setClass(int appMode, const QString &smallClassMode = QString());
    QStringList sentTexts() const;

    std::unique_ptr<ClientContext> m_context;
    std::unique_ptr<User> m_user;
    std::unique_ptr<UserManager> m_users;
    std::unique_ptr<LoopbackImSession> m_imSession;
    std::unique_ptr<DefaultStreamSession> m_session;
};

void tst_DefaultStreamSession::init()
{
    m_context = std::make_unique<ClientContext>();
    ClientContext::clientContext = m_context.get();
    m_context->streamService = QStringLiteral("zego");
    m_imSession = std::make_unique<LoopbackImSession>(kOwnId);
    m_imSession->join(kOwnId, "A\"nn", "student", "app1", "room1");
    ImSession::imSession = m_imSession.get();
    m_session = std::make_unique<DefaultStreamSession>();
    Q_EMIT m_session->signal_enteredStreamRoom("room1");
    m_session->onEnableSend(true);
    m_imSession->messages.clear();
}

void tst_DefaultStreamSession::cleanup()
{
    m_session.reset();
    memo().reset();
    ImSession::imSession = nullptr;
    m_imSession.reset();
    m_users.reset();
    m_context.reset();
    m_user.reset();
}

void tst_DefaultStreamSession::setUser(const QString &type)
{
    m_user = std::make_unique<User>(QStringLiteral(R"({"id":"42","type":"%1"})").arg(type));
    m_context->currentUser = m_user.get();
}

void tst_DefaultStreamSession::setClass(int appMode, const QString &smallClassMode)
{
    m_context->currentClass = new ClassEntry(R"({"id":"c1","teacher_id":"t1"})");
    m_context->appMode = appMode;
    m_context->setParameter("smallClassMode", smallClassMode);
}

QStringList tst_DefaultStreamSession::sentTexts() const
{
    QStringList texts;
    for (const LoopbackImSession::Message &sent : m_imSession->messages)
        texts.append(sent.message);
    return texts;
}

void tst_DefaultStreamSession::addStreamAnnouncesOnce()
{
    m_context->newScreenshareFlag = true;
    m_session->addStream("s1", StreamType_Audio, StreamPlayMode_Seat);
    QCOMPARE(m_imSession->messages.size(), 1);
    const LoopbackImSession::Message &sent = m_imSession->messages.first();
    QCOMPARE(sent.path, QStringLiteral("sendStreamMessage"));
    QCOMPARE(sent.target, QString());
    QCOMPARE(sent.dropIfOffline, false);
    const QJsonObject object = parse(sent.message);
    QCOMPARE(object.size(), 12);
    QCOMPARE(object.value("actorName"), QJsonValue("A\"nn"));
    QCOMPARE(object.value("roomId"), QJsonValue("room1"));
    QCOMPARE(object.value("appId"), QJsonValue("app1"));
    QCOMPARE(object.value("streamType"), QJsonValue("2"));
    QCOMPARE(object.value("playMode"), QJsonValue("2"));
    QCOMPARE(object.value("streamService"), QJsonValue("zego"));
    QCOMPARE(object.value("newScreenShare"), QJsonValue("1"));
    QCOMPARE(memo().ownStreams.value("s1"), sent.message);

    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Main);
    QCOMPARE(m_imSession->messages.size(), 1);
    QCOMPARE(memo().ownStreams.value("s1"), sent.message);
}

void tst_DefaultStreamSession::largeClassStreamReannounces()
{
    m_session->addLargeClassStream("s1", "screen", "teacher", 1, "h5");
    m_session->addLargeClassStream("s1", "screen", "teacher", 0, "h5");
    QCOMPARE(m_imSession->messages.size(), 2);
    const QJsonObject object = parse(m_imSession->messages.last().message);
    QCOMPARE(object.size(), 14);
    QCOMPARE(object.value("streamType"), QJsonValue("7"));
    QCOMPARE(object.value("playMode"), QJsonValue("1"));
    QCOMPARE(object.value("h5MixStreamUrl"), QJsonValue("h5"));
    QCOMPARE(object.value("teacherstreamfillmode"), QJsonValue("0"));
    QCOMPARE(memo().ownStreams.value("s1"), m_imSession->messages.last().message);
}

void tst_DefaultStreamSession::gatedAddIsSentOnEnable()
{
    setUser("student");
    setClass(AppModeLargeClass);
    m_session->onEnableSend(false);
    m_imSession->messages.clear();
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    QVERIFY(m_imSession->messages.isEmpty());
    QVERIFY(memo().ownStreams.contains("s1"));
    m_session->onEnableSend(true);
    QCOMPARE(m_imSession->messages.size(), 1);
    QCOMPARE(m_imSession->messages.first().message, memo().ownStreams.value("s1"));
    QCOMPARE(m_imSession->messages.first().target, QStringLiteral("t1"));
}

void tst_DefaultStreamSession::changeStream()
{
    m_session->changeStream("s1", StreamType_Video, StreamPlayMode_Seat);
    QCOMPARE(parse(m_imSession->messages.last().message).value("api"), QJsonValue("addStream"));
    QCOMPARE(parse(m_imSession->messages.last().message).size(), 12);

    m_session->changeStream("s1", StreamType_Screen, StreamPlayMode_Main);
    QCOMPARE(m_imSession->messages.size(), 2);
    const QJsonObject change = parse(m_imSession->messages.last().message);
    QCOMPARE(change,
             (QJsonObject{{"api", "changeStream"},
                          {"streamUrl", "s1"},
                          {"streamType", "4"},
                          {"playMode", "1"}}));
    const QJsonObject remembered = parse(memo().ownStreams.value("s1"));
    QCOMPARE(remembered.size(), 10);
    QCOMPARE(remembered.value("streamType"), QJsonValue("4"));
    QVERIFY(!remembered.contains("streamService") && !remembered.contains("newScreenShare"));
}

void tst_DefaultStreamSession::changePlayerStream()
{
    m_session->changePlayerStream(
            "p1", StreamType_Video, StreamPlayMode_Seat, "7", "Bo", "student", false);
    QCOMPARE(parse(m_imSession->messages.last().message).value("api"), QJsonValue("changeStream"));
    QVERIFY(memo().ownStreams.isEmpty());

    m_session->changePlayerStream(
            "p1", StreamType_Video, StreamPlayMode_Seat, "7", "Bo", "student", true);
    const QJsonObject added = parse(m_imSession->messages.last().message);
    QCOMPARE(added.size(), 10);
    QCOMPARE(added.value("actorId"), QJsonValue("7"));
    QCOMPARE(added.value("actorName"), QJsonValue("Bo"));
    QVERIFY(memo().ownStreams.contains("p1"));
}

void tst_DefaultStreamSession::removeStream()
{
    m_session->removeStream("s1");
    QVERIFY(m_imSession->messages.isEmpty());
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_session->updateStreamDeviceStatus("s1", StreamType_Video, StreamDeviceStatus_Muted);
    m_session->removeStream("s1");
    QCOMPARE(m_imSession->messages.last().message,
             QStringLiteral(R"({"api":"removeStream", "streamUrl": "s1"})"));
    QVERIFY(memo().ownStreams.isEmpty() && memo().ownDeviceStatus.isEmpty());
}

void tst_DefaultStreamSession::deviceStatus()
{
    m_session->updateStreamDeviceStatus("s1", StreamType_Video, StreamDeviceStatus_Muted);
    QVERIFY(m_imSession->messages.isEmpty()); // not an own stream

    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_session->updateStreamDeviceStatus("s1", StreamType_Video, StreamDeviceStatus_Muted);
    const QString muted = m_imSession->messages.last().message;
    QCOMPARE(parse(muted).value("status"), QJsonValue("2"));
    QCOMPARE(memo().ownDeviceStatus.value("_s1_1"), muted);
    m_session->updateStreamDeviceStatus("s1", StreamType_Video, StreamDeviceStatus_Normal);
    QCOMPARE(parse(m_imSession->messages.last().message).value("status"), QJsonValue("1"));
    QVERIFY(!memo().ownDeviceStatus.contains("_s1_1"));

    setClass(AppModeLargeClass);
    m_session->updateStreamDeviceStatus("s9", StreamType_Audio, StreamDeviceStatus_NoDevice);
    QVERIFY(memo().ownDeviceStatus.contains("_s9_2"));

    m_session->updatePlayerStreamDeviceStatus(
            "7", "s8", StreamType_Audio, StreamDeviceStatus_Muted);
    QVERIFY(!memo().ownDeviceStatus.contains("_s8_2"));
    m_session->updatePlayerStreamDeviceStatus(
            "7", "s1", StreamType_Audio, StreamDeviceStatus_Muted);
    QCOMPARE(parse(memo().ownDeviceStatus.value("_s1_2")).value("actorId"), QJsonValue("7"));
}

void tst_DefaultStreamSession::qualityWindow_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("targets");
    QTest::newRow("teacher") << "teacher" << QStringList{""};
    QTest::newRow("student") << "student" << QStringList{"t1", "a1", "a2"};
    QTest::newRow("assistant") << "assistant" << QStringList();
}

void tst_DefaultStreamSession::qualityWindow()
{
    QFETCH(QString, role);
    QFETCH(QStringList, targets);
    setUser(role);
    setClass(AppMode1vsN);
    m_users = std::make_unique<UserManager>();
    UserManager *const sole = std::exchange(UserManager::soleInstance, m_users.get());
    for (const char *id : {"a1", "a2"})
        m_users->addUser(id, id, "assistant", QString(), QString());
    qint64 now = 1000000;
    m_session->setClock([&now] { return now; });
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_imSession->messages.clear();

    QList<int> reportSeconds;
    for (int second = 0; second <= 92; ++second) {
        now = 1000000 + second;
        const int before = m_imSession->messages.size();
        m_session->updateStreamQuality("s1", StreamQuality_Good, R"({"upFps":15})");
        if (m_imSession->messages.size() > before)
            reportSeconds.append(second);
    }
    UserManager::soleInstance = sole;
    if (targets.isEmpty()) {
        QVERIFY(m_imSession->messages.isEmpty());
        return;
    }
    QCOMPARE(reportSeconds, (QList<int>{0, 31, 61, 91}));
    QCOMPARE(m_imSession->messages.size(), 4 * targets.size());
    QStringList firstTargets;
    for (int i = 0; i < targets.size(); ++i) {
        const LoopbackImSession::Message &sent = m_imSession->messages.at(i);
        QCOMPARE(sent.path, QStringLiteral("sendLowQualityMessage"));
        QCOMPARE(sent.type, QStringLiteral("netquality"));
        firstTargets.append(sent.target);
    }
    QCOMPARE(firstTargets, targets);
    const QJsonObject report = parse(m_imSession->messages.first().message);
    QCOMPARE(report.value("qos").toObject().value("upFps").toInt(), 15);
    QCOMPARE(report.value("quality"), QJsonValue("2"));
}

void tst_DefaultStreamSession::muteRemoteAudio()
{
    setUser("teacher");
    m_session->muteRemoteAudio("u2", true, false);
    QCOMPARE(m_imSession->messages.size(), 1);
    const LoopbackImSession::Message &sent = m_imSession->messages.first();
    QCOMPARE(sent.path, QStringLiteral("sendStreamMessageWithByPass"));
    QCOMPARE(sent.target, QStringLiteral("u2"));
    const QJsonObject object = parse(sent.message);
    QCOMPARE(object.value("api"), QJsonValue("muteAudio"));
    QCOMPARE(object.value("actorId"), QJsonValue("u2"));
    QCOMPARE(object.value("muted"), QJsonValue(1));
    QCOMPARE(object.value("forAll"), QJsonValue(0));
    QCOMPARE(object.value("version"), QJsonValue("1.0"));
    QCOMPARE(object.value("msg_group_key"), QJsonValue("muteAudio"));
    QCOMPARE(object.value("msg_receiver"), QJsonValue("u2"));
    QCOMPARE(object.value("msg_sender"), QJsonValue("42"));
    QVERIFY(sent.message.indexOf("\"actorId\"") < sent.message.indexOf("\"api\""));
    QVERIFY(sent.message.indexOf("\"api\"") < sent.message.indexOf("\"forAll\""));
    QVERIFY(memo().remoteVideoMuted.isEmpty());
}

void tst_DefaultStreamSession::muteRemoteAudioNeedsUserAndId()
{
    m_session->muteRemoteAudio("u2", true, false); // no current user
    setUser("teacher");
    m_session->muteRemoteAudio("", true, false);
    QVERIFY(m_imSession->messages.isEmpty());
}

void tst_DefaultStreamSession::muteRemoteVideoWhileGated()
{
    m_session->onEnableSend(false);
    m_session->muteRemoteVideo("u2", true);
    QVERIFY(m_imSession->messages.isEmpty());
    QCOMPARE(memo().remoteVideoMuted.value("u2"), true);
    m_session->onEnableSend(true);
    m_session->muteRemoteVideo("u2", false);
    QCOMPARE(parse(m_imSession->messages.last().message).value("muted"), QJsonValue(0));
    QCOMPARE(memo().remoteVideoMuted.value("u2"), false);
}

void tst_DefaultStreamSession::destinations()
{
    setUser("student");
    setClass(AppModeSmallClass, "partial");
    m_session->authorizeStream("7", StreamType_Video, true, "");
    m_session->authorizeStream("7", StreamType_Video, false, "t9");
    m_session->rejectTalk("busy\"");
    m_session->pingStreamTalker("7");
    m_session->streamTalkerAck("7", true);
    m_session->bVideoMirror(true);
    QStringList targets;
    for (const LoopbackImSession::Message &sent : qAsConst(m_imSession->messages))
        targets.append(sent.path + ':' + sent.type + ':' + sent.target);
    QCOMPARE(targets,
             (QStringList{"sendStreamMessage::7",
                          "sendStreamMessage::t9",
                          "sendStreamMessage::t1",
                          "sendLowQualityMessage:streamtalker:7",
                          "sendLowQualityMessage:streamtalker:t1",
                          "sendStreamMessage::"}));
    const QJsonObject reject = parse(m_imSession->messages.at(2).message);
    QCOMPARE(reject.value("reason"), QJsonValue("busy\""));
    QCOMPARE(reject.value("actorName"), QJsonValue("A\"nn"));
}

void tst_DefaultStreamSession::guard_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("experienceLesson");
    QTest::newRow("closed") << false << false;
    QTest::newRow("experience-lesson") << true << true;
}

void tst_DefaultStreamSession::guard()
{
    QFETCH(bool, open);
    QFETCH(bool, experienceLesson);
    m_imSession->open = open;
    if (experienceLesson)
        m_context->currentClass = new ClassEntry(R"({"id":"c1","lessonType":2})");
    setUser("teacher");
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_session->muteRemoteVideo("u2", true);
    m_session->enableTalk(true, "u2");
    m_session->removeStreamSessionMemoment("s0");
    QVERIFY(memo().ownStreams.isEmpty());
    QVERIFY(memo().remoteVideoMuted.isEmpty());
    m_session->bVideoMirror(true);
    QCOMPARE(m_imSession->messages.size(), experienceLesson ? 0 : 1);
}

void tst_DefaultStreamSession::enterAndLeaveRoom()
{
    DefaultStreamSession session;
    QSignalSpy joined(&session, &StreamSession::signal_joinRoom);
    QSignalSpy left(&session, &StreamSession::signal_leaveRoom);
    QSignalSpy enabled(&session, &StreamSession::signal_enableSendStream);
    m_imSession->sendAllowed = true;
    session.enterStreamRoom("c1");
    session.enterStreamRoom("c1");
    QCOMPARE(joined.count(), 1);
    QCOMPARE(enabled.count(), 1);
    QVERIFY(session.isSendEnabled());
    session.leaveStreamRoom("c1");
    session.leaveStreamRoom("c1");
    QCOMPARE(left.count(), 1);
    QVERIFY(session.isSendEnabled());

    m_imSession->sendAllowed = false;
    session.enterStreamRoom("c1");
    QVERIFY(!session.isSendEnabled());
    QCOMPARE(enabled.count(), 1);
}

void tst_DefaultStreamSession::closeWithdrawsAndResets()
{
    setClass(AppModeLargeClass);
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_session->addStream("s2", StreamType_Audio, StreamPlayMode_Seat);
    memo().remoteStreams.insert("r1", "text");
    m_imSession->messages.clear();
    QSignalSpy enabled(m_session.get(), &StreamSession::signal_enableSendStream);
    m_session->close();
    QCOMPARE(m_imSession->messages.size(), 2);
    QVERIFY(memo().ownStreams.isEmpty() && memo().remoteStreams.isEmpty());
    QVERIFY(!m_session->isSendEnabled());
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(enabled.first().first().toBool(), false);
}

void tst_DefaultStreamSession::closeOfClosedSessionSendsNothing()
{
    m_session->addStream("s1", StreamType_Video, StreamPlayMode_Seat);
    m_imSession->messages.clear();
    m_imSession->open = false;
    QSignalSpy enabled(m_session.get(), &StreamSession::signal_enableSendStream);
    m_session->close();
    QVERIFY(m_imSession->messages.isEmpty());
    QVERIFY(memo().ownStreams.isEmpty());
    QCOMPARE(enabled.count(), 0); // not a large class
}

QTEST_GUILESS_MAIN(tst_DefaultStreamSession)
#include "tst_defaultstreamsession.moc"
