#pragma once

#include <QMap>
#include <QString>

#include <memory>

/*
 * The analytics library. Events are queued with the common properties set
 * last, and each flush posts the queued events as one JSON document to the
 * collector named at init:
 *
 *   {"distinct_id": "<id>", "events": [{"event": "<name>", "time": <ms since
 *    the epoch>, "properties": {<common properties, then the event's own>}}]}
 *
 * Posts go out one at a time, in flush order. Every call after construction
 * belongs to one thread with an event loop, the one that calls init; unInit
 * drops what was not posted and releases the network there.
 *
 * For tests of callers that must survive a library that hangs in its
 * shutdown, the environment variable METRICPOST_UNINIT_HANG_MS makes unInit
 * block that many milliseconds before returning.
 */
class Metricpost_report
{
public:
    Metricpost_report();
    ~Metricpost_report();
    Metricpost_report(const Metricpost_report &) = delete;
    Metricpost_report &operator=(const Metricpost_report &) = delete;

    void init(const QString &serverUrl, const QString &distinctId);
    void metricpostCommon(QMap<QString, QString> &properties);
    void metricpost(const QString &event);
    void metricpost(const QString &event, QMap<QString, QString> &properties);
    void metricpostFlush();
    void unInit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
