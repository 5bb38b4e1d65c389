#include "view/popup/webonlinetestpopup.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "clientcontext.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "utils/viewutility/translucency.h"
#include "view/common/roomaccess.h"

#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcOnlineTestPopup, "classdesk.view.onlinetestpopup")

namespace {

constexpr int kWebOnlineTestPopupWindowLevel = 6;

bool teacherSharesTheScreen()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher()
           && roomaccess::mainWindow() && roomaccess::isScreenShared();
}

} // namespace

WebOnlineTestPopup::WebOnlineTestPopup(WebOnlineTest *test, QWidget *parent)
    : FrameBase(parent)
    , m_onlineTest(test)
{
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    // A window of its own, placed in screen coordinates, that follows the
    // main window; while the teacher shares the screen the main window steps
    // aside, and the strip must stay.
    SetTrackVisible(true, false);
    if (teacherSharesTheScreen())
        SetTrackVisible(false, false);
    SetWindowLevel(kWebOnlineTestPopupWindowLevel);
}

CefWebOnlineTestAdapter *WebOnlineTestPopup::webAdapter() const
{
    return m_webAdapter;
}

void WebOnlineTestPopup::initView()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    createWebView();
}

void WebOnlineTestPopup::createWebView()
{
    m_webView = new CefWebViewOsr(this);
    m_webAdapter
            = new CefWebOnlineTestAdapter(m_onlineTest, m_webView, QStringLiteral("webAdapter"));
    m_layout->addWidget(m_webView);
    connect(m_webAdapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            &WebOnlineTestPopup::windowCloseRequested);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &WebOnlineTestPopup::reload);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadNewPage,
            this,
            &WebOnlineTestPopup::onLoadNewPage);
}

void WebOnlineTestPopup::destroyWebView()
{
    if (m_webAdapter)
        disconnect(m_webAdapter, nullptr, this, nullptr);
    m_webAdapter = nullptr;
    if (m_webView) {
        // The view owns its bridge; it goes once the page's call has returned.
        m_layout->removeWidget(m_webView);
        m_webView->hide();
        m_webView->deleteLater();
        m_webView = nullptr;
    }
}

void WebOnlineTestPopup::openUrl(const QString &url)
{
    qCInfo(lcOnlineTestPopup).noquote() << "WebOnlineTestPopup::openUrl";
    if (!m_webView)
        initView();
    m_url = url;
    m_webAdapter->load(url);
}

void WebOnlineTestPopup::run()
{
    if (m_webView)
        m_webView->setGeometry(rect());
    if (roomaccess::mainWindow() && roomaccess::isMinimized())
        return;
    show();
}

void WebOnlineTestPopup::reload()
{
    qCCritical(lcOnlineTestPopup) << "WebOnlineTestPopup::reload";
    if (m_webAdapter && !m_url.isEmpty())
        m_webAdapter->load(m_url);
}

void WebOnlineTestPopup::onLoadNewPage(QString url)
{
    qCInfo(lcOnlineTestPopup) << "WebOnlineTestPopup::onLoadNewPage";
    if (m_closing)
        return;
    destroyWebView();
    createWebView();
    m_url = url;
    m_webAdapter->load(url);
}

void WebOnlineTestPopup::windowCloseRequested()
{
    closePopup();
}

void WebOnlineTestPopup::closePopup()
{
    if (m_closing)
        return;
    qCInfo(lcOnlineTestPopup) << "WebOnlineTestPopup::closePopup";
    m_closing = true;
    close();
    // The browser view finishes closing on a later turn; the strip goes
    // after it.
    if (!m_webView || m_webView->is_closing()) {
        deleteLater();
        return;
    }
    connect(m_webView, &CefWebView::closeWindow, this, &QObject::deleteLater);
    m_webView->close();
}

void WebOnlineTestPopup::closeEvent(QCloseEvent *event)
{
    FrameBase::closeEvent(event);
    emit signal_close();
}
