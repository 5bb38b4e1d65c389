#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "clientcontext.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "model/serializationcenter.h"
#include "model/user.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "notificationcenter.h"
#include "report/modules/reportonlinedocinfo.h"
#include "utils/credentialmask.h"
#include "utils/democontroller/democontroller.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cefwebview.h>

#include <cmath>
#include <limits>

namespace {
Q_LOGGING_CATEGORY(lcWebCoursewareAsync, "classdesk.docs.webcourseware")

// Which script object the page offers, its slide type and its slides-info
// object, joined by "|".
const char kSlideTypeProbe[]
        = "var retval = '';if (window.slideAPI) {    retval += 'window.slideAPI';} else "
          "if(window.playbackController) {    retval += 'window.playbackController';} else {    "
          "retval += '';}retval += '|';if (window.slideAPI && window.slideAPI.slideType) {    "
          "retval += window.slideAPI.slideType;} else if(window.playbackController){    retval += "
          "'web_ppt';} else {    retval += '';}retval += '|';if (window.slideAPI && "
          "window.slideAPI.slidesInfo) {    retval += 'window.slideAPI.slidesInfo';} else {    "
          "retval += '';}retval";

// Makes a converted presentation report its turns and steps to the bridge.
const char kTurnListener[]
        = "restrictedPlaybackController.slideChangeEvent().addHandler(function(slideIndex) {     "
          "window.console.log('c++ insert listenter Current slide has been changed: ' + "
          "slideIndex);     var slideStepMax = "
          "restrictedPlaybackController.currentSlide().animationSteps().count() - 1;     if "
          "(window.NBRDocJSSDK && window.NBRDocJSSDK.notifyPageChanged) {       "
          "window.NBRDocJSSDK.notifyPageChanged(slideIndex + 1, slideStepMax);     }   }); "
          "restrictedPlaybackController.stepChangeEvent().addHandler(function(stepIndex) {     "
          "window.console.log('c++ insert listenter Current step has been changed: ' + "
          "stepIndex);     if (window.NBRDocJSSDK && window.NBRDocJSSDK.notifyPageStepChanged) "
          "{       window.NBRDocJSSDK.notifyPageStepChanged(currentSlideIndex + 1, stepIndex);  "
          "   }   });";

const QString kPlaybackController = QStringLiteral("window.playbackController");
const QString kIcourse = QStringLiteral("icourse");
// Retries after the first probe and after the first page-count answer.
constexpr int kMaxRetries = 4;
constexpr int kRetryMs = 1000;
constexpr int kWaitEvalJsMs = 500;
constexpr int kDelayJumpMs = 1000;
constexpr int kDelayScrollMs = 1010;
// A shorter answer is no interaction state worth passing on.
constexpr int kMinJsStatusLength = 3;

bool isText(const QVariant &answer)
{
    return answer.userType() == QMetaType::QString;
}

// A page's number arrives as a double; only a whole one counts.
bool toWholeNumber(const QVariant &answer, int &number)
{
    switch (answer.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double value = answer.toDouble();
        if (std::floor(value) != value || value < std::numeric_limits<int>::min()
            || value > std::numeric_limits<int>::max())
            return false;
        number = int(value);
        return true;
    }
    default:
        return false;
    }
}

// A part of the position answer that is no number reads 0.
int decimalOrZero(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok ? value : 0;
}

const char *cefWebPPTAdapterAsyncStateName(int state)
{
    const char *name = QMetaEnum::fromType<CefWebPPTAdapterAsync::LoadingState>().valueToKey(state);
    return name ? name : "Unknown";
}

} // namespace

CefWebPPTAdapterAsync::CefWebPPTAdapterAsync(const QString &docId,
                                             QWidget *host,
                                             DocType::Type type)
    : CefWebPPTAdapter(docId, host, type)
{
    // The steps run from the event loop, never inside the answer's handler.
    connect(this,
            &CefWebPPTAdapterAsync::signal_updateSlideType,
            this,
            &CefWebPPTAdapterAsync::slot_updateSlideType,
            Qt::QueuedConnection);
    connect(this,
            &SlideAdapter::signal_updatePageCount,
            this,
            &CefWebPPTAdapterAsync::slot_updatePageCount,
            Qt::QueuedConnection);
}

