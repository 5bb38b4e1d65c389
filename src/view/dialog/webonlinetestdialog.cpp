#include "view/dialog/webonlinetestdialog.h"

#include "adapter/webonlinetest/webonlinetest.h"
#include "classtools/classtool.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "modules/cef-web-adapter/cef_web_online_test_adapter.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/viewutility/translucency.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/previewcontainer/actorspreviewframe.h"

#include <cefwebview.h>
#include <cefwebviewosr.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(lcOnlineTestDialog, "classdesk.view.onlinetestdialog")

namespace {

const int kReloadDelayMs = 1000;
const int kRetriedLoads = 4;
const int kWebOnlineTestDialogFailedToastMs = 5000;
const int kLayoutMargin = 4;
const int kLoadedWidth = 390;
const int kLoadedHeight = 576;
const int kStoppedWidth = 740;
const int kStoppedHeight = 445;
const char kWebOnlineTestDialogErrorPagePrefix[] = "data:text/html;base64";
int s_loadTimeOutSeconds = 5;

// The shadow the window's margin leaves round the page: 4 pixels left and
// top, 8 right and bottom.
const int kShadowLead = 4;
const int kShadowTrail = 8;
const char kContentMode[] = "content";
const char kScreenMode[] = "screen";

} // namespace

int WebOnlineTestDialog::index = 0;

void WebOnlineTestDialog::setLoadTimeOutSeconds(int seconds)
{
    s_loadTimeOutSeconds = seconds;
}

WebOnlineTestDialog::WebOnlineTestDialog(WebOnlineTest *test, QWidget *parent, bool offscreen)
    : DialogBase(parent)
    , m_onlineTest(test)
    , m_offscreen(offscreen)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(false);
    if (offscreen)
        translucency::makeTranslucent(this, translucency::Fallback::Background);
    ++index;
    notifySubWindowCreate();
}

WebOnlineTestDialog::~WebOnlineTestDialog() = default;

void WebOnlineTestDialog::buildView()
{
    if (!m_layout) {
        m_layout = new QVBoxLayout(this);
        m_layout->setSpacing(0);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    m_webView = m_offscreen ? new CefWebViewOsr(this) : new CefWebView(this);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_layout->addWidget(m_webView);
    m_layout->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    m_webAdapter
            = new CefWebOnlineTestAdapter(m_onlineTest, m_webView, QStringLiteral("webAdapter"));
    m_webAdapter->m_nTimeOutSeconds = s_loadTimeOutSeconds;
    m_webAdapter->m_bShowRetry = true;
    connect(m_webView, &CefWebView::loadFinished, this, &WebOnlineTestDialog::onPageLoadFinished);
    // The view's own close (after the window asked for it) ends the window.
    connect(m_webView, &CefWebView::closeWindow, this, &QWidget::close);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadSuccess,
            this,
            &WebOnlineTestDialog::onLoadedPage);
    connect(m_webAdapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            &WebOnlineTestDialog::windowCloseRequested);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &WebOnlineTestDialog::reload);
    connect(m_webAdapter,
            &CefWebAdapter::signal_resizeWindow,
            this,
            &WebOnlineTestDialog::resizeWindow,
            Qt::QueuedConnection);
    connect(m_webAdapter,
            &CefWebAdapter::signal_onRequestCenterWindow,
            this,
            &WebOnlineTestDialog::onRequestCenterWindow);
    connect(m_webAdapter,
            &CefWebAdapter::signal_showWindow,
            this,
            &WebOnlineTestDialog::showWindow);
    connect(m_webAdapter,
            &CefWebAdapter::signal_loadNewPage,
            this,
            &WebOnlineTestDialog::onLoadNewPage);
}

void WebOnlineTestDialog::destroyWebView()
{
    if (m_webAdapter) {
        disconnect(m_webAdapter, nullptr, this, nullptr);
        m_webAdapter = nullptr;
    }
    if (m_webView) {
        disconnect(m_webView, nullptr, this, nullptr);
        // The bridge is the view's child: both go once the page's call that
        // led here has returned.
        m_layout->removeWidget(m_webView);
        m_webView->hide();
        m_webView->deleteLater();
        m_webView = nullptr;
    }
}

CefWebOnlineTestAdapter *WebOnlineTestDialog::webAdapter() const
{
    return m_webAdapter;
}

void WebOnlineTestDialog::openUrl(const QString &url)
{
    if (!m_webView)
        buildView();
    load(url);
}

void WebOnlineTestDialog::load(const QString &url)
{
    m_loadOk = false;
    m_url = url;
    m_pageReady = false;
    m_webAdapter->load(url);
}

void WebOnlineTestDialog::run()
{
    QWidget *window = roomaccess::mainWindow();
    if (!window) {
        qCWarning(lcOnlineTestDialog) << "WebOnlineTestDialog::run: no main window, not shown";
        return;
    }
    setWindowModality(Qt::ApplicationModal);
    roomaccess::onDialogShown(this);
    connect(this, &WebOnlineTestDialog::signal_closed, window, [this] {
        if (roomaccess::shownDialog() == this)
            roomaccess::onDialogShown(nullptr);
    });
    show();
    raise();
}

