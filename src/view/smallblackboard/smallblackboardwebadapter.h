#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The page object ("webAdapter") of an offline courseware window: the page
 * reads back which courseware to open, and asks to minimise the window (or,
 * through the base bridge, to close it). GUI thread.
 */
class smallblackBoardWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit smallblackBoardWebAdapter(CefWebView *view);

    // Set by the window, not by the page.
    void setCoursewareUrl(QString url);

public Q_SLOTS:
    JS_API_SYNC QString getCourseware();
    JS_API void minWindow();

Q_SIGNALS:
    void signal_minWindow();

private:
    QString m_coursewareUrl;
};
