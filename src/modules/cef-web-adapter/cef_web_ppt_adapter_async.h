#pragma once

#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"

#include <QPointer>

#include <functional>

class QImage;

/*
 * The web courseware player that the teacher's web courseware documents
 * use. Here only what the class boards need to keep a page as a picture:
 * the page's picture on request, and the page pictures of the courseware
 * cache. GUI thread.
 */
class CefWebPPTAdapterAsync : public CefWebPPTAdapter
{
    Q_OBJECT

public:
    // The page's picture, whether it could be made, and the receiver handed
    // to saveCoursewarePic (null once it is gone).
    using SaveCoursewarePicCallback
            = std::function<void(const QImage &image, bool ok, QPointer<QObject> receiver)>;

    CefWebPPTAdapterAsync(const QString &docId, QWidget *host, DocType::Type type);

    // The address the courseware was opened with.
    QString getOriginalDocUrl() const { return url(); }

    // Renders the current page and calls back later, on the GUI thread; never
    // calls back while the courseware has no view, nor once the player is
    // gone.
    void saveCoursewarePic(QPointer<QObject> receiver, SaveCoursewarePicCallback callback);
    // Whether the courseware cache holds the page's picture.
    bool isCachedPage(int page) const;
    // The cache's picture of the page: the courseware's cache folder +
    // "/png/<page>.png"; empty when the courseware is not cached.
    QString getCachedPagePath(int page) const;
};