void WebOnlineTestDialog::onStartTest(int testId, const QString &args)
{
    qCInfo(lcOnlineTestDialog).noquote()
            << "WebOnlineTestDialog::onStartTest:id:" << testId << args;
    runTestFunction("starttest", "window.globalStartTest", testId, args);
}

void WebOnlineTestDialog::onStopTest(int testId, const QString &args)
{
    qCInfo(lcOnlineTestDialog).noquote() << "WebOnlineTestDialog::onStopTest:id:" << testId << args;
    runTestFunction("stoptest", "window.globalStopTest", testId, args);
    showDefaultSizeAndPos(kStoppedWidth, kStoppedHeight);
}

void WebOnlineTestDialog::runTestFunction(const char *notify,
                                          const char *function,
                                          int testId,
                                          const QString &args)
{
    safeInjectScript(
            QStringLiteral("try{%1({  \"notify\": \"%2\",  \"testid\": %3,  \"body\": {  "
                           "\"args\": %4  }})}catch(e) { window.webAdapter.web_log('error: "
                           "callhelp ' + e.toString()); }")
                    .arg(QLatin1String(function),
                         QLatin1String(notify),
                         QString::number(testId),
                         ns_json::valueOrQuoted(args)));
}

void WebOnlineTestDialog::safeInjectScript(const QString &script)
{
    if (m_pageReady && m_webAdapter)
        m_webAdapter->eval(script);
    else
        m_pendingScripts.append(script);
}

void WebOnlineTestDialog::showDefaultSizeAndPos(int width, int height)
{
    QWidget *reference = parentWidget() ? parentWidget() : roomaccess::mainWindow();
    if (!reference) {
        changeGeometryInner(QRect(pos(), QSize(width, height)));
        return;
    }
    const QRect area(reference->mapToGlobal(QPoint(0, 0)), reference->size());
    const QPoint topLeft(area.left() + (area.width() - width) / 2,
                         area.top() + (area.height() - height) / 2);
    qCInfo(lcOnlineTestDialog) << "WebOnlineTestDialog::showDefaultSizeAndPos:geometry:" << area
                               << ",pt:" << topLeft;
    changeGeometryInner(QRect(topLeft, QSize(width, height)));
}

void WebOnlineTestDialog::changeGeometryInner(const QRect &rect)
{
    // In a plain class the page draws its panel over the content area, which
    // the window keeps covering.
    const ClientContext *context = ClientContext::clientContext;
    const ClassEntry *entry = context ? context->currentClass : nullptr;
    if (m_centerMode != QLatin1String(kContentMode) || (entry && entry->sameCity)) {
        const QRect framed = rect.adjusted(-kShadowLead, -kShadowLead, kShadowTrail, kShadowTrail);
        setFixedSize(UiHelper::boundedToScreen(this, framed.size()));
        move(framed.topLeft());
    }
    applyCenterMode();
}

void WebOnlineTestDialog::onRequestCenterWindow(const QString &type)
{
    if (!roomaccess::mainWindow())
        return;
    qCInfo(lcOnlineTestDialog).noquote()
            << "WebOnlineTestDialog::onRequestCenterWindow:" << type << index;
    m_centerMode = type;
    applyCenterMode();
}

void WebOnlineTestDialog::applyCenterMode()
{
    if (!roomaccess::mainWindow())
        return;
    if (m_centerMode == QLatin1String(kScreenMode))
        UiHelper::centerWindow(this, roomaccess::mainWindow());
    else if (m_centerMode == QLatin1String(kContentMode))
        coverContentArea();
}

void WebOnlineTestDialog::coverContentArea()
{
    QWidget *content = roomaccess::contentFrame();
    if (!content)
        return;
    // Below the seats: their lower edge in the content frame's terms.
    int seatsBottom = 0;
    if (const QWidget *seats = roomaccess::seatContainer()) {
        if (seats->isVisible())
            seatsBottom
                    = content->mapFromGlobal(seats->mapToGlobal(QPoint(0, seats->height()))).y();
    }
    seatsBottom = qBound(0, seatsBottom, content->height());
    move(content->mapToGlobal(QPoint(0, seatsBottom)) - QPoint(kShadowLead, kShadowLead));
    setFixedSize(content->width() + kShadowTrail, content->height() - seatsBottom + kShadowTrail);
    setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255 ,2)"));
}

void WebOnlineTestDialog::showWindow(const QString &type)
{
    if (type == QLatin1String("show"))
        show();
    else if (type == QLatin1String("hide"))
        hide();
    else
        qCWarning(lcOnlineTestDialog) << "WebOnlineTestDialog::showWindow invaid param";
}

