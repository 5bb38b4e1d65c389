#pragma once

#include <QDateTime>
#include <QtGlobal>

// Milliseconds since the epoch as the rate filters read them; tests put a
// clock of their own in place of the system's.
using FilterClock = qint64 (*)();

inline qint64 systemFilterClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}
