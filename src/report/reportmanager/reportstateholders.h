#pragma once

#include "report/utils/frequencyfileter/filterclock.h"
#include "report/utils/frequencyfileter/loopperiodfilter.h"

#include <QDateTime>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>

class FrozenFilter;

/*
 * The play state of one remote stream under one engine: turns the engines'
 * raw play events into report events, each transition once, and keeps a
 * looping play status or error from flooding the report server.
 *
 * Made and kept by ReportStateManager; every operation runs under the
 * registry's holder lock, so engine threads and the GUI thread may call in.
 */
class PlayStateHolder
{
public:
    PlayStateHolder(QSharedPointer<QRecursiveMutex> lock, FilterClock clock);
    ~PlayStateHolder();

    void startPlay();
    // The first frame of the current pull.
    void onPlayStart();
    void onPlayStatus(int status);
    // 0 is no error.
    void onPlayError(int code);
    void stopPlay();
    // url is the stream id, or the URL of engines that play from one.
    void startBuffering(const QString &url);
    void stopBuffering(const QString &url);
    void reset();

    QString engineType;
    QString streamId;

private:
    QSharedPointer<QRecursiveMutex> m_lock;
    FilterClock m_clock;
    QSharedPointer<FrozenFilter> m_frequencyGuard;
    qint64 m_bufferingStartMs = -1; // -1: no buffering open
    bool m_started = false;
    bool m_firstFrameReported = false;
    int m_lastPlayStatus = -1;
};

/*
 * The publish state of one local stream under one engine. Same locking as
 * PlayStateHolder.
 */
class PublishStateHolder
{
public:
    PublishStateHolder(QSharedPointer<QRecursiveMutex> lock, FilterClock clock);

    void startPublish();
    void stopPublish();
    // The engine confirmed the publish.
    void onStartPublish();
    void onPublishError(int code);
    void reset();

    QString engineType;
    QString streamId;

private:
    QSharedPointer<QRecursiveMutex> m_lock;
    bool m_publishing = false;
    LoopPeriodWrapper m_filter;
};

// Drives the play holder of (engineType, streamId) by a state word: "start",
// "stop", "update", "error", "started", "buffering", "buffered"; any other
// word does nothing. code is the status or error code where the word has one.
void reportPlayState(const QString &state,
                     const QString &engineType,
                     const QString &streamId,
                     int code);

// Tells the publish holder of (engineType, streamId) of a publish's start or
// stop.
void reportPublishState(bool started, const QString &engineType, const QString &streamId);
