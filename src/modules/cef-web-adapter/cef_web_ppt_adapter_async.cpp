#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "docmanager/pptcachemanager/webpptcachemanager.h"
#include "modules/cef-web-adapter/cef_webInteractivedoc.h"
#include "notificationcenter.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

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
constexpr int kSlideTypeRetries = 4;
constexpr int kSlideTypeRetryMs = 1000;
// A shorter answer is no interaction state worth passing on.
constexpr int kMinJsStatusLength = 3;
} // namespace

CefWebPPTAdapterAsync::CefWebPPTAdapterAsync(const QString &docId,
                                             QWidget *host,
                                             DocType::Type type)
    : CefWebPPTAdapter(docId, host, type)
{}

// ---- Loading: the page's script object and page count ----
void CefWebPPTAdapterAsync::onloadFinished()
{
    qCInfo(lcWebCoursewareAsync).noquote() << "CefWebPPTAdapterAsync::onloadFinished" << getDocID();
    // A later load of the same player (a navigation inside the page) starts
    // nothing new.
    if (m_probeStarted)
        return;
    m_probeStarted = true;
    probeSlideType();
}

void CefWebPPTAdapterAsync::probeSlideType()
{
    if (!m_bridge)
        return;
    m_bridge->evalAsync(QLatin1String(kSlideTypeProbe),
                        [self = QPointer<CefWebPPTAdapterAsync>(this)](const QVariant &answer) {
                            if (self)
                                self->slot_updateSlideType(answer.toString());
                        });
}

void CefWebPPTAdapterAsync::slot_updateSlideType(const QString &answer)
{
    const QStringList parts = answer.split(QLatin1Char('|'));
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:CefWebPPTAdapterAsync::getSlideType()slideType:" << parts;
    if (parts.size() != 3 || !getView())
        return;
    const QString objectName = parts.at(0);
    if (objectName.isEmpty() && m_slideTypeRetries < kSlideTypeRetries) {
        ++m_slideTypeRetries;
        QTimer::singleShot(kSlideTypeRetryMs, this, &CefWebPPTAdapterAsync::probeSlideType);
        return;
    }
    m_slideType = parts.at(1).isEmpty() ? QStringLiteral("icourse") : parts.at(1);
    Q_EMIT signal_subTypeUpdate();
    m_slideJsApi.reset(WebSlideJsApi::create(objectName));
    if (objectName.isEmpty())
        loadFinishedDone();
    else
        askPageCount();
}

void CefWebPPTAdapterAsync::askPageCount()
{
    const QString script = m_slideJsApi->getPageCount();
    if (!m_bridge || script.isEmpty()) {
        loadFinishedDone();
        return;
    }
    m_bridge->evalAsync(script,
                        [self = QPointer<CefWebPPTAdapterAsync>(this)](const QVariant &answer) {
                            if (!self)
                                return;
                            bool isNumber = false;
                            const int count = answer.toInt(&isNumber);
                            if (isNumber && count > 0) {
                                self->m_pageCount = count;
                                Q_EMIT self->signal_updatePageCount(count);
                            }
                            self->loadFinishedDone();
                        });
}

void CefWebPPTAdapterAsync::loadFinishedDone()
{
    if (!getView() || m_loadCompleted)
        return;
    m_loadCompleted = true;
    qCInfo(lcWebCoursewareAsync).noquote()
            << "CefWebPPTAdapterAsync::loadFinishedDone" << getDocID() << m_slideType;
    if (m_pendingGotoPage != -1)
        toPage(m_pendingGotoPage, m_pendingGotoStep);
}
// ---- End of loading ----

