#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>

// What the kernel tells of the processes a benchmark measures (/proc).

// A /proc stat line's fields after the command's name: the third field of
// the line (the state) first.
inline QList<QByteArray> statFields(const QString &statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = file.readAll();
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

// User and system clock ticks so far (the 14th and 15th fields) of a
// process's or a thread's stat file.
inline qint64 ticksOf(const QString &statPath)
{
    const QList<QByteArray> fields = statFields(statPath);
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}

// The process and every process under it, each once, whichever of their
// threads started them (a web engine starts its processes from a thread of
// its own).
inline QList<qint64> processTree(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const qint64 id = entry.toLongLong(&isNumber);
        const QList<QByteArray> fields
                = isNumber ? statFields("/proc/" + entry + "/stat") : QList<QByteArray>();
        if (fields.size() > 1)
            children[fields.at(1).toLongLong()].append(id);
    }
    QList<qint64> tree{pid};
    for (int at = 0; at < tree.size(); ++at)
        tree += children.value(tree.at(at));
    return tree;
}