void WebOnlineTestDialog::onLoadNewPage(const QString &url)
{
    if (m_closing)
        return;
    // Scripts still queued wait for the new page.
    destroyWebView();
    buildView();
    load(url);
}

void WebOnlineTestDialog::geometryChangeRequested(const QRect &geometry)
{
    qCInfo(lcOnlineTestDialog) << "WebOnlineTestDialog::geometryChangeRequested:" << geometry;
    QTimer::singleShot(0, this, [this, geometry] {
        if (!m_closing)
            changeGeometryInner(geometry);
    });
}

void WebOnlineTestDialog::closePopup()
{
    qCInfo(lcOnlineTestDialog) << "WebOnlineTestDialog::closePopup:";
    m_closing = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

void WebOnlineTestDialog::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    if (m_webView && !m_webView->is_closing()) {
        // The view tells when it has closed; its closeWindow closes us again.
        event->ignore();
        m_webView->close();
        return;
    }
    Q_EMIT signal_closed();
    event->accept();
}

void WebOnlineTestDialog::onPageLoadFinished(bool ok)
{
    // The bridge's own error page is no page of ours.
    if (m_webView
        && m_webView->url().startsWith(QLatin1String(kWebOnlineTestDialogErrorPagePrefix)))
        return;
    m_loadOk = ok;
    if (ok) {
        qCInfo(lcOnlineTestDialog) << "OnlineTest:WebOnlineTestDialog page load succeed: ";
        showDefaultSizeAndPos(kLoadedWidth, kLoadedHeight);
        return;
    }
    if (m_loadFailCount < kRetriedLoads) {
        qCWarning(lcOnlineTestDialog) << " load fail: " << m_loadFailCount;
        ++m_loadFailCount;
        QTimer::singleShot(kReloadDelayMs, this, &WebOnlineTestDialog::reload);
        return;
    }
    ++m_loadFailCount;
    qCCritical(lcOnlineTestDialog) << "WebOnlineTestDialog-onPageLoadFailed";
    makeToast(ToastTip_Auto,
              QStringLiteral("onlinetestopenfailed"),
              kWebOnlineTestDialogFailedToastMs);
    closePopup();
}

void WebOnlineTestDialog::onLoadedPage()
{
    m_pageReady = true;
    if (m_pendingScripts.isEmpty() || !m_webAdapter)
        return;
    qCInfo(lcOnlineTestDialog) << "WebOnlineTestDialog::onLoadedPage : run pending scripts ";
    for (const QString &script : std::exchange(m_pendingScripts, {}))
        m_webAdapter->eval(script);
}

void WebOnlineTestDialog::windowCloseRequested()
{
    closeTellingTheRoom("WebOnlineTestDialog::windowCloseRequested:");
}

void WebOnlineTestDialog::onCloseButtonClicked(bool)
{
    closeTellingTheRoom("WebOnlineTestDialog::onCloseButtonClicked:");
}

void WebOnlineTestDialog::closeTellingTheRoom(const char *logLine)
{
    // The window's own close comes back here through the view: nothing more.
    if (m_closing)
        return;
    qCInfo(lcOnlineTestDialog) << logLine;
    if (!m_silentClose && m_onlineTest)
        m_onlineTest->forceCloseDialog(-1);
    closePopup();
}

void WebOnlineTestDialog::reload()
{
    if (m_closing)
        return;
    qCCritical(lcOnlineTestDialog) << "WebOnlineTestDialog::reload" << index;
    if (!m_webAdapter || m_url.isEmpty())
        return;
    load(m_url);
}

void WebOnlineTestDialog::resizeWindow(int width, int height)
{
    qCInfo(lcOnlineTestDialog) << "WebOnlineTestDialog::resizeWindow" << width << height;
    if (!m_closing)
        setFixedSize(UiHelper::boundedToScreen(this, QSize(width, height)));
}

namespace toolwindow {

void raiseOverSharedScreen(QWidget *window, const ClassToolHost &host)
{
    if (host.raisesToolWindows())
        machelper::setMacWindowLevel(window, machelper::PopUpMenuLevel);
}

WebOnlineTestDialog *
pageAlongBoardBottom(ClassToolHost &host, bool translucent, bool raiseOverShare)
{
    auto *window
            = new WebOnlineTestDialog(host.pageChannel(), host.toolWindowParent(), translucent);
    if (raiseOverShare)
        raiseOverSharedScreen(window, host);
    const QWidget *board = host.toolArea(ClassToolArea::Board);
    window->setFixedSize(host.toolArea(ClassToolArea::Content)->width(), 1);
    window->move(board->mapToGlobal(QPoint(0, board->height() - 2)));
    return window;
}

void placeAlongContentBottom(QWidget *window, const ClassToolHost &host)
{
    const int stripWidth = 800;
    const QWidget *content = host.toolArea(ClassToolArea::Content);
    window->setFixedSize(stripWidth, 1);
    window->move(content->mapToGlobal(
            QPoint((content->width() - stripWidth) / 2, content->height() - 2)));
}

} // namespace toolwindow
