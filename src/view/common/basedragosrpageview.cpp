#include "basedragosrpageview.h"

#include "circlewidget.h"
#include "modules/cef-web-adapter/cefwebadapter.h"
#include "utils/viewutility/uihelper.h"

#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOsrPageView, "classdesk.view.osrpageview")

namespace {

const char kLoadingImage[] = ":/icon/images/loading_circle.png";
const char kBaseDragOsrPageViewPageObjectName[] = "webAdapter";
const int kLoadingSize = 32;

} // namespace

BaseDragOsrPageView::BaseDragOsrPageView(QWidget *parent)
    : BaseDragFrameEx(parent)
{}

void BaseDragOsrPageView::setup(
        int width, int height, QString title, QWidget *centreOn, QString objectName)
{
    if (m_webView) {
        qCWarning(lcOsrPageView) << "BaseDragOsrPageView::setup: already set up, ignored";
        return;
    }
    setObjectName(objectName);
    setTitle(title);
    setFrameSize(width, height);
    setCenterWidget(centreOn);
    setHasCloseButton(m_showNativeClose);
    setupView();

    addSelfAdapter();
    if (!m_webAdapter)
        m_webAdapter = new CefWebAdapter(m_webView,
                                         QString::fromLatin1(kBaseDragOsrPageViewPageObjectName));
    m_webAdapter->m_nTimeOutSeconds = pageLoadTimeOutSeconds;
    connectAdapter();
    // The browser's finished close completes the window's refused one, even
    // after reset() has cut the bridge off.
    connect(m_webView, &CefWebView::closeWindow, this, &QWidget::close);
    startLoadingAnimation();
}

void BaseDragOsrPageView::setSelfDefineLayout(QFrame *content)
{
    m_webView = new CefWebViewOsr(content);
    m_loading = new CircleWidget(content);
    m_loading->setFixedSize(kLoadingSize, kLoadingSize);
    m_loading->setRoteImage(QString::fromLatin1(kLoadingImage));
    // Both share the one cell: the busy mark lies over the middle of the page.
    auto *layout = new QGridLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView, 0, 0);
    layout->addWidget(m_loading, 0, 0, Qt::AlignCenter);
}

void BaseDragOsrPageView::connectAdapter()
{
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadSuccess,
            this,
            &BaseDragOsrPageView::onLoadSucceeded);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadFailed,
            this,
            &BaseDragOsrPageView::onLoadFailed);
    connect(m_webAdapter,
            &CefWebAdapter::signal_onPageTellReady,
            this,
            &BaseDragOsrPageView::stopLoadingAnimation);
    connect(m_webAdapter, &CefWebAdapter::signal_closeWindow, this, &QWidget::close);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &BaseDragOsrPageView::onRetry);
    connect(m_webAdapter,
            &CefWebAdapter::signal_onRequestCenterWindow,
            this,
            &BaseDragOsrPageView::centreWindow);
    connect(m_webAdapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &BaseDragOsrPageView::resizeFrame);
}

void BaseDragOsrPageView::disconnectAdapter()
{
    if (m_webAdapter)
        disconnect(m_webAdapter, nullptr, this, nullptr);
}

void BaseDragOsrPageView::loadUrl(QString url)
{
    if (!m_webAdapter) {
        qCCritical(lcOsrPageView) << "BaseDragOsrPageView-loadUrl-not-init";
        return;
    }
    m_url = url;
    m_webAdapter->load(url);
    showFrame();
}

void BaseDragOsrPageView::showNativeCloseBtn(bool show)
{
    m_showNativeClose = show;
    showCloseBtn(show);
}

void BaseDragOsrPageView::reset()
{
    if (!m_webAdapter)
        return;
    disconnectAdapter();
    close();
}

void BaseDragOsrPageView::startLoadingAnimation()
{
    m_loading->show();
    m_loading->startCircle(true);
}

void BaseDragOsrPageView::stopLoadingAnimation()
{
    m_loading->startCircle(false);
    m_loading->hide();
}

void BaseDragOsrPageView::onLoadSucceeded()
{
    stopLoadingAnimation();
    showCloseBtn(m_showNativeClose);
}

void BaseDragOsrPageView::onLoadFailed()
{
    // The bridge's failure page takes the window: the user must be able to
    // leave even when the page offers no way out.
    stopLoadingAnimation();
    showCloseBtn(true);
}

void BaseDragOsrPageView::onRetry()
{
    startLoadingAnimation();
    loadUrl(m_url);
}

void BaseDragOsrPageView::centreWindow()
{
    UiHelper::centerWindow(this, centerWidget());
}

void BaseDragOsrPageView::closeEvent(QCloseEvent *event)
{
    if (m_webView && !m_webView->is_closing()) {
        event->ignore();
        m_webView->close();
        return;
    }
    if (!m_closeHandled) {
        m_closeHandled = true;
        disconnectAdapter();
        doBeforeClose();
        emit signal_viewClose();
    }
    BaseDragFrameEx::closeEvent(event);
}
