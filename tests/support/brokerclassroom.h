#pragma once

#include "channelpeer.h"
#include "classclient.h"
#include "mosquittobroker.h"
#include "testengine.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

/*
 * A class room on a real broker for the tests whose client runs in this
 * process and whose other members run in processes of their own: the broker
 * with the room's members, the class-state store, the engine stand-in, this
 * process's client and the other members' programs. One per test program,
 * from initTestCase to cleanupTestCase.
 */
class BrokerClassRoom
{
public:
    // waitMs: how long the members' programs may take to enter.
    BrokerClassRoom(const QString &roomId, int waitMs);
    ~BrokerClassRoom();
    BrokerClassRoom(const BrokerClassRoom &) = delete;
    BrokerClassRoom &operator=(const BrokerClassRoom &) = delete;

    // Before start: a member of the room, its token and its role on the
    // broker (by default the class's teacher's, or a student's).
    void addUser(const QString &userId, const QString &token, const QString &role = QString());
    // Starts the broker, the class-state store and the engine stand-in;
    // false when one of them fails.
    bool start();
    // Ends the members' programs at once, the toasts, then the windows
    // (closeWindows), the join state, this process's client and the room, in
    // that order: nothing of the class outlives what it points at.
    void stop(const std::function<void()> &closeWindows = {});

    // The program of another member, ended by stop(): by default the class
    // peer (a whole client); "CLASSDESK_CHANNELPEER" for the bare channel.
    ChannelPeer &addPeer(const char *programVariable = "CLASSDESK_CLASSPEER");
    // Starts the class peer as that member, with its token, and enters the
    // class; true once it has entered. More fields ("name", "streamService")
    // go into its enter command.
    bool startPeer(ChannelPeer &peer,
                   const QString &userId,
                   const QString &role,
                   const QJsonObject &more = {}) const;
    // The channel library's enter text for that member; role as the text
    // gives it ("2" student, "3" assistant).
    QString enterText(const QString &userId, const QString &role = QStringLiteral("2")) const;

    // This process's client as that member of the room (the client's
    // statics allow one per process); stop() ends it.
    ClassClient &addClient(const QString &userId, const QString &name, const QString &role);

    const QString appId = QStringLiteral("A");
    const QString roomId;
    const QString teacherId;
    MosquittoBroker broker;

private:
    // The class peer's enter command for that member.
    QJsonObject
    enterCommand(const QString &userId, const QString &role, const QJsonObject &more) const;

    const int m_waitMs;
    QHash<QString, QString> m_tokens;
    std::unique_ptr<TestEngine> m_engine;
    std::unique_ptr<ClassClient> m_client;
    std::vector<std::unique_ptr<ChannelPeer>> m_peers;
};

/*
 * What the tests of a class on a real broker share: the bound of every wait
 * on the broker and on the other members' programs, the members' ids, and the
 * start of a room with them. Test files say `using namespace BrokerClass;`.
 */
namespace BrokerClass {

constexpr int kWaitMs = 30000;
inline const QString kTeacher = QStringLiteral("T1");
inline const QString kStudent = QStringLiteral("S1");
inline const QString kOtherStudent = QStringLiteral("S2");
inline const QString kAssistant = QStringLiteral("A1");

// The token the broker takes from that member: "token-" and the id in lower
// case.
QString tokenOf(const QString &userId);
// Loads the shipped English texts, adds the members (each with its token,
// a student on the broker) and starts the room; false when it does not start.
bool startRoom(BrokerClassRoom &room, const QStringList &memberIds);
// For tests that keep the broker themselves: the members (each with its
// token, a student) in roomId, then the broker and the class-state store
// started; false when either does not start.
bool startBroker(MosquittoBroker &broker, const QString &roomId, const QStringList &memberIds);

} // namespace BrokerClass
