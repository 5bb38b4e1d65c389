#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

/*
 * What travels between the channel library and the broker. Every topic of a
 * room lies under "classdesk/<roomid>/":
 *   all/<sender>     messages of that member to the whole room
 *   user/<userid>/<sender>
 *                    messages of that member to one user (only that user
 *                    may read them)
 *   presence/<id>    the member's record, retained while it is logged in;
 *                    an empty payload (its last will, or its logout) means
 *                    it is gone
 *   push             the server's pushes (only the server may publish)
 *   reward/<userid>  that member's rewards for the server to push (only the
 *                    member writes it, only the server reads it; the server
 *                    pushes those of the class's teacher or assistants only)
 *   ping/<userid>    the round trips timed for onPong (nobody reads them)
 * A member may publish only on topics that carry its own id, so the topic,
 * which the broker binds to the member's login, names the sender; the texts
 * cannot. Messages are JSON envelopes {"kind", "type", "content", "from",
 * "to", "id"} whose content travels as an exact string.
 */
namespace RoomWire {

// The largest packet the broker takes from a member and a member takes from
// the broker: room for the largest in-class message (the state of a full
// class, a long chat text), far below what would let one member flood the
// others. A larger message is refused where it is sent.
inline constexpr int MaxPacketBytes = 256 * 1024;
// The largest envelope that fits in a packet with its topic.
inline constexpr int MaxEnvelopeBytes = MaxPacketBytes - 1024;

inline constexpr const char *KindStream = "stream";
inline constexpr const char *KindLowQuality = "low";
inline constexpr const char *KindReward = "reward";
// Kinds of the server's pushes.
inline constexpr const char *KindPush = "push";
inline constexpr const char *KindUnusual = "unusual";
inline constexpr const char *KindClassOperate = "classoperate";
inline constexpr const char *KindQrCode = "qrcode";

// The user property that tells why a presence was emptied.
inline constexpr const char *OnlineProperty = "online";

struct Envelope
{
    QString kind;
    QString type;
    QString content;
    QString from;
    QString to;
    // The sender's own mark of the message, the same when it is sent again
    // (after an acknowledgement that never came), new for every other one;
    // empty in the server's pushes.
    QString id{};
};

QByteArray encode(const Envelope &envelope);
// False when the payload is no envelope.
bool decode(const QByteArray &payload, Envelope *envelope);

// Whether an id (a user's, a room's) can stand as one level of a topic, as
// it does in every topic and in the broker's password file and access
// list: not empty, and no level separator, wildcard, space or control
// character (which would widen what the id is let into, or start another
// line of those files).
bool isTopicLevel(const QString &id);
QString roomTopic(const QString &roomId, const QString &leaf);
// The room and the leaf of a room topic ("all/u1", "push", "presence/u1"
// ...); false for any other topic.
bool splitTopic(const QString &topic, QString *roomId, QString *leaf);

// The leaf a member's message goes out on: the room's without a target,
// else the target's, each under the sender's id.
QString messageLeaf(const QString &target, const QString &sender);
// The member a message leaf ("all/<id>", "user/<target>/<id>") or reward
// leaf ("reward/<id>") names as its sender; empty for any other leaf.
QString senderOfLeaf(const QString &leaf);
// Whether the message's text names another sender than the one its topic
// names: the envelope's "from", or the "msg_sender" a JSON content carries
// (the field in which the class's messages name their sender).
bool namesAnotherSender(const Envelope &envelope, const QString &sender);

struct Member
{
    QString userId;
    QString userName;
    QString role; // "teacher", "student" or "assistant"
    QString avatar;
    // Raised as the member's own state messages last told: the channel's
    // record, never part of the presence.
    bool handup = false;
};

// The enter text's role ("1" teacher, "2" student, "3" assistant).
QString roleName(const QString &enterRole);
QByteArray presencePayload(const Member &member);
bool parsePresence(const QByteArray &payload, Member *member);

// The hand a message's content tells of its sender: true, with *raised set,
// when it is the sender's own user-state message ("userState" naming the
// sender as its actor) whose command carries a hand ("handup" with a
// result, "sync" with a hand); a hand counts as raised only as 1.
bool handOfSender(const QString &content, const QString &sender, bool *raised);

// The member texts of the member notifications (see messagelink.h).
QString memberListEntry(const Member &member);
QString memberListReply(const QVector<Member> &students, int from, int studentCount);
QString memberStateNotice(const Member &member, const QString &online);
QString searchReply(const QString &keyword, const QVector<Member> &found);

} // namespace RoomWire
