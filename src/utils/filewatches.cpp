#include "filewatches.h"

#include <QDir>
#include <QFile>
#include <QVector>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

bool isInotifyInstance(const QByteArray &descriptorPath)
{
    char target[64] = {};
    const ssize_t length = ::readlink(descriptorPath.constData(), target, sizeof target - 1);
    return length > 0 && qstrcmp(target, "anon_inode:inotify") == 0;
}

// The watch numbers /proc/self/fdinfo lists for the instance: "inotify wd:N ...".
QVector<int> watchesOf(const QString &descriptor)
{
    QFile info(QStringLiteral("/proc/self/fdinfo/") + descriptor);
    QVector<int> watches;
    if (!info.open(QIODevice::ReadOnly))
        return watches;
    const QByteArray prefix("inotify wd:");
    for (const QByteArray &line : info.readAll().split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        const int end = line.indexOf(' ', prefix.size());
        watches.append(line.mid(prefix.size(), end - prefix.size()).toInt());
    }
    return watches;
}

} // namespace

namespace FileWatches {

void removeAll()
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &descriptor : descriptors.entryList(QDir::System)) {
        if (!isInotifyInstance(QFile::encodeName(descriptors.filePath(descriptor))))
            continue;
        for (const int watch : watchesOf(descriptor))
            ::inotify_rm_watch(descriptor.toInt(), watch);
    }
}

} // namespace FileWatches
