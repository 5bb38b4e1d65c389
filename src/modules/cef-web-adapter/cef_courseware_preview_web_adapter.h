#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The page object ("webAdapter") of the slide sorter, the page of the
 * courseware's thumbnails: the page tells which page the teacher picked.
 * GUI thread.
 */
class CefCoursewarePreviewWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit CefCoursewarePreviewWebAdapter(CefWebView *view);

public Q_SLOTS:
    // currentPage counts from 1.
    JS_API void notifyPageChanged(int currentPage);

Q_SIGNALS:
    void signal_updatePageIndex(int currentPage);
};
