#include "macutility.h"

#include "utils/mac/procfs.h"

#include <QCoreApplication>

#include <unistd.h>

QVector<int> ns_winutility::GetProcessIdsByName(const QString &name)
{
    QVector<int> ids = ns_procfs::processIdsByName(QString(), name, getuid());
    ids.removeAll(getpid());
    return ids;
}

QVector<int> ns_winutility::GetMainProcessId()
{
    return GetProcessIdsByName(QCoreApplication::applicationName());
}
