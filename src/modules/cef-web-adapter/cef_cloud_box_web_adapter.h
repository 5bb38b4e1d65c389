#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The page object ("webAdapter") of the cloud box, the page in which the
 * teacher browses and uploads documents. It tells its frame when the page
 * wants the box hidden and when the page is about to open the file chooser,
 * and keeps whether the box is expanded.
 *
 * Opening the page's documents in the class and reporting its uploads are
 * not built yet. GUI thread.
 */
class CefCloudboxWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit CefCloudboxWebAdapter(CefWebView *view);

    bool cloudboxExpanded() const { return m_expanded; }

public Q_SLOTS:
    JS_API void beforeUploadFileSelecting();
    JS_API void showCloudbox() {}
    JS_API void hideCloudbox();
    JS_API void expandCloudbox(bool expanded) { m_expanded = expanded; }

Q_SIGNALS:
    void signal_cloudboxShouldHide();
    void signal_beforeUploadFileSelecting();

private:
    bool m_expanded = false;
};
