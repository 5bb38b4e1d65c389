/*
 * A participant's client for two-process class tests (a student unless the
 * enter command names another role): a logged-in ClassClient in
 * a process of its own (own home under CLASSDESK_TEST_ROOT), driven by one
 * JSON command a line on standard input; it writes what the client heard as
 * one JSON line {"cb": <name>, "args": [<texts>]} on standard output.
 *
 * Commands: {"op": "enter", "address", "userId", "token", "appId", "roomId",
 * "teacherId", optional "role", "name" and "streamService", the engine the
 * client runs} (answered as "entered"
 * ["true"|"false"]), {"op": "leave"} (answered as "left"), {"op": "handup"},
 * {"op": "startClass"}, {"op": "endClass"}, {"op": "status"} (answered as
 * "status" [class status]), {"op": "timing"}, {"op": "talker", "onStage":
 * true|false} (watches the teacher's pings as the co-host, on stage or not;
 * again: only the stage changes; answered as "talkerWatching" ["1"|"0"]),
 * {"op": "publish", "streamUrl", "streamType", "playMode"} and
 * {"op": "unpublish", "streamUrl"} (announces a stream or its end),
 * {"op": "reward", "content"} (broadcasts a recorded reward as the
 * teacher's client does once the business server has taken it),
 * {"op": "askEngine", "service"} (asks the class's teacher to move the class
 * to that engine, as an assistant does),
 * {"op": "onlineDoc", "command", "target"} (sends an online-document
 * command, to the room when the target is empty),
 * {"op": "signIn" | "signOut", "id", "duration", optional "target"} (starts
 * or ends a sign-in in the name of this client, as the teacher's sign-in
 * page does; with a target, sent straight to that user and naming this
 * client as its sender),
 * {"op": "tool", "api", "command", "target"} (sends a class tool's command
 * object in the tools' envelope of version "1.0", as the tools' pages do: a
 * red packet, an online test; to the room when the target is empty),
 * {"op": "screenshare", "cmd", "param"} (sends a share command to the
 * room, as the teacher's share tools do).
 * Heard: "userJoined" [actor id] for every join or rejoin, "classStarted" [class
 * id], "classEnded" [class id], "timer" [command, sender], "audioMuted"
 * [actor, muted, for all, sender], "videoMuted" [actor, muted, sender],
 * "userState" [user, authorised] for every user state that arrived,
 * "engineAck" [engine, sender] for the
 * teacher's acknowledgement of an engine request, "onlineDoc" [command,
 * version, sender], "redPacket" [command, version, sender]. After "timing", a timer command is told
 * as "heard" [one-way ns, arrival ns, its "seq"] instead, read against the
 * "sentNs" its sender wrote into it: both processes share CLOCK_MONOTONIC. The end of the
 * input ends the program.
 */
#include "classclient.h"
#include "userstatestore.h"

#include "adapter/channelmanager/msgchannelbase.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "controller/streamtalkerwatch.h"
#include "controller/studentclasscontroller.h"
#include "model/classentry.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "notificationcenter.h"
#include "utils/utility.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <iostream>
#include <memory>

#include <time.h>
#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void emitLine(const char *name, const QStringList &args = {})
{
    const QJsonObject line{{"cb", name}, {"args", QJsonArray::fromStringList(args)}};
    std::cout << QJsonDocument(line).toJson(QJsonDocument::Compact).constData() << std::endl;
}

class ClassPeer : public QObject
{
public:
    void run(const QJsonObject &command);
    // Leaves the room and stops the class-state store.
    void finish();

private:
    void enter(const QJsonObject &command);
    void leave();
    void listen();
    void onTimerCommand(const QString &command, const QString &senderId) const;
    void watchTalker(bool onStage);
    void signIn(bool start, const QJsonObject &command);

    std::unique_ptr<ClassClient> m_client;
    std::unique_ptr<StreamTalkerPingAcker> m_talkerWatch;
    bool m_timing = false;
};

