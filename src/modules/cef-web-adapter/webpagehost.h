#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

#include <cefwebview.h>

#include <QLoggingCategory>
#include <QString>

class QWidget;

/*
 * What the windows that show one page in a view of their own (the web UI
 * dialog, the web view frame) do alike: make the view, load the page, and
 * hand the page's requests to the window. GUI thread.
 */
namespace WebPageHost {

// The window's view; an offscreen one can be transparent, and the window
// turns translucent for it.
CefWebView *createView(QWidget *window, bool offscreen);
// Loads url into the view and keeps it in shownUrl; the log line names the
// window and hides credentials.
void openUrl(CefWebView *view,
             const QString &url,
             QString &shownUrl,
             const QLoggingCategory &category,
             const char *windowName);

// The page's close, retry, help and centring requests reach the window's
// slots (centring queued). A page object without requests leaves the view's
// own finished close, which reaches the close slot as well. The window names
// its slots, which may be protected.
template<class Window, class Close, class Reload, class Help, class Centre>
void connectPageRequests(CefApiAdapter *pageObject,
                         CefWebView *view,
                         Window *window,
                         Close close,
                         Reload reload,
                         Help help,
                         Centre centre)
{
    auto *page = qobject_cast<CefWebAdapter *>(pageObject);
    if (!page) {
        QObject::connect(view, &CefWebView::closeWindow, window, close, Qt::UniqueConnection);
        return;
    }
    QObject::connect(page, &CefWebAdapter::signal_closeWindow, window, close, Qt::UniqueConnection);
    QObject::connect(page, &CefWebAdapter::signal_retry, window, reload, Qt::UniqueConnection);
    QObject::connect(
            page, &CefWebAdapter::signal_userHelpContents, window, help, Qt::UniqueConnection);
    QObject::connect(page,
                     &CefWebAdapter::signal_onRequestCenterWindow,
                     window,
                     centre,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

} // namespace WebPageHost
