#include "showcefviewmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShowCefView, "classdesk.view.showcefview")

ShowCefViewManager::ShowCefViewManager()
    : SafeSingleton(true)
{}

void ShowCefViewManager::uninit()
{
    qCDebug(lcShowCefView) << "ShowCefViewManager::uninit: no web view window is open";
}
