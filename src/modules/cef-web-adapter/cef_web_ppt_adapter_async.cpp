#include "modules/cef-web-adapter/cef_web_ppt_adapter_async.h"

#include "docmanager/pptcachemanager/webpptcachemanager.h"

#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {
Q_LOGGING_CATEGORY(lcWebCoursewareAsync, "classdesk.docs.webcourseware")
}

CefWebPPTAdapterAsync::CefWebPPTAdapterAsync(const QString &docId,
                                             QWidget *host,
                                             DocType::Type type)
    : CefWebPPTAdapter(docId, host, type)
{}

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
