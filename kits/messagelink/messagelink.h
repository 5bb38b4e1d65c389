#pragma once

/*
 * The in-class message channel library.
 *
 * One channel object logs one user in to one class room of the message
 * server and carries the room's messages. It is made by
 * createChannelInterface() and ended by releaseChannelInterface(); the
 * caller implements the two notification interfaces and registers them.
 *
 * Threads. Every operation may be called from any thread except the
 * library's own; each returns at once and its work runs, in call order, on
 * the channel's library thread. Every notification comes from that one
 * thread, in the order of the events, never from inside an operation. A
 * notification must return promptly and must not call
 * releaseChannelInterface (the other operations are allowed).
 *
 * Texts. Every text in either direction is NUL-terminated UTF-8. A text
 * handed to an operation is copied before the operation returns. A text
 * handed to a notification belongs to the library and lives only for the
 * duration of that call: copy it.
 *
 * Ownership. The library owns the channel object until
 * releaseChannelInterface; the caller owns the two notification objects and
 * must keep them alive until releaseChannelInterface has returned. After
 * releaseChannelInterface returns no notification arrives any more.
 *
 * Transport. The enter text's "address" names the message server:
 * "http://host:port/" a plain connection, "https://host:port/" a TLS one
 * whose certificate is checked against the system's trusted certificates
 * (OpenSSL's SSL_CERT_FILE and SSL_CERT_DIR name others). The user is logged in
 * with the "user" object's "userid" and, as password, its "token" without a
 * leading "Bearer ", or its "code" where there is no token.
 *
 * Senders. The server lets each member publish only under its own user id,
 * so the library knows who sent a message from the connection it came over,
 * never from the text: onReciveStreamFrom and onReciveLowQualityMsgFrom say
 * so, and a message whose text names another sender (the "msg_sender" of a
 * JSON content) is dropped and recorded (onRecordLog).
 *
 * Sizes. A message whose packet would exceed 256 KiB is refused where it is
 * sent (recorded; a key message is reported as not sent), and the server
 * refuses larger ones from any member.
 *
 * Sessions. The server keeps a member's session (its subscriptions and the
 * key messages sent to it) for a few minutes after its connection is lost,
 * so that what the others sent meanwhile reaches it when it is back. The
 * session ends when the member leaves the room; enterRoom starts afresh,
 * without what an earlier entry left behind.
 *
 * Tests may scale the pong period (10 s) and the acknowledgement age of
 * checkSendStatus (8 s) by the factor in the environment variable
 * MESSAGELINK_TIME_SCALE, read when a channel is made. A connection attempt
 * that has not logged in after 10 s fails with code 3.
 */

// Connection, login and message events of a channel.
class MsgChannelNotify
{
public:
    // A connection attempt begins (after enterRoom, reconnectWithAddress, and
    // each time the library reconnects by itself).
    virtual void onStartConnect() = 0;
    // The server accepted the connection and the login.
    virtual void onConnectSucess() = 0;
    // The room is entered: messages sent from now on are delivered, and
    // messages of others reach this channel.
    virtual void loginResponse() = 0;
    // The connection to a logged-in room was lost; the library reconnects by
    // itself and reports loginResponse again when it is back.
    virtual void disconnect() = 0;
    // Said just before the loginResponse of a return when the server kept
    // nothing of this channel's session (a server started again, say): what
    // others sent to it meanwhile is lost, and what it sent to members the
    // server lost too. By default nothing is done.
    virtual void sessionLost() {}
    // The attempt begun by enterRoom or reconnectWithAddress failed. Codes:
    // 1 the enter text or address is unusable; 2 the server refused the user
    // or its token, or the room; 3 the server could not be reached in time
    // (worth retrying); 4 the server refused the protocol. The library does
    // not retry a failed attempt; a refusal of one of its own reconnections
    // ends the connection the same way.
    virtual void loginFailed(int code) = 0;
    // A message of another member sent with sendStream, to the room or to
    // this user. Own messages never come back.
    virtual void onReciveStream(const char *type, const char *content) = 0;
    // A message of another member sent with sendLowQualityMessage.
    virtual void onReciveLowQualityMsg(const char *type, const char *message) = 0;
    // The library calls these two for the messages above, with the user id
    // of the member who sent it as the server knows it from that member's
    // login; by default they pass the message on without it.
    virtual void onReciveStreamFrom(const char * /*sender*/, const char *type, const char *content)
    {
        onReciveStream(type, content);
    }
    virtual void
    onReciveLowQualityMsgFrom(const char * /*sender*/, const char *type, const char *message)
    {
        onReciveLowQualityMsg(type, message);
    }
    // A push of the server to the room: "award" for every reward the class's
    // teacher or an assistant sent with sendReward("award_new", ...), and
    // whatever else the server pushes.
    virtual void onServerPushMessage(const char *type, const char *message) = 0;
    // The round trip to the server in milliseconds, every 10 s while logged in.
    virtual void onPong(int latencyMs) = 0;
    // A notice of the server about an unusual event (a JSON text).
    virtual void onRecvUnusualNOtify(const char *notice) = 0;
    // Whether a key message (sendStream with the key flag) reached the
    // server: result "true" once the server has acknowledged it, "false"
    // when it was dropped or its connection ended first. Every key message
    // gets its result, at the latest when the room is left. The name is
    // "startClass" or "endClass" for a content whose "cmdtype" is "start" or
    // "end", else the message's type.
    virtual void onKeyMessageSent(const char *name, const char *result) = 0;
    // The server's notice that the class was started or ended, with the
    // server's time in seconds since 1970, possibly with a fraction.
    virtual void onDisplayClassOperate(const char *operation, const char *unixTime) = 0;
    // A picture uploaded from a phone after scanning a QR code (a JSON text).
    virtual void onScanQRCodeUpload(const char *notice) = 0;
    // A record of the library's own log, for the client's log.
    virtual void onRecordLog(const char *tag, const char *text) = 0;

protected:
    ~MsgChannelNotify() = default;
};

