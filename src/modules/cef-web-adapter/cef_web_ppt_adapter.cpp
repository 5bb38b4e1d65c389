#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "clientcontext.h"
#include "docmanager/mutidocmanager.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_p.h"
#include "notificationcenter.h"
#include "report/modules/reportonlinedocinfo.h"
#include "utils/credentialmask.h"
#include "utils/democontroller/democontroller.h"
#include "view/common/roomaccess.h"
#include "view/common/uisettings.h"

#include <QChildEvent>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QNetworkConfigurationManager>
QT_WARNING_POP
#include <QTimer>
#include <QUrl>

#include <cefwebview.h>
#include <cefwebviewosr.h>

Q_LOGGING_CATEGORY(lcWebCourseware, "classdesk.docs.webcourseware")

using web_courseware::toastOnClassBoard;

namespace {

constexpr int kPdfPageCountRetryMs = 1000;
constexpr int kCefWebPPTAdapterErrorToastMs = 3000;
// Interactive courseware, as the document list files it.
constexpr int kIcourseDocType = 11;

QString withRoleParameter(const QString &url, bool teacher)
{
    const bool hasQuery = QUrl(url, QUrl::TolerantMode).hasQuery();
    const QString parameter
            = teacher ? QStringLiteral("type=thum") : QStringLiteral("role=student");
    return url + (hasQuery ? QLatin1Char('&') : QLatin1Char('?')) + parameter;
}

bool currentUserIsStudent()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isStudent();
}

// Qt's online state is deprecated with its bearer management, and has no
// successor in Qt 5.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
bool networkIsOnline()
{
    return QNetworkConfigurationManager().isOnline();
}
QT_WARNING_POP

// Backups come with the teacher's open command: only web addresses load.
bool isWebAddress(const QString &url)
{
    const QString scheme = QUrl(url).scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

void web_courseware::toastOnClassBoard(const QString &text)
{
    if (text.isEmpty())
        return;
    roomaccess::toastTip(text, kCefWebPPTAdapterErrorToastMs);
}

CefWebPPTAdapter::CefWebPPTAdapter(const QString &docId, QWidget *host, DocType::Type type)
    : SlideAdapter(docId, host, DocType::WebPage)
    , m_slideJsApi(WebSlideJsApi::create(QString()))
    , m_slideType(slideTypeOfDocType(type))
{}

CefWebPPTAdapter::~CefWebPPTAdapter()
{
    // The view goes with the base, after this part: nothing it still
    // reports may reach the player.
    if (m_bridge)
        m_bridge->disconnect(this);
    close();
    endPending();
}

QString CefWebPPTAdapter::slideTypeOfDocType(DocType::Type type)
{
    switch (int(type)) {
    case DocType::SlideKind_Pdf:
        return QStringLiteral("pdf");
    case kIcourseDocType:
    case DocType::WebPageAlias:
        return QStringLiteral("icourse");
    case DocType::SlideKind_Word:
        return QStringLiteral("word");
    default:
        return QString();
    }
}

bool CefWebPPTAdapter::currentUserIsTeacher()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser && context->currentUser->isTeacher();
}

// ---- Opening, the view and the bridge ----
QWidget *CefWebPPTAdapter::createView(QWidget *host)
{
    const ClientContext *context = ClientContext::clientContext;
    const bool largeClass = context && context->appMode == AppModeLargeClass;
    CefWebView *view = largeClass ? new CefWebViewOsr(host) : new CefWebView(host);
    view->setObjectName(QStringLiteral("slideView"));
    view->setAttribute(Qt::WA_DeleteOnClose);
    auto *bridge = new CefNBRDocJSSDK(view, this); // the view owns it
    m_bridge = bridge;
    connectBridge(bridge, view);
    watchWheel(view);
    return view;
}

// The browser's widgets take the wheel under the pointer and come and go
// with the page, so every widget of the view is watched, later ones too.
void CefWebPPTAdapter::watchWheel(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool CefWebPPTAdapter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // A widget still under construction: its own children come later
        // and are caught through it.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Wheel && isScrolledWebDocument()) {
        // The document's scroll bar scrolls the page and the drawing
        // together; the page scrolling on its own would leave the drawing
        // behind.
        Q_EMIT NotificationCenter::instance()->signal_courseWheelEvent(event);
        return true;
    }
    return SlideAdapter::eventFilter(watched, event);
}

