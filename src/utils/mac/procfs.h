#pragma once

#include <QString>
#include <QVector>

/*
 * Readers of the kernel's and the system's text files. Each takes the root the
 * absolute paths are read under: empty text for the running system, a fixture
 * folder in tests.
 */
namespace ns_procfs {

struct MemoryInfo
{
    qint64 totalKiB = -1;
    qint64 availableKiB = -1;

    // Physical memory in whole MiB; 0 when unknown.
    int totalMiB() const;
    // Physical memory less the memory in use, each in whole MiB; -1 when
    // unknown.
    int freeMiB() const;
};

// The first "model name" of proc/cpuinfo; empty when there is none.
QString readCpuModelName(const QString &root);
// MemTotal and MemAvailable of proc/meminfo; -1 where a figure is missing.
MemoryInfo readMemoryInfo(const QString &root);
// VmRSS of proc/<pid>/status ("self" for this process) in whole MiB; -1 when
// unreadable.
int readResidentMiB(const QString &root, const QString &pid);
// The real user id of proc/<pid>/status; false when it cannot be read.
bool readProcessUid(const QString &root, int pid, uint &uid);
// Ids of the processes of user uid whose short command name (the kernel's, at
// most 15 characters) is exactly name, newest id first. Processes that end
// while the table is read are left out.
QVector<int> processIdsByName(const QString &root, const QString &name, uint uid);

} // namespace ns_procfs
