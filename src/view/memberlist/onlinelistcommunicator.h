#pragma once

#include "view/memberlist/communicatorbase.h"

#include <QMetaType>
#include <QString>
#include <QVector>

class MsgChannelManager;

// One member of the online member list, as the channel reports it.
struct OnlineMemberItem
{
    QString uid;
    QString username;
    QString avatar;
    int device = 0;
    int talkNum = 0;
    bool handup = false;
    bool canTalk = false;
};
Q_DECLARE_METATYPE(OnlineMemberItem)

/*
 * The one requester of the online member list of a large class, owned by the
 * message channel manager. It asks the channel for a range of the list or for
 * a search, collects the replies into one list, turns the member state
 * notices (a member logs in, logs out or drops out) into signals and relays
 * chat mute operations and their results. The chat page's handlers feed the
 * same slots as the channel.
 *
 * A range asked for while the channel is logged out is asked for again, from
 * the first member, at the next login; so is the list after a reconnection.
 * A complete list is handed out on the next turn of the event loop, never
 * inside the reply's slot. GUI thread.
 */
class OnlineListCommunicator : public CommunicatorBase
{
    Q_OBJECT

public:
    explicit OnlineListCommunicator(QObject *parent = nullptr);

    void reset() override;
    void injectToJavaScriptObj() override {}

    // Asks the channel for the members from index from up to index to.
    void sendOnlineMemberListReq(int from, int to);
    void sendSearchMembersReq(const QString &keyword);
    // Mutes ("enable") or unmutes ("disable") the user, or the whole class
    // for "0", through the chat page; dropped without a chat view.
    void unspeakOperate(const QString &targetid, const QString &unspeak);

    void startReqMemberList();
    void finishReqMemberList();
    void sendMemberListReq() {}
    void sendUnspeakListReq() {}

    bool isChatLoggedIn() const { return m_chatLoggedIn; }

public Q_SLOTS:
    void slot_onRecvOnlineMemberData(QString dataArray);
    // A notice of a student's or the teacher's login, logout or drop-out.
    void slot_onRecvMemberStateChange(QString userdata);
    void slot_onRecvSearchResultData(QString dataArray);
    void onUnspeakList(QString unspeaklist);
    void onUnspeakResult(QString targetid, QString unspeak, int result);
    void onUnspeakNotify(QString targetid, QString unspeak);
    void onSelfUnspeakNotify(QString unspeak);
    void onChatLogInSuccess(int state);

Q_SIGNALS:
    void recvOnlineMembers(QVector<OnlineMemberItem> members);
    void signal_recvOnlineMembersList(QVector<OnlineMemberItem> members, QString unspeakList);
    // A student (not a teacher or assistant) logged in to the room.
    void signal_StudentEnterRoom(OnlineMemberItem userinfo);
    // A student went offline; islogout when it logged out.
    void signal_StudentOffline(QString userid, bool islogout);
    // Chat mute: the class's mute list (a JSON array of user ids, "0" for
    // the whole class), the result of a mute operation (1 is success), a
    // mute changed by someone else, and the own user muted (true) or
    // unmuted in chat.
    void sigUnspeakList(QString unspeaklist);
    void sigUnspeakOpResult(QString targetid, QString unspeak, int result);
    void sigUnspeakNotify(QString targetid, QString unspeak);
    void sigSelfUnspeakStateNotify(bool prohibit);
    void signal_recvSearchResult(QString data);

protected:
    void logInStateChanged(bool logIn) override;

private:
    // The manager that owns this requester; the one manager otherwise.
    MsgChannelManager *channelManager() const;
    void finishReqOnlineMemberList(const QString &unspeakList);
    void dealTeacherStateChange(const QString &online);

    QVector<OnlineMemberItem> m_members;
    bool m_reqAfterLogIn = false;
    bool m_listRequested = false;
    bool m_requesting = false;
    bool m_chatLoggedIn = false;
};
