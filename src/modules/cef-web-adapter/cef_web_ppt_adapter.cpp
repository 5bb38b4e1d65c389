#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "clientcontext.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "utils/credentialmask.h"

#include <QHash>
#include <QLoggingCategory>
#include <QUrl>

#include <cefwebview.h>

namespace {
Q_LOGGING_CATEGORY(lcWebCourseware, "classdesk.docs.webcourseware")

QString withRoleParameter(const QString &url, bool teacher)
{
    const bool hasQuery = QUrl(url, QUrl::TolerantMode).hasQuery();
    const QString parameter
            = teacher ? QStringLiteral("type=thum") : QStringLiteral("role=student");
    return url + (hasQuery ? QLatin1Char('&') : QLatin1Char('?')) + parameter;
}
} // namespace

CefWebPPTAdapter::CefWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type)
    : SlideAdapter(docId, host, type)
    , m_slideJsApi(WebSlideJsApi::create(QString()))
{}

CefWebPPTAdapter::~CefWebPPTAdapter()
{
    // The view goes with the base, after this part: nothing it still
    // reports may reach the player.
    if (m_bridge)
        m_bridge->disconnect(this);
}

bool CefWebPPTAdapter::currentUserIsTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher();
}

QWidget *CefWebPPTAdapter::createView(QWidget *host)
{
    auto *view = new CefWebView(host);
    view->setObjectName(QStringLiteral("slideView"));
    m_bridge = new CefNBRDocJSSDK(view, this); // the view owns it
    connect(view, &CefWebView::titleChanged, this, &CefWebPPTAdapter::signal_onTitleChanged);
    connect(m_bridge.data(), &CefWebAdapter::signal_loadSuccess, this, [this] {
        onloadFinished();
    });
    connect(
            m_bridge.data(),
            &CefNBRDocJSSDK::signal_pageChangedPageIdAndStepCount,
            this,
            [this](int page, int stepCount) { slot_pageChanged(page, stepCount); },
            Qt::QueuedConnection);
    connect(
            m_bridge.data(),
            &CefNBRDocJSSDK::signal_pageChangedPageIdAndStepId,
            this,
            [this](int page, int step) { slot_stepChanged(page, step); },
            Qt::QueuedConnection);
    connect(m_bridge.data(),
            &CefNBRDocJSSDK::signal_jsPenetrateCmd,
            this,
            &CefWebPPTAdapter::slot_jspenetratecmd,
            Qt::QueuedConnection);
    return view;
}

bool CefWebPPTAdapter::openPresentationWithBackups(const QString &url,
                                                   const QStringList &backupUrls)
{
    qCInfo(lcWebCourseware).noquote()
            << "DocPT:openPresentationWithBackups:" << maskCredentialsInText(url)
            << ",backupList:" << maskCredentialsInText(backupUrls.join(QLatin1Char(',')));
    if (getView() || !SlideAdapter::openPresentationWithBackups(url, backupUrls))
        return false;
    m_loadCompleted = false;
    m_slideJsApi.reset(WebSlideJsApi::create(QString()));
    m_openFinalDocUrl = withRoleParameter(url, currentUserIsTeacher());
    ensureView();
    if (m_bridge)
        m_bridge->load(m_openFinalDocUrl);
    return true;
}

void CefWebPPTAdapter::show()
{
    SlideAdapter::show();
    notifyWebPageShow(true);
}

void CefWebPPTAdapter::hide()
{
    SlideAdapter::hide();
    notifyWebPageShow(false);
}

void CefWebPPTAdapter::close()
{
    if (getView())
        qCInfo(lcWebCourseware) << "CefWebPPTAdapter::close";
    m_loadCompleted = false;
    SlideAdapter::close();
}

void CefWebPPTAdapter::notifyWebPageShow(bool shown)
{
    if (!m_bridge)
        return;
    const QString script
            = QStringLiteral("%1(%2)").arg(shown ? QStringLiteral("window.webAdapter.WebPageShow")
                                                 : QStringLiteral("window.webAdapter.WebPageHide"),
                                           QString());
    qCInfo(lcWebCourseware).noquote() << "notifyWebPageShow" << script;
    m_bridge->eval(script);
}

void CefWebPPTAdapter::onDocSendMessage(const QString &msg, const QString &body)
{
    if (m_bridge)
        m_bridge->onDocSendMessage(msg, body);
}

bool CefWebPPTAdapter::setJsPenetrateCmd(const QString &command)
{
    const QString script = m_slideJsApi->setJsPenetrateCmd(command);
    if (m_bridge && !script.isEmpty())
        m_bridge->eval(script);
    return true;
}

int CefWebPPTAdapter::docTypeOfSlideType(const QString &slideType, int typeId)
{
    static const QHash<QString, int> kinds{
            {QStringLiteral("web_ppt"), DocType::WebPPT},
            {QStringLiteral("pdf"), DocType::PDF},
            {QStringLiteral("pdf_picture"), DocType::PDF},
            {QStringLiteral("word"), DocType::Word},
            {QStringLiteral("word_picture"), DocType::Word},
            {QStringLiteral("icourse"), DocType::ICourse},
            {QStringLiteral("docqs"), DocType::DocQS},
    };
    return kinds.value(slideType, typeId);
}

int CefWebPPTAdapter::getDocType() const
{
    return docTypeOfSlideType(getSlideType(), getTypeId());
}

void CefWebPPTAdapter::slot_jspenetratecmd(int pageId, int stepId, const QString &command)
{
    Q_EMIT signal_jsPenetrateCmd(getDocID(), pageId, stepId, command, QString());
}
