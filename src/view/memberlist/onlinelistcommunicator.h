#pragma once

#include "view/memberlist/communicatorbase.h"

#include <QMetaType>
#include <QString>
#include <QVector>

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
 * message channel manager. It keeps the channel's login state and turns the
 * channel's member state notices (a member logs in, logs out or drops out)
 * into signals. Skeleton for the rest: the list requests and the member-list
 * answers come with the member list.
 */
class OnlineListCommunicator : public CommunicatorBase
{
    Q_OBJECT

public:
    using CommunicatorBase::CommunicatorBase;

    // Asks the channel for a page of the online member list.
    void sendOnlineMemberListReq(int page, int pageSize)
    {
        Q_UNUSED(page)
        Q_UNUSED(pageSize)
    }

public Q_SLOTS:
    void slot_onRecvOnlineMemberData(QString) {}
    // A notice of a student's or the teacher's login, logout or drop-out.
    void slot_onRecvMemberStateChange(QString userdata);
    void slot_onRecvSearchResultData(QString) {}
    // The chat page's mute lists and results and its log-in code; skeleton
    // until the member list reads them.
    void onUnspeakList(QString) {}
    void onUnspeakResult(QString, QString, int) {}
    void onUnspeakNotify(QString, QString) {}
    void onSelfUnspeakNotify(QString) {}
    void onChatLogInSuccess(int) {}

Q_SIGNALS:
    // A student (not a teacher or assistant) logged in to the room.
    void signal_StudentEnterRoom(OnlineMemberItem userinfo);
    // A student went offline; isLogout when it logged out.
    void signal_StudentOffline(QString uid, bool isLogout);
    // Chat mute: the class's mute list (a JSON array of user ids, "0" for
    // the whole class), the result of a mute operation (1 is success), and
    // the own user muted (true) or unmuted in chat.
    void sigUnspeakList(QString unspeaklist);
    void sigUnspeakOpResult(QString targetid, QString unspeak, int result);
    void sigSelfUnspeakStateNotify(bool prohibit);
    // The member list answers and a mute notice, for the member list page.
    void recvOnlineMembers(QVector<OnlineMemberItem> members);
    void signal_recvOnlineMembersList(QVector<OnlineMemberItem> members, QString unspeakList);
    void signal_recvSearchResult(QString result);
    void sigUnspeakNotify(QString targetid, QString unspeak);

private:
    void dealTeacherStateChange(const QString &online);
};
