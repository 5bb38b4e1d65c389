#pragma once

#include "modules/cef-web-adapter/cefwebadapter.h"

// The workbench page's bridge, as "webAdapter": the common bridge's
// functions and nothing more. GUI thread.
class NimboWorkbenchWebAdapter : public CefWebAdapter
{
    Q_OBJECT

public:
    explicit NimboWorkbenchWebAdapter(CefWebView *view);
    ~NimboWorkbenchWebAdapter() override;
};
