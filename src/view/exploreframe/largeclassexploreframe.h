#pragma once

#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/membercountthrottle.h"

class CefChatWebAdapter;
class ChatView;
class MemberListWebView;
class NoticeBoardFrame;
class QLabel;
class QSpacerItem;
class ReconnectTipBar;
class UserState;

/*
 * The side panel of a large class's teacher and assistant: the seat strip in
 * a dark container, an invite button for speed classes, and a chat area with
 * two tabs, the chat (notice board over the chat frame) and the member list.
 * While the teacher shares the screen the chat area lives in a floating chat
 * pop-up. The tabs are found again by object name whenever they are needed.
 */
class LargeClassExploreFrame : public ExploreFrame
{
    Q_OBJECT

public:
    using ExploreFrame::ExploreFrame;
    ~LargeClassExploreFrame() override;

    void setup() override;
    void reset() override;
    void attachActorsPreviewFrame(ActorsPreviewFrame *frame) override;
    void shareScreen() override;
    void unshareScreen() override;
    QFrame *createImTitleBar() override;

    MemberListWebView *memberList() const { return memberListView; }
    NoticeBoardFrame *noticeBoardFrame() const { return noticeBoard; }
    ChatView *chatPopup() const { return chatView; }
    ReconnectTipBar *reconnectTipBar() const { return reconnectBar; }

public Q_SLOTS:
    void classEnd(const ClassEntry *entry) override;
    void classStatusUpdated(const ClassEntry *entry) override;
    virtual void showMessageFrame();
    virtual void classReplayReady(const ClassEntry *entry);
    void inviteStudentButtonClicked();
    void slot_chatBtnClicked();
    void slotImUnreadMsgChanged(int num);
    void onMemeberChanged(int num);
    void onPreviewNumChanged(int num);
    void onSendNotice(const QString &msg);
    void slotTabTitleClicked(bool checked);
    void onUserHandupNotify(const UserState *state);
    void onLargeClassMaskChanged(const QString &maskKey);
    void classBoardReady() override;

protected:
    void classBoardReadyInner() override;
    bool eventFilter(QObject *obj, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    NoticeBoardFrame *createNoticeBoardFrame();
    QFrame *createContainerFrame();
    ReconnectTipBar *createReconnectTipBar();
    void showImFrame();
    void setShowMemberCount(int count);
    void largeClassLoadUserlistPage();
    void connectMemberList();
    void setHintVisible(bool visible);
    // Chat tab shown: message frame in, member list out.
    void selectChatTab(const QString &chatTabStyle);
    void clearUnreadBadge();
    CefChatWebAdapter *chatAdapter() const;

    MemberListWebView *memberListView = nullptr;
    QFrame *containerFrame = nullptr;
    QFrame *messageFrame = nullptr;
    NoticeBoardFrame *noticeBoard = nullptr;
    ActorsPreviewFrame *actorsPreviewFrame = nullptr;
    QFrame *imArea = nullptr;
    QSpacerItem *imSpacer = nullptr;
    QLabel *podiumIconLabel = nullptr;
    QLabel *podiumTextLabel = nullptr;
    QLabel *podiumNameLabel = nullptr;
    bool previewShown = false;
    MemberCountThrottle memberCount;
    QLabel *unreadLabel = nullptr;
    ChatView *chatView = nullptr;
    ReconnectTipBar *reconnectBar = nullptr;
};
