/*
 * What the web courseware player does while a page is open: long pages
 * (PDF and Word pages are one tall page) scroll by offset or by a rate of
 * their height, and the whiteboard hears how tall the drawable area is; the
 * teacher's stored strokes of a page come back when the page is shown, and
 * after a load the teacher's page jumps to where it stood; the clicks of
 * other participants are replayed into the page, the page's report of each
 * replayed click is dropped so that it does not travel back, and replays
 * pause once 100 came within 10 seconds, until all of them are older.
 */

#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include "adapter/docadapter/webslidejsapi.h"
#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/serializationcenter.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter_p.h"
#include "report/modules/reportcommonlog.h"
#include "scribble/windows/scribblecontext.h"
#include "scribble/windows/scribbleroom.h"
#include "view/common/roomaccess.h"

#include <QDataStream>
#include <QTimer>

#include <scribbleengine.h>

#include <cefwebview.h>

#include <algorithm>

namespace {

constexpr int kStudentScrollDelayMs = 100;
constexpr int kScribbleRetryMs = 1000;
constexpr int kClickLifetimeMs = 10000;
constexpr int kMaxSimulatedClicks = 100;
// A click of the page this close to a replayed one is its echo.
constexpr int kEchoDistance = 3;
// Stored strokes of this size or less hold no stroke.
constexpr int kEmptyScribbleBytes = 4;

} // namespace

// ---- Scrolling and the drawable area ----
int CefWebPPTAdapter::getWebviewHeight() const
{
    const QWidget *view = getView();
    return view ? view->height() : 0;
}

int CefWebPPTAdapter::getContentHeight() const
{
    // The view's own height until the page says how tall its content is.
    if (!getView())
        return 0;
    return m_contentHeight > 0 ? m_contentHeight : getWebviewHeight();
}

int CefWebPPTAdapter::getContentScrollPosition() const
{
    return getView() ? m_contentScrollPosition : 0;
}

double CefWebPPTAdapter::getCurrentScrollRate() const
{
    const int height = getContentHeight();
    return height == 0 ? 0.0 : double(getContentScrollPosition()) / height;
}

bool CefWebPPTAdapter::scrollTo(int offset)
{
    if (!m_bridge)
        return false;
    Q_EMIT signal_updateScribbleCanvasArea();
    m_bridge->eval(m_slideJsApi->scrollTo(offset));
    return true;
}

bool CefWebPPTAdapter::scrollByRate(double rate, int pageIndex)
{
    if (!m_bridge || !getView()) {
        qCInfo(lcWebCourseware) << "webadaper or webview is NULL. skip scroll message.";
        return false;
    }
    const bool canScroll
            = m_canvasAreaKnown && getContentHeight() != getWebviewHeight() && m_loadCompleted;
    if (!canScroll) {
        m_pendingScrollRate = rate;
        m_pendingScrollPage = pageIndex;
        m_pendingScroll = true;
        qCInfo(lcWebCourseware) << "pending scroll message: rate " << rate;
        return true;
    }
    if (getCurrentPageIndex() != pageIndex) {
        qCInfo(lcWebCourseware) << "scroll message dismatch current page index.";
        return true;
    }
    m_pendingScrollRate = 0.0;
    m_pendingScrollPage = -1;
    m_pendingScroll = false;
    Q_EMIT signal_updateScribbleCanvasArea();
    const int height = getContentHeight();
    const int offset = int(height * rate);
    m_bridge->eval(m_slideJsApi->scrollTo(offset));
    qCInfo(lcWebCourseware).noquote() << "scroll by rate: " << rate << " offset: " << offset
                                      << QStringLiteral(" current Height： ") << height;
    return true;
}

void CefWebPPTAdapter::delayScroll()
{
    if (!getView())
        return;
    qCInfo(lcWebCourseware) << "DocPT:pdf-load-process:CefWebPPTAdapter:delayScroll:"
                            << m_pendingScrollRate;
    if (m_pendingScroll)
        scrollByRate(m_pendingScrollRate, m_pendingScrollPage);
}

void CefWebPPTAdapter::slot_updateScribbleCanvasArea(int height)
{
    qCInfo(lcWebCourseware) << "CefWebPPTAdapter::slot_updateScribbleCanvasArea" << height;
    m_contentHeight = height;
}

void CefWebPPTAdapter::slot_updateScrollOffset(int offset)
{
    qCInfo(lcWebCourseware) << "CefWebPPTAdapter::slot_updateScrollOffset" << offset;
    m_contentScrollPosition = offset;
}

void CefWebPPTAdapter::updateScribbleCanvasArea4Student(int height)
{
    if (height == -1)
        height = getContentHeight();
    // A page no taller than the view does not scroll.
    if (height <= getWebviewHeight())
        return;
    m_canvasAreaKnown = true;
    Q_EMIT signal_updateScribbleCanvasArea4Student(getDocID(), 0, height);
    if (m_pendingScroll)
        QTimer::singleShot(kStudentScrollDelayMs, this, &CefWebPPTAdapter::delayScroll);
}

void CefWebPPTAdapter::updateScrollOffset4Student(int offset)
{
    Q_EMIT signal_updateScribbleScrollOffset4Student(getDocID(), offset);
}
// ---- End of scrolling ----

