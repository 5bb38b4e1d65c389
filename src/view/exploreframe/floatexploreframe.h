#pragma once

#include "model/classtypes.h"
#include "view/common/framebase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CefChatWebView;
class BasePopupView;
class ClassEntry;
class CloudBoxFrame;
class MoveableFrame;
class QLabel;
class QLayout;
class QTimer;
class QToolButton;
class RewardPopViewRight;
class SaveBlackboradPopView;
class SmallClassChatView;
class SmallclassChangeLayoutBtn;
class StudentRankFrame;
class ToolCasePopUp;
class UserToolCasePopup;

/*
 * The class room's tool bar: a floating column of tool buttons the class room
 * page docks to the right edge of the board's content. It is a tracked tool
 * window (it follows the main window) and the owner of what its buttons open.
 * The page builds it and drives it through the virtual operations and slots
 * below.
 *
 * setup() builds the frame once: an inner container holding the control
 * column that setupControlBar() makes from the feature profile's
 * "ui.controlBar.buttons" (derived tool bars supply their own columns), the
 * hidden side area beside it, and the connections to the signal hub that
 * show and hide the buttons by class status and carry the pop-ups' requests.
 *
 * Besides its pop-ups the bar owns three windows: the small-class chat
 * panel with its unread count, the teacher's cloud box (a movable window
 * over the main window) and the student rank page, which slides out beside
 * the control column.
 */
class FloatExploreFrame : public FrameBase
{
    Q_OBJECT

public:
    // A frameless tool window over its parent, placed in screen coordinates.
    explicit FloatExploreFrame(QWidget *parent = nullptr);
    ~FloatExploreFrame() override;

    virtual void setup();
    // A later build of the class room: the bar watches its cloud-box window
    // again.
    virtual void setupWithoutCreate();
    // Back to the idle look when the class room is left.
    virtual void reset();
    // Another activity isolates the screen: the bar's windows turn
    // invisible (and back) without closing.
    virtual void tempHideIsolateSubWindows();
    virtual void recoverDisplayIsolateSubWindows();
    // The bar's current width; the teacher board sizes its note area by it.
    virtual int getDefaultWidth() { return width(); }

    // The same-city teacher's main stream moved to or from the core video.
    virtual void RespondToSwitchStream(bool switched) { m_bStreamOpened = switched; }
    bool isStreamOpened() const { return m_bStreamOpened; }

    // The bar's chat view; null while the bar has none.
    CefChatWebView *chatWebView() const { return m_chatWebView; }
    // The bar's windows; null where the mode or role has none.
    SmallClassChatView *smallClassChatView() const;
    MoveableFrame *cloudBoxWindow() const { return m_cloudBoxWindow; }
    CloudBoxFrame *cloudBoxFrame() const { return m_cloudBoxFrame; }
    StudentRankFrame *studentRankFrame() const { return m_studentRankFrame; }
    // 0 while the rank page is in, 2 while it is out.
    int expandState() const { return m_expandState; }

    // The screen share keeps the chat panel above other windows, or not.
    void setSmallChatFrameTop(bool onTop);
    // Moves the chat panel under another parent, keeping its window flags.
    void changeChatFrameParent(QWidget *parent);

    // A control button: a 40 x 32 tool button showing the resource image
    // ":/icon/images/<iconName>.png", with the text of tipKey as its tip.
    QToolButton *createControlButton(const QString &objectName,
                                     const QString &iconName,
                                     const QString &tipKey,
                                     bool checkable);
    // Restyles the control button of that object name; nothing without one.
    void updateControlButton(const QString &objectName,
                             const QString &iconName,
                             const QString &tipKey,
                             bool checkable);
    void setControlButtonChecked(const QString &objectName, bool checked);
    // Brings the buttons that show a state of the class up to date; the
    // teacher board calls it after joining.
    void updateAllButtonsState();
    // The mute-all button as the teacher's class controller has the
    // students' microphones, in the tool bar's own pictures.
    void updateToggleMuteAllAudionButton();
    // Moves the control column down by pixels (the board's content or its
    // floating seats moved).
    void setControlBarOffset(int pixels);
    // The small-class seat container shows and hides the layout switch.
    void ShowSmallclassChangeLayouBtn(bool visible);
    void UpdateSmallclassChangeLayoutBtn(bool visible) { Q_UNUSED(visible) }

