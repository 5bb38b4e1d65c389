#include "view/cloudbox/cloudboxframe.h"

#include "adapter/hosturlcenter.h"
#include "modules/cef-web-adapter/cef_cloud_box_web_adapter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"

#include <cefwebview.h>

#include <QBitmap>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcCloudBox, "classdesk.view.cloudbox")

const QString kHostKey = QStringLiteral("cloudboxUrl");
const int kCornerRadius = 4;

} // namespace

CloudBoxFrame::CloudBoxFrame(QWidget *parent)
    : QFrame(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    translucency::makeTranslucent(this, translucency::Fallback::Background);
}

void CloudBoxFrame::initView()
{
    if (m_webView)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_webView = new CefWebView(this);
    m_webAdapter = new CefCloudboxWebAdapter(m_webView); // binds itself to the view
    m_webView->setAcceptDrops(false);
    m_webView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_webView->setStyleSheet(QStringLiteral("CefWebView{background-color:rgba(59,63,82,255)}"));
    m_webAdapter->m_bShowRetry = true;
    m_webAdapter->m_bShowClose = false;
    connect(m_webAdapter,
            &CefCloudboxWebAdapter::signal_cloudboxShouldHide,
            this,
            &CloudBoxFrame::signal_cloudboxShouldHide);
    connect(m_webAdapter,
            &CefCloudboxWebAdapter::signal_beforeUploadFileSelecting,
            this,
            &CloudBoxFrame::signal_beforeUploadFileSelecting);
    connect(m_webAdapter, &CefWebAdapter::signal_retry, this, &CloudBoxFrame::reload);
    layout->addWidget(m_webView);
}

void CloudBoxFrame::openUrl(const QString &url)
{
    initView();
    qCInfo(lcCloudBox).noquote() << "CloudBoxFrame::load cloudboxUrl:"
                                 << maskCredentialsInText(url);
    m_pageUrl = url;
    m_webView->load(url);
}

void CloudBoxFrame::closeCurrentUrl()
{
    if (m_webView)
        m_webView->load(QStringLiteral("about:blank"));
}

void CloudBoxFrame::expand(bool expanded)
{
    if (m_webAdapter)
        m_webAdapter->expandCloudbox(expanded);
}

void CloudBoxFrame::reload()
{
    if (m_pageUrl.isEmpty()) {
        qCCritical(lcCloudBox) << "CloudBoxFrame::reload-pageurl-is-empty";
        return;
    }
    HostUrlCenter *hosts = HostUrlCenter::instance();
    m_pageUrl = hosts->changeLineOfUrl(kHostKey, m_pageUrl);
    // The box now keeps its own line when the business server's line moves.
    hosts->setAutoChange(kHostKey, true);
    qCCritical(lcCloudBox).noquote()
            << "CloudBoxFrame::reload:" << maskCredentialsInText(m_pageUrl);
    if (m_webView)
        m_webView->load(m_pageUrl);
}

void CloudBoxFrame::refresh()
{
    qCInfo(lcCloudBox) << "CloudBoxFrame::refresh";
    reload();
}

void CloudBoxFrame::loadFinished(bool ok)
{
    if (ok) {
        ReportCommonLog::info(QStringLiteral("CloudBoxFrame::yunpan-load-success"));
        return;
    }
    qCCritical(lcCloudBox).noquote() << QStringLiteral("CloudBoxFrame::yunpan-load-failed:%1")
                                                .arg(encodeUrl(maskCredentialsInText(m_pageUrl)));
}

void LuCloudBoxFrame::paintEvent(QPaintEvent *event)
{
    CloudBoxFrame::paintEvent(event);
    QBitmap mask(size());
    mask.clear();
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), kCornerRadius, kCornerRadius);
    painter.end();
    setMask(mask);
}