void ClassPeer::run(const QJsonObject &command)
{
    const QString op = command.value("op").toString();
    if (op == "enter") {
        enter(command);
        return;
    }
    if (!m_client) {
        emitLine("notEntered", {op});
        return;
    }
    const ClassClient::Identity &self = m_client->identity();
    if (op == "handup")
        m_client->users().getSelfState()->setHandup(true);
    else if (op == "startClass")
        MsgChannelManager::instance()->startClass(self.appId, self.roomId, "", "", self.userId);
    else if (op == "endClass")
        MsgChannelManager::instance()->endClass(self.appId, self.roomId, self.userId);
    else if (op == "leave")
        leave();
    else if (op == "timing")
        m_timing = true;
    else if (op == "status")
        emitLine("status", {QString::number(m_client->classEntry().status)});
    else if (op == "talker")
        watchTalker(command.value("onStage").toBool());
    else if (op == "publish")
        m_client->streamSession().addStream(command.value("streamUrl").toString(),
                                            StreamType(command.value("streamType").toInt()),
                                            StreamPlayMode(command.value("playMode").toInt()));
    else if (op == "unpublish")
        m_client->streamSession().removeStream(command.value("streamUrl").toString());
    else if (op == "reward")
        MsgChannelManager::instance()->sendRewardMsg(self.roomId,
                                                     command.value("content").toString());
    else if (op == "askEngine")
        m_client->streamSession().notifyChangeStreamService(command.value("service").toString(),
                                                            self.teacherId);
    else if (op == "onlineDoc")
        m_client->session().sendOnlineDocCmdDirect(command.value("command").toString(),
                                                   command.value("target").toString());
    // The sign-in: the teacher's sign-in page starts and ends it.
    else if (op == "signIn" || op == "signOut")
        signIn(op == "signIn", command);
    else if (op == "screenshare")
        m_client->streamSession().sendScreenshareCommand(command.value("cmd").toString(),
                                                         command.value("param").toString());
    else if (op == "tool")
        m_client->session().sendStreamMessage(
                formatMsgWithCommad(command.value("api").toString(),
                                    command.value("command").toString(),
                                    "1.0"),
                command.value("target").toString(),
                false);
    else
        emitLine("unknownCommand", {op});
}

void ClassPeer::watchTalker(bool onStage)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context->classController)
        context->classController = new StudentClassController; // the context deletes it
    context->classController->setLianMai(onStage);
    if (!m_talkerWatch) {
        m_talkerWatch = std::make_unique<StreamTalkerPingAcker>(m_client->identity().userId);
        m_talkerWatch->start();
    }
    emitLine("talkerWatching", {onStage ? "1" : "0"});
}

void ClassPeer::signIn(bool start, const QJsonObject &command)
{
    const QString id = command.value("id").toString();
    const int duration = command.value("duration").toInt();
    const QString selfId = m_client->identity().userId;
    const QString target = command.value("target").toString();
    if (!target.isEmpty()) {
        // Straight to one participant, past the session's own routing, naming
        // this client as its sender.
        const QJsonObject body{{"cmd", start ? "start" : "finish"},
                               {"id", id},
                               {"teacherId", selfId},
                               {"duration", duration}};
        const QJsonObject message{{"api", start ? "signIn" : "signOut"},
                                  {"actorId", selfId},
                                  {"command", body},
                                  {"version", "1.0"}};
        MsgChannelManager::instance()->sendStream(
                QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)),
                target,
                false);
        return;
    }
    if (start)
        m_client->session().sendLargeClassSignIn(selfId, id, duration);
    else
        m_client->session().sendLargeClassSignOut(selfId, id, duration);
}

void ClassPeer::finish()
{
    if (!m_client)
        return;
    m_talkerWatch.reset();
    m_client.reset();
    UserStateStore::stop();
}

