#include "nimboworkbenchmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWorkbench, "classdesk.view.workbench")

NimboWorkbenchManager::NimboWorkbenchManager()
    : SafeSingleton(true)
{}

void NimboWorkbenchManager::showView(const QString &)
{
    qCWarning(lcWorkbench) << "NimboWorkbenchManager::showView: the workbench window is not "
                              "available in this build";
}

bool NimboWorkbenchManager::IsOpen() const
{
    return false;
}

void NimboWorkbenchManager::close() {}

void NimboWorkbenchManager::uninit()
{
    qCDebug(lcWorkbench) << "NimboWorkbenchManager::uninit";
    close();
}
