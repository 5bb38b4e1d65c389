#include "showcefviewadapter.h"

#include "showcefviewmanager.h"

ShowCefViewAdapter::ShowCefViewAdapter(CefWebView *view)
    : CefWebAdapter(view, QStringLiteral("webAdapter"))
{
    connect(this,
            &CefWebAdapter::signal_loadSuccess,
            this,
            &ShowCefViewAdapter::slot_loadFinished,
            Qt::QueuedConnection);
}

ShowCefViewAdapter::~ShowCefViewAdapter() = default;

void ShowCefViewAdapter::open(QString info)
{
    ShowCefViewManager::instance()->openNewWindow(info);
}

void ShowCefViewAdapter::slot_loadFinished() {}