void CefWebPPTAdapter::connectBridge(CefNBRDocJSSDK *bridge, CefWebView *view)
{
    using B = CefNBRDocJSSDK;
    using P = CefWebPPTAdapter;
    constexpr auto queued = Qt::QueuedConnection;
    connect(bridge, &B::signal_icourseReady, this, &P::onCourseReady);
    connect(bridge, &B::signal_onError, this, &P::onError);
    connect(bridge, &B::signal_mouseclick, this, &P::slot_mouseclick);
    connect(bridge, &B::signal_internalVersion, this, &P::slot_internalVersion, queued);
    connect(bridge,
            &B::signal_coursewareLoadCompleted,
            this,
            &P::slot_coursewareLoadCompleted,
            queued);
    connect(bridge, &B::signal_pageChangedPageIdAndStepCount, this, &P::slot_pageChanged, queued);
    connect(bridge, &B::signal_pageChangedPageIdAndStepId, this, &P::slot_stepChanged, queued);
    connect(bridge, &B::signal_jsPenetrateCmd, this, &P::slot_jspenetratecmd, queued);
    connect(bridge, &CefWebAdapter::signal_retry, this, &P::signal_retry);
    connect(bridge, &CefWebAdapter::signal_closeWindow, view, &CefWebView::close, queued);
    connect(bridge, &B::signal_previewInfo, this, &P::slot_previewInfo, queued);
    connect(bridge, &B::signal_updateCanvasArea, this, &P::slot_updateScribbleCanvasArea);
    connect(bridge, &B::signal_updateScrollOffset, this, &P::slot_updateScrollOffset);
    connect(bridge, &B::signal_updateScrollOffset, this, &P::signal_updateScrollOffset);
    connect(bridge, &B::signal_updateCanvasArea, this, &P::signal_updateScribbleCanvasArea);
    if (currentUserIsTeacher()) {
        connect(bridge, &B::signal_pageChanged, this, &P::onPageChanged);
    } else {
        connect(this,
                &P::signal_updateScrollOffset,
                this,
                &P::updateScrollOffset4Student,
                Qt::UniqueConnection);
        connect(this,
                &P::signal_updateScribbleCanvasArea,
                this,
                &P::updateScribbleCanvasArea4Student,
                Qt::UniqueConnection);
    }
    connect(bridge, &CefWebAdapter::signal_loadSuccess, this, &P::onloadFinished);
    connect(bridge, &CefWebAdapter::signal_loadFailed, this, &P::onloadFailed);
    connect(view, &CefWebView::titleChanged, this, &P::signal_onTitleChanged);
}

bool CefWebPPTAdapter::openPresentationWithBackups(const QString &url,
                                                   const QStringList &backupUrls)
{
    if (isSimulateStudent())
        return true;
    if (getView() || url.isEmpty())
        return false;
    m_pendingOpen = true;
    qCInfo(lcWebCourseware).noquote()
            << "DocPT:openPresentationWithBackups:" << maskCredentialsInText(url)
            << ",backupList:" << maskCredentialsInText(backupUrls.join(QLatin1Char(',')));
    SlideAdapter::openPresentationWithBackups(url, backupUrls);
    m_loadCompleted = false;
    m_backupIndex = -1;
    m_slideJsApi.reset(WebSlideJsApi::create(QString()));
    ensureView();
    resize(nullptr);
    m_contentHeight = 0;
    m_contentScrollPosition = 0;
    m_openFinalDocUrl = withRoleParameter(url, currentUserIsTeacher());
    loadUrlFromCacheIfNeeded(m_openFinalDocUrl);
    m_openReporter.reset(new ReportOnlineDocInfo);
    m_openReporter->reportOpenDoc(getDocID(), url, DocType::WebPage);
    return true;
}

void CefWebPPTAdapter::loadUrlFromCacheIfNeeded(const QString &url)
{
    if (m_bridge)
        m_bridge->load(url);
}

void CefWebPPTAdapter::refresh()
{
    Q_EMIT signal_slideOpened(false);
    endPending();
    m_loadCompleted = false;
    m_courseReady = false;
    m_firstJumpDone = false;

    QString next = m_openFinalDocUrl;
    const QStringList backups = backupUrls();
    if (!backups.isEmpty())
        m_backupIndex = m_backupIndex + 1 < backups.size() ? m_backupIndex + 1 : -1;
    // Offline the main address is reloaded, and the rotation still moves on.
    if (m_backupIndex >= 0 && networkIsOnline()) {
        const QString backup = backups.at(m_backupIndex);
        if (isWebAddress(backup))
            next = backup;
        else
            qCWarning(lcWebCourseware).noquote()
                    << "webppt backup is no web address, skipped:" << maskCredentialsInText(backup);
    }
    if (!getView())
        return;
    qCInfo(lcWebCourseware).noquote() << "webppt reloading :" << maskCredentialsInText(next);
    if (m_openReporter)
        m_openReporter->reportOpenDoc(getDocID(), next, DocType::WebPage);
    if (m_bridge)
        m_bridge->setUrl(QUrl(next));
}

void CefWebPPTAdapter::endPending()
{
    qCInfo(lcWebCourseware) << "DocPT:CefWebPPTAdapter endPending";
    if (!std::exchange(m_pendingOpen, false))
        return;
    MutiDocManager::instance()->pendingOpenProcessNext();
}

void CefWebPPTAdapter::notifyEventLoadEnd()
{
    Q_EMIT signal_loadend();
}
// ---- End of opening ----