    // The frame that holds the control column; null before setup.
    QFrame *innerFrame() const { return m_container; }
    QFrame *controlBar() const { return m_controlBar; }
    // The unread-message badge over the message button; null without one.
    QLabel *unreadCountLabel() const { return m_unreadChatMsgLabel; }

public Q_SLOTS:
    // Loads the teacher's cloud-box page.
    virtual void slot_UnfinishedClassJoin(const ClassEntry *entry);
    // Unloads the pages and closes the windows.
    virtual void slot_ClassLeave(const ClassEntry *entry, eLeaveFrom reason);
    // Loads the rank page and lets the chat panel lay itself out.
    virtual void slot_ClassboardReady();
    virtual void showMessageFrame();
    virtual void onRevokeAuthorizeAllUsers();
    // Shows and hides the buttons by the class's status.
    virtual void classStatusUpdated(const ClassEntry *entry);
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);
    // The chat panel was closed: the page's unread count starts again.
    virtual void onResetUnReadMsg();
    // The chat page's unread count, shown on the bar's badge or handed to
    // the hub.
    void slotImUnreadMsgChanged(int count);
    // Collapses the rank slide-out and puts the save-board menu back beside
    // its button, which may have moved.
    void shrinkFrame();
    // The whole bar takes clicks or not (documents are being restored).
    void enableUserOperate(bool enable) { setEnabled(enable); }
    void toggleCloudbox();
    void toggleStudentRank();
    void toggleMuteAllAudio();
    void toggleAuthorizeAll(bool authorize);
    // One step of the rank page's slide.
    void singleStepMove();
    void onDocNavListHidden();
    void onHideCloudbox();
    void onShareScreen();
    void onSignIn();
    void onUnShareScreen() { shareScreen(false); }
    void onChat();
    void slot_saveSingleBlackBoard();
    void onOpenLocalMedia();
    void onRewardPopClosed() { m_keepOpen = false; }
    // Opens the reward-all pop-up beside the user-management button, or
    // closes it when it is shown.
    void toggleAwardPartialUser();
    void closeUnusedWnd();
    // The cloud-box page opens a file dialog, which takes the activation.
    void beforeUploadFileSelecting() { m_keepOpen = true; }
    void slot_unmuteActor(QString &actorId);
    // The tool-case and user-management menus share one open flag: a click
    // on either button while one is open only closes it.
    void slot_onClickToolCaseBtn(bool checked);
    void slot_onHideToolCaseBtn();
    void slot_onClickUserToolCaseBtn(bool checked);
    void slot_onHideUserToolCaseBtn();
    void onChangeLayoutClicked();
    void slot_ChatBtnClicked();
    void slot_largeClassSignInViewVisible(bool visible);
    // Hides the tool-case, user-management, save-board and reward pop-ups.
    void hideTools();

Q_SIGNALS:
    // The teacher asked to share the screen.
    void signal_shareScreen();