// Who is in the room. Members are the logged-in users of the room, this
// user included; a member's record is a JSON object.
class OnlineMembersNotify
{
public:
    // The number of members changed.
    virtual void onMemberChanged(int count) = 0;
    // The answer to requestOnlineMemberList: {"onlinestudents": <students
    // in the room>, "from": <start>, "to": <start + entries>, "data": [<the
    // JSON text of each student: "uid", "username", "avatar", "device",
    // "talkNum", "canTalk", "handup">], "unspeakList": ""}.
    virtual void onRecvOnlineMemberData(const char *data) = 0;
    // Another member logged in, logged out or went offline: {"online":
    // "login" | "logout" | "offline", "role": "teacher" | "student" |
    // "assistant", "userid", "username", "avatar", "device", "talkNum",
    // "canTalk", "handup"}.
    virtual void onRecvMemberStateChange(const char *data) = 0;
    // The answer to searchMembers: {"keyword": <keyword>, "data": [<member
    // texts as in the list, of the students whose id or name contains the
    // keyword, case ignored>]}.
    virtual void onRecvSearchResult(const char *data) = 0;

protected:
    ~OnlineMembersNotify() = default;
};

class ChannelInterface
{
public:
    // Register the notification objects; call once, before enterRoom.
    virtual void setNotify(MsgChannelNotify *notify) = 0;
    virtual void setMembersNotify(OnlineMembersNotify *notify) = 0;

    // Log in to the room of the enter text (a JSON object with "address",
    // "user" {"userid", "username", "token" or "code", "role" "1" teacher,
    // "2" student, "3" assistant, "avatar"} and "room" {"roomid", ...}).
    // Leaves any room entered before.
    virtual void enterRoom(const char *enterJson) = 0;
    // Log in again to the same room over another server address.
    virtual void reconnectWithAddress(const char *address) = 0;
    // Log out and close the connection; the other members see a logout.
    virtual void leaveRoom() = 0;

    // A message to the room (empty target) or to one user. Key messages are
    // reported through onKeyMessageSent. While not logged in the message
    // waits and goes out after the next login, or, with dropIfOffline, is
    // dropped.
    virtual void sendStream(const char *type,
                            const char *content,
                            const char *target,
                            bool keyFlag,
                            bool dropIfOffline)
            = 0;
    // A message that may be lost: sent only while logged in, never repeated.
    virtual void sendLowQualityMessage(const char *type, const char *content, const char *target)
            = 0;
    // A reward for the server, which pushes it to every member of the room
    // when the sender is the class's teacher or an assistant.
    virtual void sendReward(const char *type, const char *content, const char *target) = 0;

    // The students of the room from index start up to, not including, end,
    // answered through onRecvOnlineMemberData.
    virtual void requestOnlineMemberList(int start, int end) = 0;
    // 0: all well; 1: a sent message has waited more than 8 s for the
    // server's acknowledgement; 2: more than 500 messages wait for it (2
    // wins over 1). Answers at once.
    virtual int checkSendStatus() = 0;
    // Answered through onRecvSearchResult.
    virtual void searchMembers(const char *keyword) = 0;

protected:
    ~ChannelInterface() = default;
};

// A new channel, or null when the library cannot make one.
ChannelInterface *createChannelInterface();
// Ends the channel: leaves its room, stops its thread and frees it. Blocks
// until that is done. Null is ignored.
void releaseChannelInterface(ChannelInterface *channel);
