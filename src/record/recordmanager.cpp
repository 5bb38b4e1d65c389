#include "recordmanager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRecordManager, "classdesk.recordmanager")

RecordManager::RecordManager()
    : SafeSingleton(true)
{}

void RecordManager::initialize() {}

void RecordManager::updateRecord() {}

void RecordManager::destroy()
{
    qCDebug(lcRecordManager) << "RecordManager::destroy: no recorder to release";
}
