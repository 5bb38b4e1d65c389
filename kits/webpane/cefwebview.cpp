#include "cefwebview.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWebView, "classdesk.webpane.view")

CefWebView::CefWebView(QWidget *parent)
    : QWidget(parent)
{}

void CefWebView::setup(CefApiAdapter *adapter)
{
    m_adapter = adapter;
}

void CefWebView::load(const QString &url)
{
    Q_UNUSED(url) // page addresses may carry the user's token: never logged
    if (m_closing) {
        qCWarning(lcWebView) << "CefWebView::load: the view is closing, nothing loaded";
        return;
    }
    qCWarning(lcWebView) << "CefWebView::load: no embedded browser in this build, the page is "
                            "not loaded";
    // Reported from the event loop, as a browser would, so that callers have
    // connected and started their own waiting first.
    QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

void CefWebView::executeJavaScript(const QString &script)
{
    Q_UNUSED(script)
    qCDebug(lcWebView) << "CefWebView::executeJavaScript: no embedded browser in this build, "
                          "the script is not run";
}

void CefWebView::close()
{
    if (m_closing)
        return;
    m_closing = true;
    QTimer::singleShot(0, this, &CefWebView::completeClose);
}

void CefWebView::completeClose()
{
    QWidget::close();
    emit closeWindow();
}