// ---- Pages ----
bool CefWebPPTAdapterAsync::toPage(int page, int step)
{
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:ppt-change-page:pdf-change-page:AdapterAsync:toPage : pageIndex=" << page
            << step;
    const bool teacher = currentUserIsTeacher();
    if (page < (teacher ? 0 : 1) || step < 0) {
        qCInfo(lcWebCoursewareAsync).noquote()
                << "DocPT:ppt-change-page:pdf-change-page:toPage pageIndex or stepIndex not valid:"
                << page << step;
        return false;
    }
    SlideAdapter::toPage(page, step);
    if (page == m_reportedPage && step == m_reportedStep)
        return true;
    if (!teacher && !m_loadCompleted) {
        m_pendingGotoPage = page;
        m_pendingGotoStep = step;
        qCInfo(lcWebCoursewareAsync).noquote()
                << "DocPT:ppt-change-page:pdf-change-page:toPage not load "
                   "completed,pending_goto_slide_index"
                << page;
        return true;
    }
    m_pendingGotoPage = -1;
    m_pendingGotoStep = -1;
    const QString script = m_slideJsApi->toPage(page, step, teacher);
    if (!m_bridge || script.isEmpty())
        return true;
    if (teacher)
        Q_EMIT NotificationCenter::instance()->signal_beforeChangeDocPage();
    m_bridge->eval(script);
    return true;
}

bool CefWebPPTAdapterAsync::toFirstPage()
{
    return toPage(1, 0);
}

bool CefWebPPTAdapterAsync::toPreviousPage()
{
    const int page = getCurrentPageIndex();
    if (page <= 1) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toPreviousPage error index wrong";
        return false;
    }
    return toPage(page - 1, 0);
}

bool CefWebPPTAdapterAsync::toNextPage()
{
    // Before the page said where it stands it stands on the first page.
    const int page = qMax(1, getCurrentPageIndex());
    if (m_pageCount > 0 && page >= m_pageCount) {
        qCInfo(lcWebCoursewareAsync)
                << "DocPT:ppt-change-page:pdf-change-page:toNextPage error index wrong";
        return false;
    }
    return toPage(page + 1, 0);
}

bool CefWebPPTAdapterAsync::toLastPage()
{
    return m_pageCount > 0 && toPage(m_pageCount, 0);
}

void CefWebPPTAdapterAsync::slot_pageChanged(int page, int stepCount)
{
    qCInfo(lcWebCoursewareAsync).noquote()
            << "DocPT:CefWebPPTAdapterAsync::slot_pageChanged for ppt,1 based pageindex:" << page
            << stepCount;
    if (m_loadCompleted)
        notifyPageChanged(page, 0);
}

void CefWebPPTAdapterAsync::slot_stepChanged(int page, int step)
{
    if (m_loadCompleted)
        notifyPageChanged(page, step);
}

void CefWebPPTAdapterAsync::notifyPageChanged(int page, int step)
{
    m_reportedPage = page;
    m_reportedStep = step;
    SlideAdapter::toPage(page, step);
    Q_EMIT signal_updateCurrentPage(page, step);
}

void CefWebPPTAdapterAsync::syncJsStatus(const QString &target)
{
    const QString script = m_slideJsApi->getJsPenetrateCmd();
    if (!m_bridge || script.isEmpty())
        return;
    qCInfo(lcWebCoursewareAsync).noquote() << "syncJsStatus" << target;
    m_bridge->evalAsync(
            script, [self = QPointer<CefWebPPTAdapterAsync>(this), target](const QVariant &answer) {
                const QString state = answer.toString();
                if (self && answer.type() == QVariant::String && state.size() >= kMinJsStatusLength)
                    Q_EMIT self->signal_jsPenetrateCmd(self->getDocID(),
                                                       self->getCurrentPageIndex(),
                                                       self->getCurrentStepIndex(),
                                                       state,
                                                       target);
            });
}
// ---- End of pages ----

// ---- Blackboard support: the page's picture (saveCoursewarePic) ----
void CefWebPPTAdapterAsync::saveCoursewarePic(QPointer<QObject> receiver,
                                              SaveCoursewarePicCallback callback)
{
    QWidget *view = getView();
    if (!view) {
        qCWarning(lcWebCoursewareAsync)
                << "CefWebPPTAdapterAsync::saveCoursewarePic render_view_ is null";
        return;
    }
    // The picture is taken now, as the page stands, and handed over later,
    // as the rendering of a page always is.
    const QImage image = view->grab().toImage();
    QTimer::singleShot(
            0, this, [image, receiver, callback] { callback(image, !image.isNull(), receiver); });
}
// ---- End of saveCoursewarePic ----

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