CefWebPPTAdapterAsync::~CefWebPPTAdapterAsync()
{
    qCInfo(lcWebCoursewareAsync) << "life-cycle:CefWebPPTAdapterAsync::~CefWebPPTAdapterAsync"
                                 << m_waitEvalJs.size() << "waiting turns dropped";
    m_waitEvalJs.clear();
}

// ---- Loading: the state machine ----
bool CefWebPPTAdapterAsync::openPresentationWithBackups(const QString &url,
                                                        const QStringList &backupUrls)
{
    if (isSimulateStudent())
        return true;
    LoadingStateChange(LoadStart);
    const bool opened = CefWebPPTAdapter::openPresentationWithBackups(url, backupUrls);
    // A new view after the last one closed loads the page anew.
    if (opened)
        m_loadingState = LoadStart;
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:openPresentationWithBackups url:" << maskCredentialsInText(url)
            << " ret:" << (opened ? "true" : "false");
    if (opened && m_bridge && !currentUserIsTeacher())
        connect(m_bridge.data(),
                &CefNBRDocJSSDK::signal_pageChanged,
                this,
                &CefWebPPTAdapterAsync::slot_updateCurrentIndex,
                Qt::UniqueConnection);
    if (auto *view = qobject_cast<CefWebView *>(getView()); opened && view)
        connect(view,
                &CefWebView::pdfPrintFinished,
                this,
                &CefWebPPTAdapterAsync::consumeWaitEvalJs,
                Qt::QueuedConnection);
    return opened;
}

void CefWebPPTAdapterAsync::refresh()
{
    qCInfo(lcWebCoursewareAsync) << "CefWebPPTAdapterAsync::refresh" << getDocID();
    m_loadingState = LoadStart;
    CefWebPPTAdapter::refresh();
}

void CefWebPPTAdapterAsync::onloadFinished()
{
    qCInfo(lcWebCoursewareAsync).noquote() << "CefWebPPTAdapterAsync::onloadFinished"
                                           << maskCredentialsInText(getOriginalDocUrl());
    if (!getView())
        return;
    LoadingStateChange(LoadEnd);
    LoadingStateChange(GetSlideType);
}

QString CefWebPPTAdapterAsync::getLoadingState(LoadingState newState) const
{
    return QStringLiteral("[%1] ==> [%2]")
            .arg(QLatin1String(cefWebPPTAdapterAsyncStateName(m_loadingState)),
                 QLatin1String(cefWebPPTAdapterAsyncStateName(newState)));
}

void CefWebPPTAdapterAsync::LoadingStateChange(LoadingState newState)
{
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:CefWebPPTAdapterAsync::LoadingStateChange" << getLoadingState(newState);
    if (newState != m_loadingState + 1)
        return;
    m_loadingState = newState;
    switch (newState) {
    case GetSlideType:
        probeSlideType();
        break;
    case GetPageCount:
        askPageCount();
        break;
    case LoadingCompleted:
        loadFinishedDone();
        break;
    default:
        break;
    }
}

QString CefWebPPTAdapterAsync::probeSlideType()
{
    if (!m_bridge || !m_slideJsApi)
        return QString();
    m_bridge->evalAsync(QLatin1String(kSlideTypeProbe),
                        [self = QPointer<CefWebPPTAdapterAsync>(this)](const QVariant &answer) {
                            if (!self)
                                return;
                            const QStringList parts
                                    = isText(answer) ? answer.toString().split(QLatin1Char('|'))
                                                     : QStringList();
                            const QString type = parts.size() == 3 ? parts.at(1) : QString();
                            self->m_slideType = type.isEmpty() ? kIcourse : type;
                            Q_EMIT self->signal_updateSlideType(parts);
                            qCInfo(lcWebCoursewareAsync).noquote()
                                    << "DocPT:CefWebPPTAdapterAsync::getSlideType()"
                                       "slideType:"
                                    << parts;
                        });
    return m_slideType;
}

