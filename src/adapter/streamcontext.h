#pragma once

#include <QObject>
#include <QString>

/*
 * The engine-neutral signal object: engines publish through it, views and
 * reporters listen. Delivered on the GUI thread.
 */
class StreamContextSignal : public QObject
{
    Q_OBJECT

signals:
    // A quality record of a stream as compact JSON ("upFps", "upLostRate" ...).
    void signal_streamQosUpdated(const QString &streamId, const QString &qosJson);
};

// The engine-neutral media interface. No engine stands behind it yet.
class StreamContext
{
public:
    // Created by its first user when null; never owned by a parent.
    static inline StreamContextSignal *streamContextSignal = nullptr;

    // The configured up-stream frame rate of the stream; 0 while no engine runs.
    static int getStreamRefUpFps(const QString &) { return 0; }
};