// ---- Strokes and the first jump ----
void CefWebPPTAdapter::delayRecoverScribbleData(int page)
{
    qCInfo(lcWebCourseware) << "DocPT:delayRecoverScribbleData,page id:" << page;
    if (!getView()) {
        qCInfo(lcWebCourseware) << "DocPT:delayRecoverScribbleData render_view_ is null";
        return;
    }
    // A page no longer shown is never replayed; this also ends the retries.
    if (page != getCurrentPageIndex()) {
        qCInfo(lcWebCourseware).nospace()
                << "DocPT:delayRecoverScribbleData page_idx not match current_slide_index:" << page
                << "," << getCurrentPageIndex() - 1;
        return;
    }
    if (!currentUserIsTeacher())
        return;
    const QString pageId = QString::number(page);
    const QByteArray strokes = getSerializationCenter()->getSsvedScribbleData(pageId, url());
    if (strokes.size() <= kEmptyScribbleBytes)
        return;
    const ScribbleRoom *room = roomaccess::scribbleRoom();
    if (!room) {
        qCInfo(lcWebCourseware) << "DocPT:delayRecoverScribbleData:ScribbleRoom is null";
        return;
    }
    const ScribbleContext *context = room->getContextByDocId(getDocID());
    Scribble::IArea *area = context ? context->scribbleArea() : nullptr;
    if (!area) {
        qCInfo(lcWebCourseware) << "DocPT:delayRecoverScribbleData:scribble not ready:" << page;
        QTimer::singleShot(
                kScribbleRetryMs, this, [this, page] { delayRecoverScribbleData(page); });
        return;
    }
    const int status = appcontext::currentClassStatus();
    if (status != 1 && status != 2)
        return;
    qCInfo(lcWebCourseware) << "DocPT:delayRecoverScribbleData:finish recover scribble,page:"
                            << page;
    const bool share
            = status == 2 && ImSession::imSession && ImSession::imSession->isSessionStarted();
    QDataStream stream(strokes);
    area->unserializePage(stream, page, share);
    getSerializationCenter()->clearSavedScribbleData(pageId, url());
}

void CefWebPPTAdapter::delayJump()
{
    // Without a view the player keeps the pending-open turn.
    if (!getView())
        return;
    const int page = getSerializationCenter()->getDocLastPageId(url()).toInt();
    if (page < 2) {
        qCInfo(lcWebCourseware)
                << "DocPT:ppt-load-process:pdf-load-process:CefWebPPTAdapter:delayJump no need to "
                   "jump";
        getSerializationCenter()->setDocPageId(url(), QStringLiteral("1"));
        delayRecoverScribbleData(1);
    } else {
        qCInfo(lcWebCourseware)
                << "DocPT:ppt-load-process:pdf-load-process:CefWebPPTAdapter:delayJump to(1 base):"
                << page;
        toPage(page, 0);
    }
    m_firstJumpDone = true;
    endPending();
}
// ---- End of strokes ----

// ---- Clicks of other participants ----
bool CefWebPPTAdapter::enableSimulatedMouseEvent(bool enable)
{
    m_simulatedMouseEnabled = enable;
    return SlideAdapter::enableSimulatedMouseEvent(enable);
}

void CefWebPPTAdapter::dropExpiredClicks()
{
    m_simulatedClicks.erase(
            std::remove_if(m_simulatedClicks.begin(),
                           m_simulatedClicks.end(),
                           [](const SimulatedClick &click) { return click.expiry.hasExpired(); }),
            m_simulatedClicks.end());
}

bool CefWebPPTAdapter::simulatedMouseEvent(const QString &uid,
                                           const QString &name,
                                           int type,
                                           int x,
                                           int y,
                                           int width,
                                           int height,
                                           bool isSelf)
{
    Q_UNUSED(type)
    Q_UNUSED(isSelf)
    auto *view = qobject_cast<CefWebView *>(getView());
    if ((m_slideJsApi && !m_slideJsApi->useMouseSimulatedEvent()) || !m_simulatedMouseEnabled
        || !view)
        return false;
    // The sender's picture size comes from another participant.
    if (width <= 0 || height <= 0) {
        qCWarning(lcWebCourseware)
                << "simulatedMouseEvent with an empty picture size" << width << height;
        return false;
    }
    dropExpiredClicks();
    if (m_mouseSilent) {
        if (!m_simulatedClicks.isEmpty())
            return false;
        m_mouseSilent = false;
        qCInfo(lcWebCourseware) << "simulatedMouseEvent simulating mouse event silent end";
    }
    if (m_simulatedClicks.size() >= kMaxSimulatedClicks) {
        m_mouseSilent = true;
        qCInfo(lcWebCourseware) << "simulatedMouseEvent simulating mouse event silent begin";
        ReportClientLog(QStringLiteral("error"),
                        QStringLiteral("simulatedMouseEvent-simulating-mouse-event-silent-begin"));
        return false;
    }
    const int viewX = int(qint64(view->width()) * x / width);
    const int viewY = int(qint64(view->height()) * y / height);
    m_simulatedClicks.append({viewX, viewY, QDeadlineTimer(kClickLifetimeMs)});
    view->clickPos(viewX, viewY);
    keepRemotePointer(QPoint(viewX, viewY), uid, name);
    return true;
}

void CefWebPPTAdapter::slot_mouseclick(int x, int y)
{
    qCInfo(lcWebCourseware) << "fun="
                            << "slot_mouseclick"
                            << "  line=" << __LINE__ << x << y;
    const auto echo = std::find_if(m_simulatedClicks.begin(),
                                   m_simulatedClicks.end(),
                                   [x, y](const SimulatedClick &click) {
                                       return qAbs(x - click.x) < kEchoDistance
                                              && qAbs(y - click.y) < kEchoDistance;
                                   });
    if (echo != m_simulatedClicks.end()) {
        m_simulatedClicks.erase(echo);
        qCInfo(lcWebCourseware) << " drop msg " << x << y;
        return;
    }
    if (const QWidget *view = getView())
        Q_EMIT signal_mouseClickedEvent(1, QPoint(x, y), view->size());
}
// ---- End of clicks ----