void CefWebPPTAdapterAsync::slot_updateSlideType(const QStringList &parts)
{
    // An answer of another shape leaves the load here, until a refresh.
    if (m_loadingState != GetSlideType || !getView() || !m_bridge || parts.size() != 3)
        return;
    const QString objectName = parts.at(0);
    if (objectName.isEmpty() && m_slideTypeRetries < kMaxRetries) {
        ++m_slideTypeRetries;
        QTimer::singleShot(kRetryMs, this, &CefWebPPTAdapterAsync::probeSlideType);
        return;
    }
    m_slideTypeRetries = 0;
    if (!m_slideType.isEmpty()) {
        if (isPdfOrWord()) {
            Q_EMIT signal_previewSupport();
            qCInfo(lcWebCoursewareAsync)
                    << "DocPT:CefWebPPTAdapterAsync::slot_updateSlideType: support preview";
            recoverScribbleDataForPdfs();
        } else if (getDocType() == DocType::WebPPT) {
            Q_EMIT signal_notesSupport();
            WebPPTCacheWrapper::cachePPT(getOriginalDocUrl(), getDocID());
            qCInfo(lcWebCoursewareAsync)
                    << "DocPT:CefWebPPTAdapterAsync::slot_updateSlideType: support notes";
            recoverScribbleDataForPPT();
        }
    }
    if (objectName == kPlaybackController)
        injectJsCallback();
    m_slideJsApi.reset(WebSlideJsApi::create(objectName));
    if (!objectName.isEmpty()) {
        LoadingStateChange(GetPageCount);
        return;
    }
    // No script object: open without asking the page count.
    m_loadingState = GetPageCount;
    LoadingStateChange(LoadingCompleted);
}

int CefWebPPTAdapterAsync::askPageCount()
{
    if (!m_bridge || !m_slideJsApi)
        return -1;
    const QString script = m_slideJsApi->getPageCount();
    if (script.isEmpty()) {
        Q_EMIT signal_updatePageCount(m_pageCount);
        return m_pageCount;
    }
    m_bridge->evalAsync(script,
                        [self = QPointer<CefWebPPTAdapterAsync>(this)](const QVariant &answer) {
                            if (!self)
                                return;
                            int count = 0;
                            self->m_pageCount = toWholeNumber(answer, count) ? count : -1;
                            Q_EMIT self->signal_updatePageCount(self->m_pageCount);
                        });
    return m_pageCount;
}

void CefWebPPTAdapterAsync::slot_updatePageCount(int pageCount)
{
    if (m_loadingState != GetPageCount)
        return;
    if (m_pageCount <= 0 && m_pageCountRetries < kMaxRetries) {
        ++m_pageCountRetries;
        QTimer::singleShot(kRetryMs, this, &CefWebPPTAdapterAsync::askPageCount);
        return;
    }
    qCInfo(lcWebCoursewareAsync) << "CefWebPPTAdapterAsync::slot_updatePageCount" << pageCount;
    m_pageCountRetries = 0;
    LoadingStateChange(LoadingCompleted);
}

void CefWebPPTAdapterAsync::loadFinishedDone()
{
    if (m_loadingState != LoadingCompleted || !getView() || !m_bridge)
        return;
    qCInfo(lcWebCoursewareAsync).noquote()
            << "CefWebPPTAdapterAsync::loadFinishedDone" << getDocID() << m_slideType;
    m_loadCompleted = true;
    m_opened = true;
    Q_EMIT signal_slideOpened(true);
    if (m_pendingGotoSlideIndex != -1)
        toPage(m_pendingGotoSlideIndex, m_pendingGotoStepIndex);
    if (currentUserIsTeacher())
        QTimer::singleShot(kDelayJumpMs, this, &CefWebPPTAdapterAsync::delayJump);
    docOpenReport();
    setCoursewareTransparent();
    Q_EMIT signal_subTypeUpdate();
    if (hasPendingScroll())
        QTimer::singleShot(kDelayScrollMs, this, &CefWebPPTAdapterAsync::delayScroll);
    notifyEventLoadEnd();
}

void CefWebPPTAdapterAsync::injectJsCallback()
{
    if (!internalVersion().isEmpty())
        return;
    if (auto *view = qobject_cast<CefWebView *>(getView()))
        view->eval(QLatin1String(kTurnListener));
}

void CefWebPPTAdapterAsync::setCoursewareTransparent()
{
    const WebSlideJsApi *api = m_slideJsApi.data();
    if (!m_bridge
        || !(dynamic_cast<const WebPPTJsApi *>(api) || dynamic_cast<const H5PPTJsApi *>(api)))
        return;
    m_bridge->eval(QStringLiteral("document.documentElement.style.backgroundColor='transparent'"));
    m_bridge->eval(QStringLiteral("document.body.style.backgroundColor='transparent'"));
}

