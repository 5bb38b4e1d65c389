#include "cefmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWebpane, "classdesk.webpane")

void RegisterBrowserApp()
{
    // Runs before the message handler is installed: nothing to log here.
}

CefManager *CefManager::instance()
{
    static CefManager manager;
    return &manager;
}

void CefManager::Initialize(int argc, char **argv)
{
    Q_UNUSED(argc)
    Q_UNUSED(argv)
    qCDebug(lcWebpane)
            << "CefManager::Initialize: no embedded browser in this build, nothing started";
}

void CefManager::Shutdown()
{
    qCDebug(lcWebpane)
            << "CefManager::Shutdown: no embedded browser in this build, nothing to stop";
}
