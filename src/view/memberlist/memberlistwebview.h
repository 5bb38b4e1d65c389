#pragma once

#include "model/classtypes.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QFrame>
#include <QString>
#include <QVector>

class CefMemberListWebAdapter;
class CefWebView;
class ClassEntry;
class QLabel;
class UserState;
struct MemberNode;

/*
 * What covers the member list while the chat is not connected: a looping
 * animation over one line of text (waiting for the class, or offline).
 */
class MemberListMaskView : public QFrame
{
    Q_OBJECT

public:
    explicit MemberListMaskView(QWidget *parent = nullptr);

    void setup();
    // A non-empty textKey becomes the text shown from now on.
    void display(bool show, const QString &textKey);

    QString textKey() const { return m_textKey; }
    QString text() const;

private:
    int m_scale = 1;
    QLabel *m_textLabel = nullptr;
    QString m_textKey;
};

/*
 * The large-class member list of the teacher's side panel, a page in the
 * embedded browser driven by the client. The view keeps the members in the
 * shared member model and decides when the page gets the whole list and when
 * one change; it forwards mute lists and results, class status, hands and
 * stream authorisations, enforces the class-size limits for talking and
 * chatting, and covers the page with its mask while the chat is not
 * connected. The page answers through the bridge registered as "webAdapter".
 * GUI thread.
 */
class MemberListWebView : public QFrame
{
    Q_OBJECT

public:
    enum MemberDataFlag {
        FLAG_MEMBER_DATA_LIST = 1,
        FLAG_MEMBER_DATA_UNSPEAK = 2,
        FLAG_MEMBER_DATA_ALL = FLAG_MEMBER_DATA_LIST | FLAG_MEMBER_DATA_UNSPEAK,
    };

    explicit MemberListWebView(QWidget *parent = nullptr);
    ~MemberListWebView() override;

    bool initialize();
    void loadPage(const QString &url);
    void unloadPage();
    void reset();
    void uninitialize();
    void clearData();
    void showMask(bool show, const QString &textKey);
    // Shows the member list when its tab is chosen, hides it otherwise.
    void tabToDisplay(bool show);
    // The online student count the channel reports.
    int getMemberCount() const;
    void sendMemberData2JS();
    void notifyMemberChanged(QString uid,
                             QString uname,
                             QString avatar,
                             int device,
                             bool muted,
                             int inOut,
                             bool handup,
                             int talkNum,
                             bool canTalk);
    bool isStudentListModified(QVector<OnlineMemberItem> &list);
    bool isUnspeakListModified(QString list) const { return list != m_lastUnspeakList; }
    void parseListVector(QVector<OnlineMemberItem> &list);
    void parseUnspeakList(QString list);
    bool isPageLoadComplete();

    QString pageUrl() const { return m_pageUrl; }
    CefMemberListWebAdapter *webAdapter() const { return m_webAdapter; }
    CefWebView *webView() const { return m_webView; }
    MemberListMaskView *maskView() const { return m_maskView; }
    bool isAllMuted() const { return m_allMuted; }
    QString talkingUserId() const { return m_talkingUserId; }

public Q_SLOTS:
    void reload();
    void loadFinished(bool ok);
    void slotRecvOnlineMembers(QVector<OnlineMemberItem> jsList);
    void onRecvOnlineMembersList(QVector<OnlineMemberItem> jsList, QString unspeakList);
    void slotMemberEnterRoom(OnlineMemberItem userinfo);
    void slotMemberOffline(QString userid, bool islogout);
    void slot_onRecvSearchResult(QString data);
    void slotUnspeakList(QString unspeaklist);
    void slotUnspeakOpResult(QString targetid, QString unspeak, int result);
    void slotUnspeakNotify(QString targetid, QString unspeak);
    void slotChatLogInSuccess();
    void slotChatDisconnect();
    void slotMLWClassstatusChanged(const ClassEntry *classEntry);
    void onUserStreamAuthorizationAccept(QString userId, StreamType type);
    void onEnableStreamTalk(bool enabled);
    void onUserStateUpdated(const UserState *state);
    void recoverExperienceLessonSendMessageStatus();
    void onReadyToRefresh();

protected:
    void enterEvent(QEvent *event) override { Q_UNUSED(event) }
    // The off-screen browser view the page is shown in, a child of this view.
    virtual CefWebView *createWebView();

private:
    void setup();
    MemberNode memberNode(const OnlineMemberItem &item) const;
    void sendMemberStatus(const MemberNode &member, const QString &type);
    // Sends the whole list once the list and the mute list are both in,
    // showing the class muted first when it is.
    void sendWholeListWhenComplete();
    void reapplyAllMuted();
    void applyClassSizeLimits();
    void evalScript(const QString &script);

    bool m_initialized = false;
    bool m_pageLoaded = false;
    bool m_badGateway = false;
    QString m_pageUrl;
    MemberListMaskView *m_maskView = nullptr;
    CefWebView *m_webView = nullptr;
    CefMemberListWebAdapter *m_webAdapter = nullptr;
    int m_memberDataFlags = 0;
    QString m_talkingUserId;
    bool m_allMuted = false;
    bool m_chatLoggedIn = false;
    bool m_resetting = false;
    QString m_lastUnspeakList;
};
