#pragma once

#include "model/classtypes.h"

#include <QFrame>
#include <QString>

class CefChatWebView;
class ClassEntry;
class QLabel;
class QToolButton;

/*
 * The class room's tool bar: a floating column of tool buttons the class room
 * page docks to the right edge of the board's content. The page builds it and
 * drives it through the virtual operations and slots below.
 *
 * setup() builds the frame once: an inner container holding the control
 * column that setupControlBar() makes (derived tool bars supply their own
 * columns), and the connections to the signal hub that show and hide the
 * buttons by class status. The buttons' actions, the windows the bar opens
 * and the base's own button column are not built yet: the action slots do
 * nothing and the base column is empty.
 */
class FloatExploreFrame : public QFrame
{
    Q_OBJECT

public:
    // A frameless tool window over its parent, placed in screen coordinates.
    explicit FloatExploreFrame(QWidget *parent = nullptr);

    virtual void setup();
    virtual void setupWithoutCreate() {}
    virtual void reset() {}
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
    // Shows or hides the small-class layout button; nothing while the bar
    // has no such button.
    void ShowSmallclassChangeLayouBtn(bool show) { Q_UNUSED(show) }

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
    virtual void onUnShareScreen() {}
    virtual void onRevokeAuthorizeAllUsers() {}
    // Screen share: closes the windows of the bar's tools that are open.
    // The bar opens none yet.
    virtual void hideTools() {}
    // Shows and hides the buttons by the class's status.
    virtual void classStatusUpdated(const ClassEntry *entry);
    virtual void classStarted(const ClassEntry *entry);
    virtual void classEnd(const ClassEntry *entry);

    // The buttons' actions; not built yet.
    void toggleMuteAllAudio() {}
    void toggleAwardPartialUser() {}
    void toggleCloudbox() {}
    void slot_saveSingleBlackBoard() {}
    void onSignIn() {}
    void onShareScreen() {}
    void onChat() {}
    void slot_onClickToolCaseBtn(bool checked) { Q_UNUSED(checked) }

Q_SIGNALS:
    // The teacher asked to share the screen.
    void signal_shareScreen();

protected:
    // Builds the control column, a child of the inner frame; the base's is
    // still empty, and hidden for that.
    virtual QFrame *setupControlBar();
    // The column of a tool bar: fixed to the control-bar width, the tool
    // bar's colours, its buttons 10 pixels apart.
    QFrame *createControlBarFrame();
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

    CefChatWebView *m_chatWebView = nullptr;
    QFrame *m_container = nullptr;
    QFrame *m_controlBar = nullptr;
    QLabel *m_unreadChatMsgLabel = nullptr;
    bool m_bStreamOpened = false;

private:
    bool m_setupDone = false;
};
