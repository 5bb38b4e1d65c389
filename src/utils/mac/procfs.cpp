#include "procfs.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace ns_procfs {

namespace {

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // procfs files report a size of 0: read up to the end instead.
    return file.readAll();
}

// The text after "key:" on the first line that starts with the key.
QByteArray valueOfKey(const QByteArray &content, const QByteArray &key)
{
    for (const QByteArray &line : content.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed() == key)
            return line.mid(colon + 1).trimmed();
    }
    return QByteArray();
}

// "8000000 kB" → 8000000; -1 when the figure is missing or malformed.
qint64 kibValue(const QByteArray &content, const QByteArray &key)
{
    const QByteArray value = valueOfKey(content, key);
    bool ok = false;
    const qint64 kib = value.split(' ').value(0).toLongLong(&ok);
    return ok ? kib : -1;
}

QString procPath(const QString &root, const QString &pid, const char *file)
{
    return root + QLatin1String("/proc/") + pid + QLatin1Char('/') + QLatin1String(file);
}

} // namespace

QString readCpuModelName(const QString &root)
{
    return QString::fromLatin1(
            valueOfKey(readWhole(root + QLatin1String("/proc/cpuinfo")), "model name"));
}

MemoryInfo readMemoryInfo(const QString &root)
{
    const QByteArray content = readWhole(root + QLatin1String("/proc/meminfo"));
    MemoryInfo info;
    info.totalKiB = kibValue(content, "MemTotal");
    info.availableKiB = kibValue(content, "MemAvailable");
    return info;
}

int MemoryInfo::totalMiB() const
{
    return totalKiB < 0 ? 0 : int(totalKiB >> 10);
}

int MemoryInfo::freeMiB() const
{
    if (totalKiB < 0 || availableKiB < 0)
        return -1;
    const qint64 usedKiB = totalKiB - availableKiB;
    return int((totalKiB >> 10) - (usedKiB >> 10));
}

int readResidentMiB(const QString &root, const QString &pid)
{
    const qint64 residentKiB = kibValue(readWhole(procPath(root, pid, "status")), "VmRSS");
    return residentKiB < 0 ? -1 : int(residentKiB >> 10);
}

bool readProcessUid(const QString &root, int pid, uint &uid)
{
    // "Uid:\treal\teffective\tsaved\tfilesystem"
    const QByteArray value
            = valueOfKey(readWhole(procPath(root, QString::number(pid), "status")), "Uid");
    bool ok = false;
    uid = value.simplified().split(' ').value(0).toUInt(&ok);
    return ok;
}

QVector<int> processIdsByName(const QString &root, const QString &name, uint uid)
{
    if (name.isEmpty())
        return {};
    QVector<int> pids;
    const QStringList entries
            = QDir(root + QLatin1String("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end(), std::greater<int>());

    QVector<int> matches;
    for (const int pid : pids) {
        QByteArray comm = readWhole(procPath(root, QString::number(pid), "comm"));
        if (comm.endsWith('\n'))
            comm.chop(1);
        uint owner = 0;
        if (QString::fromUtf8(comm) == name && readProcessUid(root, pid, owner) && owner == uid)
            matches.append(pid);
    }
    return matches;
}

} // namespace ns_procfs
