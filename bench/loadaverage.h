#pragma once

#include <QFile>
#include <QString>

// The machine's load over the last 1, 5 and 15 minutes: figures taken on a
// shared machine are read beside it.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