void ClassPeer::enter(const QJsonObject &command)
{
    if (m_client || !UserStateStore::start()) {
        emitLine("entered", {"false"});
        return;
    }
    const auto text = [&command](const char *key) {
        return command.value(key).toString();
    };
    const auto textOr = [&text](const char *key, const char *fallback) {
        const QString value = text(key);
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    m_client = std::make_unique<ClassClient>(ClassClient::Identity{text("userId"),
                                                                   textOr("name", "Sam"),
                                                                   textOr("role", "student"),
                                                                   text("token"),
                                                                   text("appId"),
                                                                   text("roomId"),
                                                                   text("teacherId")},
                                             text("address"));
    ClientContext::clientContext->streamService = text("streamService");
    listen();
    emitLine("entered", {m_client->enter(20000) ? "true" : "false"});
}

// Leaves the room (the others hear the leave); the client stays for the
// program's end.
void ClassPeer::leave()
{
    m_client->leave();
    emitLine("left");
}

void ClassPeer::listen()
{
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_classStarted, this, [](const ClassEntry *entry) {
        emitLine("classStarted", {entry->getClassId()});
    });
    connect(hub, &NotificationCenter::signal_classEnd, this, [](const ClassEntry *entry) {
        emitLine("classEnded", {entry->getClassId()});
    });
    connect(&m_client->session(), &ImSession::signal_userJoined, this, [](const QString &message) {
        emitLine("userJoined",
                 {QJsonDocument::fromJson(message.toUtf8()).object().value("actorId").toString()});
    });
    connect(&m_client->session(),
            &ImSession::signal_onRecievedTimerCmd,
            this,
            [this](const QString &command, const QString &, const QString &senderId) {
                onTimerCommand(command, senderId);
            });
    connect(&m_client->session(),
            &ImSession::signal_onRecivedOnlineDocCmd,
            this,
            [](const QString &command, const QString &version, const QString &senderId) {
                emitLine("onlineDoc", {command, version, senderId});
            });
    connect(&m_client->session(),
            &ImSession::signal_onRecievedRedPacketCmd,
            this,
            [](const QString &command, const QString &version, const QString &senderId) {
                emitLine("redPacket", {command, version, senderId});
            });
    connect(&m_client->session(),
            &ImSession::signal_onRecivedOnlineTestCmd,
            this,
            [](const QString &command, const QString &version, const QString &senderId) {
                emitLine("onlineTest", {command, version, senderId});
            });
    connect(&m_client->streamSession(),
            &StreamSession::signal_audioMuted,
            this,
            [](QString actorId, bool muted, bool forAll, QString senderId) {
                emitLine("audioMuted", {actorId, muted ? "1" : "0", forAll ? "1" : "0", senderId});
            });
    connect(&m_client->streamSession(),
            &StreamSession::signal_videoMuted,
            this,
            [](QString actorId, bool muted, QString senderId) {
                emitLine("videoMuted", {actorId, muted ? "1" : "0", senderId});
            });
    connect(&m_client->users(),
            &UserManager::signal_userStateUpdated,
            this,
            [](const UserState *state) {
                emitLine("userState", {state->getId(), state->isAuthorized() ? "1" : "0"});
            });
    connect(&m_client->streamSession(),
            &StreamSession::signal_notifyChangeStreamServiceAck,
            this,
            [](const QString &service, const QString &senderId) {
                emitLine("engineAck", {service, senderId});
            });
}

void ClassPeer::onTimerCommand(const QString &command, const QString &senderId) const
{
    if (!m_timing) {
        emitLine("timer", {command, senderId});
        return;
    }
    const qint64 arrival = monotonicNs();
    const QJsonObject stamped = QJsonDocument::fromJson(command.toUtf8()).object();
    const qint64 sent = stamped.value("sentNs").toString().toLongLong();
    emitLine("heard",
             {QString::number(arrival - sent),
              QString::number(arrival),
              stamped.value("seq").toString()});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ClassPeer peer;
    QByteArray input;
    QSocketNotifier standardInput(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&standardInput, &QSocketNotifier::activated, &peer, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            standardInput.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        input.append(buffer, int(got));
        int end = 0;
        while ((end = input.indexOf('\n')) >= 0) {
            peer.run(QJsonDocument::fromJson(input.left(end)).object());
            input.remove(0, end + 1);
        }
    });
    emitLine("ready");
    const int code = QCoreApplication::exec();
    peer.finish();
    return code;
}
