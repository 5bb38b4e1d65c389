#include "nimboworkbenchwebadapter.h"

NimboWorkbenchWebAdapter::NimboWorkbenchWebAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{}

NimboWorkbenchWebAdapter::~NimboWorkbenchWebAdapter() = default;
