#pragma once

#include "utils/safesingleton.h"

#include <QObject>
#include <QString>

// The analytics reporter; events sent before init() are dropped.
class MetricpostManager : public QObject, public ns_utils::SafeSingleton<MetricpostManager>
{
public:
    MetricpostManager()
        : SafeSingleton(true)
    {}

    void init() {}
    void metricpost(const QString &) {}
};
