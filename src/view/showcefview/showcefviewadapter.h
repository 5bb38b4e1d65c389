#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

/*
 * The bridge of a web view window's page, as "webAdapter": every function
 * of the common bridge, and open(), by which the page opens a further web
 * view window. GUI thread.
 */
class ShowCefViewAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit ShowCefViewAdapter(CefWebView *view);
    ~ShowCefViewAdapter() override;

public Q_SLOTS:
    // info: an open request as ShowCefView::showView takes it.
    JS_API void open(QString info);
    void slot_loadFinished();
};
