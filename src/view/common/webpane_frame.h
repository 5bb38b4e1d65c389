#pragma once

#include "model/classtypes.h"
#include "view/common/framebase.h"

#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class CefApiAdapter;
class CefWebView;
class ClassEntry;
class NinePatchBackground;
class QCloseEvent;
class QPaintEvent;

/*
 * A floating frame showing one web page under a thin drag strip, on the main
 * window's nine-patch background. It follows the main window like every
 * tracked frame, reloads the page on the other line of its service when the
 * page asks for a retry, centres itself on the page's request, forwards the
 * page's help requests to the start page and closes when the page asks, when
 * the strip's close button is pressed or when the class room is left.
 *
 * The page object is the start page adapter "webAdapter" unless a derived
 * window installs its own in initViewResetWebadapter(). Closing waits for the
 * browser: a close is refused until the view has begun to close, and the
 * view's finished close closes the frame again. The frame does not delete
 * itself; its owner does. GUI thread.
 */
class CefWebViewFrame : public FrameBase
{
    Q_OBJECT

public:
    // offscreen: a view whose page can be transparent, in a translucent frame.
    // flag has no effect; derived windows pass theirs on.
    CefWebViewFrame(QWidget *parent, bool flag, bool offscreen);
    ~CefWebViewFrame() override;

    // Binds the page object, loads url and shows the frame; hostKey names the
    // service line (HostUrlCenter) a retry switches. Meant to run once.
    void run(const QString &url, const QString &hostKey);
    // Loads url in the view straight away, without the bridge's time-out.
    void openUrl(const QString &url);
    CefApiAdapter *webAdapter() const;
    CefWebView *webView() const { return m_webView; }

    QString url() const { return m_url; }
    QString hostKey() const { return m_hostKey; }
    // The retries that had a page to reload.
    int reloadCount() const { return m_reloadCount; }

    // Hides the frame at once and closes it 1 ms later, so that the slot
    // asking for it returns first.
    void closeAndDeletethis();

protected Q_SLOTS:
    // For derived windows; the frame connects none of these three.
    void windowCloseRequested();
    void geometryChangeRequested(QRect geom);
    void loadFinished(bool result);

    void reload();
    void userHelpContents(QString helpJson);
    void onClickButtonClicked(bool checked);
    void slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason);
    void onRequestCenterWindow(QString type);

protected:
    virtual void initView();
    // Where a derived window creates its page object and stores it in
    // m_webAdapter before initView() binds it.
    virtual void initViewResetWebadapter() {}

    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    QPointer<CefApiAdapter> m_webAdapter;

private:
    void connectPageRequests();
    void centerOverContent();

    CefWebView *m_webView = nullptr;
    QString m_url;
    QString m_hostKey;
    int m_reloadCount = 0;
    std::unique_ptr<NinePatchBackground> m_background;
};
