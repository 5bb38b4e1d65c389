#pragma once

#include "model/classtypes.h"
#include "view/dialog/dialogbase.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

class CefApiAdapter;
class CefWebView;
class ClassEntry;
class QCloseEvent;
class QImage;
class QPaintEvent;
class TNinePatch;

/*
 * A frameless dialog showing one page of the business web site during a
 * class (group manager, hands-up area, group rank, help, assessment and share
 * pages). The page object "webAdapter" is the start page adapter; the dialog
 * can draw a close button of its own and inject a close bar into the page.
 * It deletes itself when it closes, and closes itself when the class room is
 * left.
 *
 * The group pages' functions ("groupWebAdapter": microphones, cameras,
 * rewards, seats, chat mute and the group's state) reach the class controls,
 * so they are given only to the dialogs a caller marks as group-control pages
 * (the teacher's group manager and hands-up area), and each call is refused
 * unless the current user is a teacher or an assistant.
 *
 * Closing waits for the browser: a close is refused until the view has begun
 * to close, and the view's finished close closes the dialog again. GUI thread.
 */
class CefWebUIDialog : public DialogBase
{
    Q_OBJECT

public:
    CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool injectTitleBar);
    ~CefWebUIDialog() override;

    // Records the wish for a close button; takes effect in run().
    void setCloseButton(bool show) { m_closeButtonWanted = show; }
    // Marks the page as a group-control page: run() then gives it the
    // "groupWebAdapter" functions.
    void setGroupControl(bool enabled) { m_groupControl = enabled; }
    // Prepares the view, loads url and shows the dialog; a modal dialog
    // returns once it has finished. hostKey names the address's service line.
    void run(const QString &url, const QString &hostKey);
    void openUrl(const QString &url);
    // Registers the group page functions under objectName on the adapter.
    void registerJsApi(const QString &objectName);
    CefApiAdapter *webAdapter() const;

    // The script that adds the close bar to a page, once per document.
    static QString GetInjectTitleBarHtml();

    CefWebView *webView() const { return m_webView; }
    QString url() const { return m_url; }
    QString hostKey() const { return m_hostKey; }
    QString currentGroupId() const { return m_currentGroupId; }
    QString currentUserId() const { return m_currentUserId; }

Q_SIGNALS:
    void signal_dialogClosed();

public Q_SLOTS:
    void windowCloseRequested();
    void reload();
    void userHelpContents(QString helpJson);
    void onRequestCenterWindow(QString type);
    void loadFinished(bool result);
    void onClickButtonClicked(bool checked);
    void slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason);
    void closeDialog();

    // The group page functions.
    void mic(const QString &userId, bool flag);
    void camera(const QString &userId, bool flag);
    void reward(const QString &userId, int point, bool rewardAll);
    void updateSeat(const QString &groupId, bool up);
    void unspeakOperate(const QString &targetid, const QString &unspeak);
    bool isAudioMuted(std::string &answer);
    bool isVideoMuted(std::string &answer);
    bool isSeatByGroupId(std::string &answer);
    bool emGroupList(std::string &answer);
    bool emMemberList(std::string &answer);
    bool getMembers(std::string &answer);
    void setCurrentGroupId(const QString &groupId);
    void setCurrentUserId(const QString &userId);

protected:
    virtual void initView();
    virtual void initViewResetWebadapter();
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Set by a subclass's initViewResetWebadapter to replace the default.
    QPointer<CefApiAdapter> m_webAdapter;

private:
    enum class Device { Microphone, Camera };

    void closeAndDeletethis();
    void addCloseButton();
    void connectAdapter();
    // "1" when the current user's device is not on.
    bool deviceMuted(Device device, std::string &answer) const;
    // The class's id, "_" and the group id.
    static QString groupKey(const QString &groupId);
    void centerOverContent();

    CefWebView *m_webView = nullptr;
    QString m_url;
    QString m_hostKey;
    int m_reloadCount = 0;
    std::shared_ptr<QImage> m_background;
    std::shared_ptr<TNinePatch> m_ninePatch;
    bool m_closeButtonWanted = false;
    bool m_groupControl = false;
    bool m_modal = false;
    bool m_closeStarted = false;
    QString m_currentGroupId;
    QString m_currentUserId;
};
