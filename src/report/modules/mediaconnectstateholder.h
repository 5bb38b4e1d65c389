#pragma once

#include "report/utils/frequencyfileter/filterclock.h"
#include "report/utils/frequencyfileter/loopperiodfilter.h"

#include <QMutex>
#include <QString>

/*
 * Reports the media engine's connection events (lost, joined again) and its
 * device errors, each kind through a loop-period filter of its own, so an
 * engine that flaps or a device that fails in a loop is reported a few times
 * and then kept quiet for a while. Owned by the engine context; its filter
 * state lasts as long as the context. Any thread.
 */
class MediaConnectStateHolder
{
public:
    explicit MediaConnectStateHolder(FilterClock clock = systemFilterClock);

    void onDisconnect();
    void onReconnect();
    // Each pair of code and message is filtered apart from the others.
    void onDeviceError(const QString &code, const QString &message);
    void reset();

private:
    bool passes(const QString &key);

    QMutex m_lock;
    LoopPeriodWrapper m_filter;
    // Never set: the key events fall back to the current engine type.
    QString m_engineType;
};
