#include "docmanager/view/cefcoursewarepreviewframe.h"

#include "modules/cef-web-adapter/cef_courseware_preview_web_adapter.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/credentialmask.h"
#include "utils/utility.h"
#include "utils/viewutility/translucency.h"

#include <cefwebviewosr.h>

#include <QLoggingCategory>
#include <QVBoxLayout>

namespace {

Q_LOGGING_CATEGORY(lcCoursewarePreview, "classdesk.docs.preview")

// "Doc_type" of the slide sorter's events; empty for documents without one.
QString reportedDocType(int type)
{
    switch (type) {
    case DocType::WebPage:
        return QStringLiteral("1");
    case DocType::SlideKind_Pdf:
        return QStringLiteral("2");
    case DocType::SlideKind_Word:
        return QStringLiteral("3");
    default:
        return QString();
    }
}

// The address for the log: the courseware's own address travels encoded in
// it, so credentials are masked in the decoded text.
QString loggedUrl(const QString &url)
{
    return maskCredentialsInText(decodeUrl(url));
}

} // namespace

CefCoursewarePreviewFrame::CefCoursewarePreviewFrame(QWidget *parent)
    : FrameBase(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    translucency::makeTranslucent(this, translucency::Fallback::Background);
    SetTrackVisible(true, false);
}

CefWebViewOsr *CefCoursewarePreviewFrame::webView() const
{
    return m_innerWebView.data();
}

CefWebAdapter *CefCoursewarePreviewFrame::webAdapter() const
{
    return m_webAdapter.data();
}

void CefCoursewarePreviewFrame::initView()
{
    if (m_innerWebView)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_innerWebView = new CefWebViewOsr(this);
    // Binds itself to the view, which owns it.
    new CefCoursewarePreviewWebAdapter(m_innerWebView);
    m_innerWebView->setAcceptDrops(false);
    m_innerWebView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_innerWebView->setStyleSheet(
            QStringLiteral("CefWebView{background-color:rgba(59,63,82,255)}"));
    m_innerWebView->setMouseTracking(true);
    auto *adapter = qobject_cast<CefCoursewarePreviewWebAdapter *>(m_innerWebView->api_adapter());
    m_webAdapter = adapter;
    adapter->m_bShowClose = false;
    adapter->m_bShowRetry = true;
    connect(adapter, &CefWebAdapter::signal_retry, this, &CefCoursewarePreviewFrame::reload);
    connect(adapter,
            &CefWebAdapter::signal_closeWindow,
            this,
            &CefCoursewarePreviewFrame::slot_hideWindow,
            Qt::QueuedConnection);
    connect(adapter,
            &CefCoursewarePreviewWebAdapter::signal_updatePageIndex,
            this,
            &CefCoursewarePreviewFrame::signal_updatePageIndex,
            Qt::QueuedConnection);
    connect(m_innerWebView.data(),
            &CefWebView::loadFinished,
            this,
            &CefCoursewarePreviewFrame::loadFinished);
    layout->addWidget(m_innerWebView);
}

void CefCoursewarePreviewFrame::openUrl(const QString &url)
{
    initView();
    qCInfo(lcCoursewarePreview).noquote()
            << "CefCoursewarePreviewFrame::openUrl:" << loggedUrl(url);
    m_pageUrl = url;
    m_innerWebView->load(url);
}

void CefCoursewarePreviewFrame::reload()
{
    if (m_pageUrl.isEmpty()) {
        qCCritical(lcCoursewarePreview) << "CefCoursewarePreviewFrame::reload-pageurl-is-empty";
        return;
    }
    if (!m_innerWebView) {
        qCCritical(lcCoursewarePreview) << "CefCoursewarePreviewFrame::m_innerWebView-is-null";
        return;
    }
    qCCritical(lcCoursewarePreview).noquote()
            << "CefCoursewarePreviewFrame::reload:" << loggedUrl(m_pageUrl);
    m_innerWebView->load(m_pageUrl);
}

void CefCoursewarePreviewFrame::changPreviewPage(int page)
{
    if (m_webAdapter)
        m_webAdapter->eval(QStringLiteral("window.changPreviewPage(%1)").arg(page));
}

void CefCoursewarePreviewFrame::closeCurrentUrl()
{
    if (m_innerWebView)
        m_innerWebView->load(QStringLiteral("about:blank"));
}

void CefCoursewarePreviewFrame::hideWindow()
{
    closeCurrentUrl();
    FrameBase::setVisible(false);
    Q_EMIT signal_hide();
}

void CefCoursewarePreviewFrame::slot_hideWindow()
{
    hideWindow();
}

void CefCoursewarePreviewFrame::loadFinished(bool result)
{
    if (result) {
        ReportCommonLog::info(
                QStringLiteral("CefCoursewarePreviewFrame::courseware-preview-load-success"));
        return;
    }
    qCCritical(lcCoursewarePreview).noquote()
            << QStringLiteral("CefCoursewarePreviewFrame::courseware-preview-load-failed:%1")
                       .arg(encodeUrl(loggedUrl(m_pageUrl)));
}

void CefCoursewarePreviewFrame::report(bool show, int type)
{
    const QString docType = reportedDocType(type);
    if (docType.isEmpty())
        return;
    QMap<QString, QString> properties{{QStringLiteral("Doc_type"), docType}};
    MetricpostManager::instance()->metricpost(show ? QStringLiteral("PCViewSlideSorter")
                                                   : QStringLiteral("PCCloseSlideSorter"),
                                              properties);
}
