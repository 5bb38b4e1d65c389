#pragma once

#include <cefwebview.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

/*
 * The bridge between a page and the client: binds to a browser view, follows
 * its loads and answers the calls every page may make on the object
 * registered under the bridge's name. A load that fails, or that does not
 * finish within the load time-out, is replaced by the bridge's own failure
 * page with a Close button and, when switched on, a Retry button.
 *
 * The bridge is a child of its view. A bridge refused for a null view does
 * nothing and belongs to whoever made it. GUI thread.
 */
class CefWebAdapter : public CefApiAdapter
{
    Q_OBJECT

public:
    CefWebAdapter(CefWebView *view, const QString &jsObjectName);

    CefWebView *view() const { return m_view; }

    virtual void load(const QString &url);
    void reload();
    QString getUrl() const { return m_url; }
    // Runs script in the page; nothing is awaited.
    void eval(const QString &script);

    // 0 (the default) waits for the browser's own verdict.
    void setLoadTimeoutMs(int milliseconds) { m_loadTimer.setInterval(milliseconds); }
    void setShowCloseButton(bool show) { m_showCloseButton = show; }
    void setShowRetryButton(bool show) { m_showRetryButton = show; }
    // A retry within this span of an accepted one is ignored.
    void setRetryIntervalMs(int milliseconds) { m_retryIntervalMs = milliseconds; }

public Q_SLOTS:
    JS_API void closeWindow();
    JS_API void retry();
    JS_API void resizeWindow(int width, int height);
    JS_API void centerWindow();
    // The page has drawn itself and is ready to be seen.
    JS_API void pageReady();

Q_SIGNALS:
    void signal_loadSuccess();
    void signal_loadFailed();
    void signal_pageReady();
    void signal_closeWindow();
    void signal_retry();
    void signal_centerWindow();
    void signal_resizeWindow(int width, int height);
    void signal_loadNewPage(const QString &url);

private:
    void onLoadFinished(bool ok);
    void onLoadTimedOut();
    void failLoad();
    void showFailurePage();
    QString failurePageHtml() const;

    QPointer<CefWebView> m_view;
    QString m_url;
    QTimer m_loadTimer;
    QElapsedTimer m_sinceRetry;
    int m_retryIntervalMs = 5000;
    bool m_showCloseButton = true;
    bool m_showRetryButton = false;
    // While the failure page is up, load results are its own, not the page's.
    bool m_showingFailurePage = false;
};
