#pragma once

#include "view/classboard/leavereason.h"
#include "view/dialog/dialogbase.h"

#include <QString>

class CefWebView;
class ClassEntry;
class QCloseEvent;

/*
 * A frameless dialog showing one page of the business web site during a
 * class (help, group and rank pages). It can carry a close button of its own,
 * deletes itself when it closes, and closes itself when the class room is
 * left.
 *
 * Here only the window and its page: the page bridge with its group
 * functions, the injected close bar, the line switch on reload and the
 * centring requests come with the dialog's own work.
 *
 * Closing waits for the browser: a close is refused until the view has begun
 * to close, and the view's finished close closes the dialog again. GUI thread.
 */
class CefWebUIDialog : public DialogBase
{
    Q_OBJECT

public:
    CefWebUIDialog(QWidget *parent, bool modal, bool offscreen, bool injectTitleBar);

    // Records the wish for a close button; takes effect in run().
    void setCloseButton(bool show) { m_closeButtonWanted = show; }
    // Prepares the view, loads url and shows the dialog; a modal dialog
    // returns once it has finished.
    void run(const QString &url, const QString &hostKey);
    void openUrl(const QString &url);

    CefWebView *webView() const { return m_webView; }
    QString url() const { return m_url; }
    QString hostKey() const { return m_hostKey; }

Q_SIGNALS:
    void signal_dialogClosed();

public Q_SLOTS:
    void windowCloseRequested();
    void loadFinished(bool result);
    void onClickButtonClicked(bool checked);
    void slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason);

protected:
    virtual void initView();
    virtual void initViewResetWebadapter();
    void closeEvent(QCloseEvent *event) override;

private:
    void closeAndDeletethis();
    void addCloseButton();

    CefWebView *m_webView = nullptr;
    QString m_url;
    QString m_hostKey;
    bool m_closeButtonWanted = false;
    bool m_modal = false;
    bool m_closeStarted = false;
};