void CefWebPPTAdapterAsync::docOpenReport()
{
    auto *view = qobject_cast<CefWebView *>(getView());
    ReportOnlineDocInfo *reporter = openReporter();
    if (!view || !reporter)
        return;
    // A backup shares the document's host but not its path.
    const bool backup = QUrl(view->url()).path() != QUrl(getOriginalDocUrl()).path();
    const QString extra
            = (backup ? QStringLiteral("backup") : QString()) + QLatin1Char(',') + m_slideType;
    reporter->reportOpenDocResult(
            getDocID(), REPORT_DOCOP_OPENED, extra, static_cast<DocType::Type>(getDocType()));
}
// ---- End of loading ----

// ---- Queries answered from the last answer ----
int CefWebPPTAdapterAsync::getCurrentPageIndex() const
{
    return m_slideJsApi && m_bridge ? m_currentSlideIndex + 1 : 1;
}

int CefWebPPTAdapterAsync::getCurrentStepIndex() const
{
    return m_slideJsApi && m_bridge ? m_currentStepIndex : 0;
}

QString CefWebPPTAdapterAsync::getSlideNotes() const
{
    if (!m_slideJsApi || !m_bridge)
        return QString();
    const QString script = m_slideJsApi->getSlideNotes(m_currentSlideIndex + 1);
    if (!script.isEmpty()) {
        // The answer updates the player, whose query this is.
        QPointer<CefWebPPTAdapterAsync> self(const_cast<CefWebPPTAdapterAsync *>(this));
        m_bridge->evalAsync(script, [self](const QVariant &answer) {
            if (!self)
                return;
            if (isText(answer))
                self->m_slideNotes = answer.toString();
            Q_EMIT self->signal_updateNotes(self->m_slideNotes);
        });
    }
    return m_slideNotes;
}

QString CefWebPPTAdapterAsync::getPagesInfo() const
{
    testEnvDlgAssert(QStringLiteral("CefWebPPTAdapter::getPagesInfo()"));
    if (!m_slideJsApi || !m_bridge)
        return QStringLiteral("[]");
    const QString script = m_slideJsApi->getPreviews();
    if (!script.isEmpty()) {
        QPointer<CefWebPPTAdapterAsync> self(const_cast<CefWebPPTAdapterAsync *>(this));
        m_bridge->evalAsync(script, [self](const QVariant &answer) {
            if (!self)
                return;
            self->m_pagesInfo = isText(answer) ? answer.toString() : QStringLiteral("[]");
            Q_EMIT self->signal_updatePagesInfo(self->m_pagesInfo);
        });
    }
    return m_pagesInfo;
}

void CefWebPPTAdapterAsync::syncJsStatus(const QString &target)
{
    if (!m_slideJsApi || !m_bridge)
        return;
    const QString script = m_slideJsApi->getJsPenetrateCmd();
    if (script.isEmpty())
        return;
    qCInfo(lcWebCoursewareAsync).noquote() << "syncJsStatus" << target;
    m_bridge->evalAsync(
            script, [self = QPointer<CefWebPPTAdapterAsync>(this), target](const QVariant &answer) {
                const QString state = answer.toString();
                if (self && isText(answer) && state.size() >= kMinJsStatusLength)
                    Q_EMIT self->signal_jsPenetrateCmd(self->getDocID(),
                                                       self->m_currentSlideIndex + 1,
                                                       self->m_currentStepIndex,
                                                       state,
                                                       target);
            });
}
// ---- End of queries ----

