#include "nimboworkbenchmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWorkbench, "classdesk.view.nimboworkbench")

NimboWorkbenchManager::NimboWorkbenchManager()
    : SafeSingleton(true)
{}

void NimboWorkbenchManager::uninit()
{
    qCDebug(lcWorkbench) << "NimboWorkbenchManager::uninit: no workbench window is open";
}
