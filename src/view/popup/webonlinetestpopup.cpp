#include "view/popup/webonlinetestpopup.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"

#include <cefwebviewosr.h>

#include <QLoggingCategory>
#include <QResizeEvent>

Q_LOGGING_CATEGORY(lcOnlineTestPopup, "classdesk.view.onlinetestpopup")

WebOnlineTestPopup::WebOnlineTestPopup(WebOnlineTest *test, QWidget *parent)
    : FrameBase(parent)
    , m_onlineTest(test)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // A window of its own, placed in screen coordinates, that follows the
    // main window.
    SetTrackVisible(true, false);
}

CefWebOnlineTestAdapter *WebOnlineTestPopup::webAdapter() const
{
    return m_webAdapter;
}

void WebOnlineTestPopup::openUrl(const QString &url)
{
    qCInfo(lcOnlineTestPopup).noquote() << "WebOnlineTestPopup::openUrl";
    if (!m_webView) {
        m_webView = new CefWebViewOsr(this);
        m_webAdapter = new CefWebOnlineTestAdapter(
                m_onlineTest, m_webView, QStringLiteral("webAdapter"));
        connect(m_webAdapter,
                &CefWebAdapter::signal_closeWindow,
                this,
                &WebOnlineTestPopup::closePopup);
    }
    m_url = url;
    m_webAdapter->load(url);
}

void WebOnlineTestPopup::run()
{
    if (m_webView)
        m_webView->setGeometry(rect());
    show();
}

void WebOnlineTestPopup::closePopup()
{
    qCInfo(lcOnlineTestPopup) << "WebOnlineTestPopup::closePopup";
    hide();
    if (!m_webView || m_webView->is_closing()) {
        deleteLater();
        return;
    }
    connect(m_webView, &CefWebView::closeWindow, this, &QObject::deleteLater);
    m_webView->close();
}

void WebOnlineTestPopup::resizeEvent(QResizeEvent *event)
{
    FrameBase::resizeEvent(event);
    if (m_webView)
        m_webView->setGeometry(rect());
}