// ---- Turning the page ----
bool CefWebPPTAdapterAsync::toPage(int pageIndex, int stepIndex)
{
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:ppt-change-page:pdf-change-page:AdapterAsync:toPage : pageIndex=" << pageIndex
            << stepIndex;
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser)
        return false;
    if (!m_bridge || !m_slideJsApi) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toPage web_adapter_ expired";
        return false;
    }
    if (currentUserIsTeacher()) {
        if (pageIndex < 0 || stepIndex < 0)
            return false;
        notifysaveSerializedScribbleData();
        Q_EMIT NotificationCenter::instance()->signal_beforeChangeDocPage();
        const QString script = m_slideJsApi->toPage(pageIndex, stepIndex, true);
        if (!script.isEmpty())
            m_bridge->eval(script);
        // The page reports where it went; the turn itself answers nothing.
        return false;
    }
    if (pageIndex <= 0 || stepIndex == -1) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toPage pageIndex or stepIndex not valid:"
                << pageIndex << stepIndex;
        return false;
    }
    if (!m_loadCompleted) {
        m_pendingGotoSlideIndex = pageIndex;
        m_pendingGotoStepIndex = stepIndex;
        qCInfo(lcWebCoursewareAsync) << "DocPT:ppt-change-page:pdf-change-page:toPage not load "
                                        "completed,pending_goto_slide_index"
                                     << pageIndex;
        return true;
    }
    m_pendingGotoSlideIndex = -1;
    m_pendingGotoStepIndex = -1;
    forgetCanvasArea();
    const QString script = m_slideJsApi->toPage(pageIndex, stepIndex, false);
    if (!script.isEmpty())
        m_bridge->eval(script);
    return true;
}

bool CefWebPPTAdapterAsync::publishTurn(const QString &script)
{
    if (!m_bridge || !m_slideJsApi) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:web_adapter_ expired";
        return false;
    }
    notifysaveSerializedScribbleData();
    Q_EMIT NotificationCenter::instance()->signal_beforeChangeDocPage();
    publishWaitEvalJs(script);
    return true;
}

bool CefWebPPTAdapterAsync::toFirstPage()
{
    return m_slideJsApi && publishTurn(m_slideJsApi->toFirstPage());
}

bool CefWebPPTAdapterAsync::toPreviousPage()
{
    if (m_currentSlideIndex == 0 && m_currentStepIndex <= 0) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toPreviousPage error index wrong";
        return false;
    }
    if (!m_slideJsApi || !publishTurn(m_slideJsApi->toPreviousPage()))
        return false;
    // A PDF or Word page does not report its turns: it is asked.
    if (isPdfOrWord())
        updateCurrentIndex();
    return true;
}

bool CefWebPPTAdapterAsync::toNextPage()
{
    // The index counts from 0: on the last page its steps may still follow.
    if (m_pageCount > 0 && m_currentSlideIndex >= m_pageCount) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toNextPage error index wrong";
        return false;
    }
    if (!m_slideJsApi || !publishTurn(m_slideJsApi->toNextPage()))
        return false;
    if (isPdfOrWord())
        updateCurrentIndex();
    return true;
}

bool CefWebPPTAdapterAsync::toLastPage()
{
    return m_slideJsApi && publishTurn(m_slideJsApi->toLastPage());
}

void CefWebPPTAdapterAsync::publishWaitEvalJs(const QString &script)
{
    m_waitEvalJs.push_back(script);
    QTimer::singleShot(kWaitEvalJsMs, this, &CefWebPPTAdapterAsync::consumeWaitEvalJs);
    qCInfo(lcWebCoursewareAsync) << "publishWaitEvalJs" << m_waitEvalJs.size();
}

bool CefWebPPTAdapterAsync::consumeWaitEvalJs()
{
    if (m_waitEvalJs.empty())
        return false;
    const QString script = m_waitEvalJs.front();
    m_waitEvalJs.pop_front();
    // Once the page is gone its turns are dropped.
    if (m_bridge && !script.isEmpty()) {
        qCInfo(lcWebCoursewareAsync).noquote() << "consumeWaitEvalJs" << script;
        m_bridge->eval(script);
    }
    return true;
}
// ---- End of turning ----

// ---- Where the page stands ----
void CefWebPPTAdapterAsync::onPageChanged()
{
    if (!internalVersion().isEmpty())
        return;
    qCInfo(lcWebCoursewareAsync) << "CefWebPPTAdapterAsync::onPageChanged doc type:"
                                 << getDocType();
    updateCurrentIndex();
}

void CefWebPPTAdapterAsync::slot_updateCurrentIndex()
{
    qCInfo(lcWebCoursewareAsync) << "CefWebPPTAdapterAsync::slot_updateCurrentIndex";
    updateCurrentIndex();
}

