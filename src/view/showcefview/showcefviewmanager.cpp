#include "showcefviewmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShowCefView, "classdesk.view.showcefview")

ShowCefViewManager::ShowCefViewManager()
    : SafeSingleton(true)
{}

void ShowCefViewManager::showView(const QString &)
{
    qCWarning(lcShowCefView) << "ShowCefViewManager::showView: web view windows are not "
                                "available in this build";
}

void ShowCefViewManager::closeView() {}

void ShowCefViewManager::uninit()
{
    closeView();
}
