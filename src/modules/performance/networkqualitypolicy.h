#pragma once

#include <QMetaType>
#include <QObject>

// The verdict on the network of one judging period.
enum NetworkQuality : int {
    NetworkQualityNormal = 0,
    NetworkQualityBad = 3,
};
Q_DECLARE_METATYPE(NetworkQuality)

/*
 * Judges the network during a class from samples of the message channel's
 * delays and the engine's upstream quality, once per period. GUI thread.
 */
class NetworkQualityPolicy : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void pushImDelay(int delayMs) = 0;
    virtual void initReferenceParams() = 0;

signals:
    void signal_qualityUpdated(NetworkQuality quality);
};
