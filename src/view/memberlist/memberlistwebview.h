#pragma once

#include "view/memberlist/onlinelistcommunicator.h"

#include <QFrame>
#include <QVector>

/*
 * The large-class member list of the teacher's side panel, a page in the
 * embedded browser. Skeleton: it keeps the address it was asked to load and
 * shows or hides itself as the tab asks; the page, its bridge and the member
 * model updates come with the member list page. GUI thread.
 */
class MemberListWebView : public QFrame
{
    Q_OBJECT

public:
    explicit MemberListWebView(QWidget *parent = nullptr);

    bool initialize();
    // Shows the member list when its tab is chosen, hides it otherwise.
    void tabToDisplay(bool display) { setVisible(display); }
    void loadPage(const QString &pageUrl) { m_pageUrl = pageUrl; }
    QString pageUrl() const { return m_pageUrl; }
    void reset() {}
    // The online student count of the large-class member table.
    int getMemberCount() const;

public Q_SLOTS:
    void slotRecvOnlineMembers(QVector<OnlineMemberItem> members) { Q_UNUSED(members) }
    void slotMemberEnterRoom(OnlineMemberItem member) { Q_UNUSED(member) }
    void slotMemberOffline(QString uid, bool isLogout)
    {
        Q_UNUSED(uid)
        Q_UNUSED(isLogout)
    }
    void onRecvOnlineMembersList(QVector<OnlineMemberItem> members, QString unspeakList)
    {
        Q_UNUSED(members)
        Q_UNUSED(unspeakList)
    }
    void slot_onRecvSearchResult(QString result) { Q_UNUSED(result) }
    void slotUnspeakList(QString unspeakList) { Q_UNUSED(unspeakList) }
    void slotUnspeakOpResult(QString targetId, QString unspeak, int result)
    {
        Q_UNUSED(targetId)
        Q_UNUSED(unspeak)
        Q_UNUSED(result)
    }
    void slotUnspeakNotify(QString targetId, QString unspeak)
    {
        Q_UNUSED(targetId)
        Q_UNUSED(unspeak)
    }
    void slotChatLogInSuccess() {}
    void slotChatDisconnect() {}

private:
    bool m_initialized = false;
    QString m_pageUrl;
};