void CefWebPPTAdapterAsync::updateCurrentIndex()
{
    qCInfo(lcWebCoursewareAsync)
            << "DocPT:ppt-change-page:pdf-change-page:AdapterAsync:updateCurrentIndex";
    if (!m_slideJsApi || !m_bridge) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:updateCurrentIndex:slideJsApi is null or web_adapter expired";
        return;
    }
    const QString script = m_slideJsApi->getCurrentIndexData();
    if (script.isEmpty())
        return;
    m_bridge->evalAsync(
            script, [self = QPointer<CefWebPPTAdapterAsync>(this)](const QVariant &answer) {
                if (!self)
                    return;
                const QStringList parts = isText(answer) ? answer.toString().split(QLatin1Char('_'))
                                                         : QStringList();
                if (parts.size() == 3) {
                    self->m_currentSlideIndex = decimalOrZero(parts.at(0));
                    self->m_stepCount = decimalOrZero(parts.at(1));
                    self->m_currentStepIndex = decimalOrZero(parts.at(2));
                }
                self->notifyPageChanged();
                self->recoverScribbleDataForPdfs();
            });
}

void CefWebPPTAdapterAsync::slot_pageChanged(int page, int stepCount)
{
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:CefWebPPTAdapterAsync::slot_pageChanged for ppt,1 based pageindex:" << page
            << stepCount;
    if (!m_loadCompleted)
        return;
    m_currentSlideIndex = page - 1;
    m_stepCount = stepCount;
    m_currentStepIndex = 0;
    notifyPageChanged();
    if (currentUserIsTeacher())
        recoverScribbleDataForPPT();
}

void CefWebPPTAdapterAsync::slot_stepChanged(int page, int step)
{
    if (!m_loadCompleted)
        return;
    qCInfo(lcWebCoursewareAsync) << "CefWebPPTAdapterAsync::slot_stepChanged" << page << step;
    m_currentSlideIndex = page - 1;
    m_currentStepIndex = step;
    notifyPageChanged();
}

void CefWebPPTAdapterAsync::notifyPageChanged()
{
    const int page = m_currentSlideIndex + 1;
    Q_EMIT signal_updateCurrentPage(page, m_currentStepIndex);
    if (currentUserIsTeacher() && m_firstJumpDone)
        getSerializationCenter()->setDocPageId(getOriginalDocUrl(), QString::number(page));
}

void CefWebPPTAdapterAsync::notifysaveSerializedScribbleData()
{
    if (!currentUserIsTeacher() || !m_firstJumpDone)
        return;
    Q_EMIT NotificationCenter::instance()->signal_saveSerializedScribbleData(
            getDocID(), getOriginalDocUrl(), QString::number(m_currentSlideIndex + 1));
}

void CefWebPPTAdapterAsync::recoverScribbleDataForPPT()
{
    if (!isPdfOrWord())
        delayRecoverScribbleData(m_currentSlideIndex + 1);
}

void CefWebPPTAdapterAsync::recoverScribbleDataForPdfs()
{
    if (currentUserIsTeacher())
        delayRecoverScribbleData(m_currentSlideIndex + 1);
}

bool CefWebPPTAdapterAsync::isPdfOrWord() const
{
    const int type = getDocType();
    return type == DocType::PDF || type == DocType::Word;
}
// ---- End of where the page stands ----

// ---- Blackboard support ----
void CefWebPPTAdapterAsync::saveCoursewarePic(QPointer<QObject> receiver,
                                              SaveCoursewarePicCallback callback)
{
    auto *view = qobject_cast<CefWebView *>(getView());
    if (!view) {
        qCWarning(lcWebCoursewareAsync)
                << "CefWebPPTAdapterAsync::saveCoursewarePic render_view_ is null";
        return;
    }
    QString folder;
    StandardPath::getAppDataDir(folder);
    folder += QStringLiteral("/savecoursewarecache");
    CheckAndMakeDir(folder);
    const QString path = folder + QStringLiteral("/page_%1.pdf").arg(m_currentSlideIndex);
    view->printToPDF(path, view->width(), getContentHeight(), std::move(callback), receiver);
}

QString CefWebPPTAdapterAsync::getCachedPagePath(int page) const
{
    const QString folder = WebPPTCacheWrapper::getLocalCacheDirPath(getOriginalDocUrl());
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/png/%1.png").arg(page);
}

bool CefWebPPTAdapterAsync::isCachedPage(int page) const
{
    if (!WebPPTCacheWrapper::isCached(getOriginalDocUrl()))
        return false;
    const QString path = getCachedPagePath(page);
    return !path.isEmpty() && QFileInfo::exists(path);
}
// ---- End of blackboard support ----