// ---- Showing and closing ----
void CefWebPPTAdapter::show()
{
    if (QWidget *view = getView()) {
        view->show();
        if (std::exchange(m_pendingErrorToast, false))
            toastOnClassBoard(m_pendingErrorText);
    }
    notifyWebPageShow(true);
}

void CefWebPPTAdapter::hide()
{
    SlideAdapter::hide();
    notifyWebPageShow(false);
}

void CefWebPPTAdapter::close()
{
    m_opened = false;
    m_loadCompleted = false;
    if (getView()) {
        qCInfo(lcWebCourseware) << "CefWebPPTAdapter::close";
        if (m_bridge)
            m_bridge->disconnect(this);
        SlideAdapter::close();
        qCInfo(lcWebCourseware) << "CefWebPPTAdapter::close end";
        return;
    }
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
// ---- End of showing ----

// ---- What the page reports ----
void CefWebPPTAdapter::onDocSendMessage(const QString &msg, const QString &body)
{
    if (m_bridge)
        m_bridge->onDocSendMessage(msg, body);
}

void CefWebPPTAdapter::onloadFailed()
{
    qCInfo(lcWebCourseware)
            << "DocPT:ppt-load-process:pdf-load-process:CefWebPPTAdapter:onloadFailed";
    // The pending-open turn stays: a refresh or the player's end gives it up.
    toastOnClassBoard(UISettings::soleInstance()->getString(QStringLiteral("pptErrorHappened")));
    Q_EMIT signal_loadend();
}

void CefWebPPTAdapter::onCourseReady(bool ready)
{
    m_courseReady = ready;
    if (ready && m_loadCompleted && !m_courseReadyHandled) {
        m_courseReadyHandled = true;
        if (m_slideType != QLatin1String("pdf")) {
            Q_EMIT signal_slideOpened(true);
            Q_EMIT signal_loadend();
        } else if (getView()) {
            checkPdfPageCount();
        }
    }
    qCInfo(lcWebCourseware).noquote()
            << "DocPT:for some doc onCourseReady:courseReady:" << (ready ? "true" : "false");
}

void CefWebPPTAdapter::checkPdfPageCount()
{
    if (!getView())
        return;
    // A PDF counts as open once its pages are known.
    if (getPageCount() < 1)
        QTimer::singleShot(kPdfPageCountRetryMs, this, &CefWebPPTAdapter::checkPdfPageCount);
    else
        Q_EMIT signal_slideOpened(true);
}

QString CefWebPPTAdapter::errorText(const QString &type, bool teacher)
{
    if (type == QLatin1String("BUFFERING_LOAD_ERROR"))
        return UISettings::soleInstance()->getString(QStringLiteral("pptBufferingStateError"));
    return teacher ? UISettings::soleInstance()->getString(QStringLiteral("pptErrorHappened"))
                   : QString();
}

void CefWebPPTAdapter::onError(const QString &type, const QString &msg)
{
    QWidget *view = getView();
    if (!view)
        return;
    qCInfo(lcWebCourseware).noquote() << "DocPT:on error:type:" << type << ",msg:" << msg;
    static const QStringList kLoadErrors{QStringLiteral("BUFFERING_LOAD_ERROR"),
                                         QStringLiteral("CSS_LOAD_ERROR"),
                                         QStringLiteral("SCRIPT_LOAD_ERROR")};
    if (!kLoadErrors.contains(type))
        return;
    const bool teacher = currentUserIsTeacher();
    if (!teacher && !currentUserIsStudent())
        return;
    const QString text = errorText(type, teacher);
    if (view->isVisible()) {
        toastOnClassBoard(text);
        Q_EMIT signal_loadend();
        return;
    }
    m_pendingErrorToast = true;
    m_pendingErrorText = text;
}

void CefWebPPTAdapter::slot_internalVersion(const QString &version)
{
    qCInfo(lcWebCourseware).noquote() << "CefWebPPTAdapter::slot_internalVersion " << version;
    m_internalVersion = version;
}

void CefWebPPTAdapter::slot_coursewareLoadCompleted()
{
    qCInfo(lcWebCourseware) << "CefWebPPTAdapter::slot_coursewareLoadCompleted ";
}

void CefWebPPTAdapter::slot_previewInfo(const QString &info)
{
    qCInfo(lcWebCourseware).noquote() << "slot_previewInfo" << info;
    const QJsonDocument document = QJsonDocument::fromJson(info.toUtf8());
    if (!document.isArray() || document.array().isEmpty())
        return;
    Q_EMIT signal_previewSupport();
    qCInfo(lcWebCourseware) << "slot_previewInfo"
                            << ": support preview";
}

void CefWebPPTAdapter::slot_jspenetratecmd(int pageId, int stepId, const QString &command)
{
    Q_EMIT signal_jsPenetrateCmd(getDocID(), pageId, stepId, command, QString());
}
// ---- End of the page's reports ----

bool CefWebPPTAdapter::setJsPenetrateCmd(const QString &command)
{
    if (!m_bridge)
        return false;
    const QString script = m_slideJsApi->setJsPenetrateCmd(command);
    if (!script.isEmpty())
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
