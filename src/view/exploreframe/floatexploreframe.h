#pragma once

#include "model/classtypes.h"
#include "view/common/framebase.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CefChatWebView;
class ClassEntry;
class QLabel;
class QLayout;
class QTimer;
class QToolButton;
class SaveBlackboradPopView;
class SmallclassChangeLayoutBtn;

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
 * The windows the bar opens (chat, cloud box, student rank) and the tool-case,
 * user-management and reward menus come with their own classes; until then
 * their slots do nothing.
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
    // again (the bar has none yet).
    virtual void setupWithoutCreate() {}
    // Back to the idle look when the class room is left.
    virtual void reset();
    virtual void tempHideIsolateSubWindows() {}
    virtual void recoverDisplayIsolateSubWindows() {}
    // The bar's current width; the teacher board sizes its note area by it.
    virtual int getDefaultWidth() { return width(); }

    // The same-city teacher's main stream moved to or from the core video.
    virtual void RespondToSwitchStream(bool switched) { m_bStreamOpened = switched; }
    bool isStreamOpened() const { return m_bStreamOpened; }

    // The bar's chat view; null while the bar has none.
    CefChatWebView *chatWebView() const { return m_chatWebView; }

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
    virtual void slot_UnfinishedClassJoin(const ClassEntry *entry) { Q_UNUSED(entry) }
    virtual void slot_ClassLeave(const ClassEntry *entry, eLeaveFrom reason)
    {
        Q_UNUSED(entry)
        Q_UNUSED(reason)
    }
    virtual void slot_ClassboardReady() {}
    virtual void showMessageFrame() {}
    virtual void onRevokeAuthorizeAllUsers();
    // Shows and hides the buttons by the class's status.
    virtual void classStatusUpdated(const ClassEntry *entry);
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);
    virtual void onResetUnReadMsg() {}
    void slotImUnreadMsgChanged(int count) { Q_UNUSED(count) }
    // Puts the save-board menu back beside its button, which may have moved;
    // the student-rank slide-out collapses here too once it is built.
    void shrinkFrame();
    // The whole bar takes clicks or not (documents are being restored).
    void enableUserOperate(bool enable) { setEnabled(enable); }
    // The chat, cloud-box and student-rank windows are not built yet: their
    // openers close the pop-ups, as every opener does, and open nothing.
    void toggleCloudbox() { hideTools(); }
    void toggleStudentRank() { hideTools(); }
    void toggleMuteAllAudio();
    void toggleAuthorizeAll(bool authorize);
    void singleStepMove() {}
    void onDocNavListHidden();
    void onHideCloudbox() {}
    void onShareScreen();
    void onSignIn();
    void onUnShareScreen() { shareScreen(false); }
    void onChat() { hideTools(); }
    void slot_saveSingleBlackBoard();
    void onOpenLocalMedia();
    void onRewardPopClosed() { m_keepOpen = false; }
    // The reward-all menu; not built yet.
    void toggleAwardPartialUser() {}
    void closeUnusedWnd() {}
    // The cloud-box page opens a file dialog, which takes the activation.
    void beforeUploadFileSelecting() { m_keepOpen = true; }
    void slot_unmuteActor(QString &actorId);
    // The tool-case and user-management menus are not built yet: a click
    // closes the other pop-ups and opens nothing, so the tool case stays
    // unchecked.
    void slot_onClickToolCaseBtn(bool checked);
    void slot_onHideToolCaseBtn() { setControlButtonChecked(QStringLiteral("toolcase"), false); }
    void slot_onClickUserToolCaseBtn(bool checked) { slot_onClickToolCaseBtn(checked); }
    void slot_onHideUserToolCaseBtn() { slot_onHideToolCaseBtn(); }
    void onChangeLayoutClicked();
    void slot_ChatBtnClicked() { onChat(); }
    void slot_largeClassSignInViewVisible(bool visible);
    // Screen share: closes the windows of the bar's tools that are open.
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

    CefChatWebView *m_chatWebView = nullptr;
    QFrame *m_container = nullptr;
    QFrame *m_controlBar = nullptr;
    QLabel *m_unreadChatMsgLabel = nullptr;
    bool m_bStreamOpened = false;

private:
    // The words of "ui.controlBar.buttons" for the current class mode.
    static QStringList listedButtons();
    // The student-rank button and page exist in partial small classes that
    // list them.
    static bool studentRankShown();
    void addLayoutChangeButton(QLayout *column);
    void connectHub();
    // The bar's chat page, made once by setup; it is the context's chat view.
    CefChatWebView *createFloatImFrame();
    // A teacher's bar waits for the class's documents to be restored.
    void enableForTeacherUntilRestored();
    // The same-city main stream is in the core video: the tool refuses, and
    // its button comes back unchecked.
    void refuseWhileStreamOpened(const QString &buttonName);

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
    QPointer<SaveBlackboradPopView> m_saveBoardPop;
    bool m_signInPending = false;
    SmallclassChangeLayoutBtn *m_changeLayoutBtn = nullptr;
};