protected:
    // Builds the control column, a child of the inner frame, from the feature
    // profile; hidden when it holds nothing.
    virtual QFrame *setupControlBar();
    // The column of a tool bar: fixed to the control-bar width, the tool
    // bar's colours, its buttons 10 pixels apart.
    QFrame *createControlBarFrame();
    // Adds button to a column, centred; returns it.
    static QToolButton *addToColumn(QLayout *column, QToolButton *button);
    // The message button with the unread badge in its top right corner.
    QToolButton *createMessageButton();
    // The bar is shown while any of its widgets is.
    void updateControlbarVisible();
    void setButtonVisible(const QString &objectName, bool visible);
    // The mute-all button's icon names: while every student is muted, and
    // otherwise.
    struct MuteAllIcons
    {
        QString allMuted;
        QString notAllMuted;
    };
    virtual MuteAllIcons muteAllIcons() const;
    // Switches the buttons a screen share hides; sharing is true while it runs.
    void shareScreen(bool sharing);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // A menu button's click hides the pop-ups; false when it only ends the
    // open menu, otherwise it checks the button.
    bool menuClickOpens(const QString &buttonName);

    CefChatWebView *m_chatWebView = nullptr;
    QPointer<SaveBlackboradPopView> m_saveBoardPop;
    QPointer<ToolCasePopUp> m_toolCasePop;
    // Shared by the tool-case and user-management menus: set while one is
    // open.
    bool m_menuOpen = false;
    QFrame *m_container = nullptr;
    QFrame *m_controlBar = nullptr;
    QLabel *m_unreadChatMsgLabel = nullptr;
    bool m_bStreamOpened = false;

private:
    void createSmallClassChatView();
    void createFloatCloudBoxFrame();
    void createStudentRankFrame();
    // The chat page's unread count reaches slotImUnreadMsgChanged().
    void connectUnreadCount();
    // Puts the chat panel beside the parent's bottom-right corner.
    void placeChatView();
    // Puts the cloud box left of its button, centred on the class room.
    void placeCloudBox();
    // True when the window lies inside the bar's parent on screen.
    bool insideParentArea(const QWidget *window) const;
    // The rank page back in.
    void collapse();
    // Slides the container by distance pixels over duration milliseconds;
    // short or widening slides are immediate.
    void moveContainer(int distance, int duration);
    // The slide ended: the bar takes the container's width and docks again.
    void endSweep();
    // The current class's page at base for the current user, with the
    // language of the page when language is not empty.
    static QString pageAddress(QString base, const QString &language);

    // The words of "ui.controlBar.buttons" for the current class mode.
    static QStringList listedButtons();
    // The student-rank button and page exist in partial small classes that
    // list them.
    static bool studentRankShown();
    void addLayoutChangeButton(QLayout *column);
    void connectHub();
    // A teacher's bar waits for the class's documents to be restored.
    void enableForTeacherUntilRestored();
    // The same-city main stream is in the core video: the tool refuses, and
    // its button comes back unchecked.
    void refuseWhileStreamOpened(const QString &buttonName);
    // The menus and the save board; the reward pop-up stays.
    void hideMenus();
    // Shows the menu left of its button; the menu closes into its own
    // deletion and tells the bar through closed, queued.
    void showMenu(BasePopupView *menu,
                  const QString &anchorName,
                  int dy,
                  void (FloatExploreFrame::*closed)());

    bool m_setupDone = false;
    QFrame *m_sideArea = nullptr;
    // The student-rank page's place in the side area.
    QFrame *m_rankHolder = nullptr;
    // Drives the slide of the side area.
    QTimer *m_sweepTimer = nullptr;
    QFrame *m_offsetSpacer = nullptr;
    // A window of the bar's own or a file dialog is about to take the
    // activation: the next deactivation keeps the bar open.
    bool m_keepOpen = false;
    QPointer<UserToolCasePopup> m_userToolCasePop;
    QPointer<RewardPopViewRight> m_rewardPop;
    bool m_signInPending = false;
    SmallclassChangeLayoutBtn *m_changeLayoutBtn = nullptr;

    QPointer<SmallClassChatView> m_smallClassChatView;
    bool m_chatPlaced = false;
    MoveableFrame *m_cloudBoxWindow = nullptr;
    CloudBoxFrame *m_cloudBoxFrame = nullptr;
    // The cloud box is placed on its first opening.
    bool m_cloudBoxNeedsPlacing = true;
    StudentRankFrame *m_studentRankFrame = nullptr;
    int m_expandState = 0;
    int m_sweepRemaining = 0;
    int m_sweepStep = 0;
};
