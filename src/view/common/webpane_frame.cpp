#include "view/common/webpane_frame.h"

#include "adapter/hosturlcenter.h"
#include "model/classentry.h"
#include "modules/cef-web-adapter/cef_client_web_adapter.h"
#include "modules/cef-web-adapter/webpagehost.h"
#include "notificationcenter.h"
#include "utils/credentialmask.h"
#include "utils/viewutility/uihelper.h"
#include "view/common/ninepatch.h"
#include "view/common/roomaccess.h"
#include "view/headview/dragbar.h"

#include <cefwebview.h>

#include <QCloseEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcWebFrame, "classdesk.view.webframe")

const char kWebpaneFrameBackground[] = ":/bkg/images/main_background.9.png";
// The view sits this far inside the frame on a geometry request.
const int kViewInset = 2;

} // namespace

CefWebViewFrame::CefWebViewFrame(QWidget *parent, bool flag, bool offscreen)
    : FrameBase(parent)
    , m_background(std::make_unique<NinePatchBackground>(QLatin1String(kWebpaneFrameBackground)))
{
    Q_UNUSED(flag)
    // The view decides the window's translucency, which must come before
    // the tool window's native window is made.
    m_webView = WebPageHost::createView(this, offscreen);
    SetTrackVisible(true, false);
    setAutoFillBackground(false);
}

CefWebViewFrame::~CefWebViewFrame() = default;

void CefWebViewFrame::run(const QString &url, const QString &hostKey)
{
    m_hostKey = hostKey;
    initView();
    openUrl(url);
    show();
}

void CefWebViewFrame::openUrl(const QString &url)
{
    WebPageHost::openUrl(m_webView, url, m_url, lcWebFrame(), "CefWebViewFrame");
}

CefApiAdapter *CefWebViewFrame::webAdapter() const
{
    return m_webView->api_adapter();
}

void CefWebViewFrame::initView()
{
    initViewResetWebadapter();
    if (m_webAdapter)
        m_webView->setup(m_webAdapter);
    else
        new CefClientWebAdapter(m_webView, QStringLiteral("webAdapter")); // binds itself
    m_webView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_webView->setGeometry(rect());
    m_webAdapter = m_webView->api_adapter();
    connectPageRequests();
    connect(NotificationCenter::instance(),
            &NotificationCenter::signal_leaveRoom,
            this,
            &CefWebViewFrame::slot_onLeaveRoom,
            Qt::UniqueConnection);

    // The strip lies over the page's top; the view is placed by geometry.
    if (!findChild<DragBar *>()) {
        auto *strip = new DragBar(this);
        strip->setStyleSheet(QStringLiteral("DragBar{background-color:green}"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(strip, 0, Qt::AlignTop);
        layout->addStretch();
        connect(strip, &DragBar::signal_closeClicked, this, &CefWebViewFrame::onClickButtonClicked);
    }
}

void CefWebViewFrame::connectPageRequests()
{
    WebPageHost::connectPageRequests(m_webAdapter,
                                     m_webView,
                                     this,
                                     &QWidget::close,
                                     &CefWebViewFrame::reload,
                                     &CefWebViewFrame::userHelpContents,
                                     &CefWebViewFrame::onRequestCenterWindow);
}

void CefWebViewFrame::closeAndDeletethis()
{
    FrameBase::hide();
    QTimer::singleShot(1, this, &QWidget::close);
}

void CefWebViewFrame::windowCloseRequested()
{
    closeAndDeletethis();
}

void CefWebViewFrame::geometryChangeRequested(QRect geom)
{
    Q_UNUSED(geom)
    m_webView->setGeometry(rect().adjusted(kViewInset, kViewInset, -kViewInset, -kViewInset));
}

void CefWebViewFrame::loadFinished(bool result)
{
    qCInfo(lcWebFrame).noquote() << "CefWebViewFrame::loadFinished:" << (result ? "true" : "false");
    if (!result)
        qCCritical(lcWebFrame).noquote() << "CefWebViewFrame::loadFinished: failed to load url:"
                                         << maskCredentialsInText(m_url);
}

void CefWebViewFrame::reload()
{
    if (m_url.isEmpty())
        return;
    ++m_reloadCount;
    qCInfo(lcWebFrame) << "CefWebViewFrame::reload:" << m_reloadCount;
    m_url = HostUrlCenter::instance()->changeLineOfUrl(m_hostKey, m_url);
    m_webView->load(m_url);
}

void CefWebViewFrame::userHelpContents(QString helpJson)
{
    QTimer::singleShot(1, NotificationCenter::instance(), [helpJson] {
        Q_EMIT NotificationCenter::instance()->signal_CallHelpReq(0, helpJson);
    });
}

void CefWebViewFrame::onClickButtonClicked(bool checked)
{
    Q_UNUSED(checked)
    closeAndDeletethis();
    if (roomaccess::mainWindow())
        roomaccess::activateMainWindow();
}

void CefWebViewFrame::slot_onLeaveRoom(const ClassEntry *entry, eLeaveFrom reason)
{
    Q_UNUSED(entry)
    Q_UNUSED(reason)
    closeAndDeletethis();
}

void CefWebViewFrame::onRequestCenterWindow(QString type)
{
    qCInfo(lcWebFrame) << "CefWebViewFrame::onRequestCenterWindow:" << type;
    if (type == QLatin1String("screen"))
        UiHelper::centerWindow(this, roomaccess::mainWindow());
    else if (type == QLatin1String("content"))
        centerOverContent();
}

void CefWebViewFrame::centerOverContent()
{
    QWidget *content = roomaccess::contentFrame();
    if (!content) {
        qCWarning(lcWebFrame) << "CefWebViewFrame::onRequestCenterWindow: no class board content";
        return;
    }
    const QPoint centre = content->mapToGlobal(content->rect().center());
    UiHelper::moveToGlobal(this, centre - rect().center());
}

void CefWebViewFrame::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    m_background->paint(painter, rect());
}

void CefWebViewFrame::closeEvent(QCloseEvent *event)
{
    // The browser closes first; its finished close brings the frame back here
    // through the page object's close request.
    const bool viewClosing = m_webView->is_closing();
    m_webView->close();
    if (!viewClosing) {
        event->ignore();
        return;
    }
    FrameBase::closeEvent(event);
}
