#include "modules/cef-web-adapter/webpagehost.h"

#include "utils/credentialmask.h"
#include "utils/viewutility/translucency.h"

#include <cefwebviewosr.h>

#include <QWidget>

namespace WebPageHost {

CefWebView *createView(QWidget *window, bool offscreen)
{
    if (!offscreen)
        return new CefWebView(window);
    translucency::makeTranslucent(window, translucency::Fallback::Background);
    return new CefWebViewOsr(window);
}

void openUrl(CefWebView *view,
             const QString &url,
             QString &shownUrl,
             const QLoggingCategory &category,
             const char *windowName)
{
    qCInfo(category).noquote().nospace()
            << windowName << "::openUrl: " << maskCredentialsInText(url);
    shownUrl = url;
    view->load(url);
}

} // namespace WebPageHost
