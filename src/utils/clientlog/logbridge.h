#pragma once

#include "utils/clientlog/linequeues.h"
#include "utils/safesingleton.h"

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

class LogRecorder;
class QDateTime;
class QEvent;
class QLocale;
class QThread;

/*
 * The client log's entry. The message handler hands every Qt message to
 * dealLogMessage on whichever thread logged; the bridge forms the whole line
 * as UTF-8 there (and encrypts it, for an encrypted file) and queues it to its
 * own thread, which writes the run's "ovc_" file. The thread that logs never
 * waits on the disk, nor on a lock, nor on another logging thread: each
 * thread queues its lines in a queue of its own (LineQueues), and only a line
 * that finds no wake-up pending wakes the log thread, which then writes every
 * line queued by then as one batch, in the order the lines were queued. Any
 * event the bridge receives on its thread first writes the lines queued
 * before it: whatever is posted to the bridge after a line runs after the
 * line is written. Lines logged on the log thread itself are written at once.
 *
 * Critical messages, and messages the log writer's own files try to log while
 * the detail log is on, raise an error report at the next turn of the log
 * thread's event loop, outside the handler and the lock.
 *
 * An encrypted file buffers its records; so that a crash or a kill loses
 * little, the log thread flushes the file whenever it has no more lines
 * queued, at most once a second while lines keep coming.
 *
 * One run per instance: init() starts it, uninit() stops it for good. init()
 * and uninit() belong to the thread that created the bridge.
 */
class LogBridge : public ns_utils::SafeSingletonEx<LogBridge>
{
    Q_OBJECT

public:
    using ErrorReporter = void (*)(const QString &module,
                                   const QString &code,
                                   const QString &message,
                                   const QString &extra);

    LogBridge();
    // Stops a bridge still running, and waits for handler calls still inside.
    ~LogBridge() override;

    void init();
    void uninit();

    // Any thread. True when the line was queued for the file.
    bool dealLogMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);
    bool isExclude(const QString &file);
    void reportErrorNextEvent(const QString &text);

    // For the message handler: passes the message on while an instance exists.
    // Deleting the instance waits for calls that are still inside. True when a
    // running log took the line.
    static bool deliver(QtMsgType type, const QMessageLogContext &context, const QString &message);

    // For the crash handler, on a thread of its own: lets the log thread write
    // what is queued for it and flushes the file. Waits a few seconds at most,
    // and never on a lock that a crashed thread may hold.
    static void flushForCrash();

    // "ovc_" + start time + ".txt": a readable time in English and Chinese,
    // else milliseconds since the epoch.
    static QString logFileName(const QLocale &locale, const QDateTime &startTime);
    // "[file line][thread id]" for the calling thread; the file name only.
    static QString makePrefix(const QString &file, int line);

    // Where error reports go; the default reporter unless replaced. Set it
    // before init().
    void setErrorReporter(ErrorReporter reporter);
    // The reporter of every bridge made from now on; the common error report
    // registers itself here when the program loads (the reports sit above
    // the log). None, and the critical lines are only logged, until then.
    static void setDefaultErrorReporter(ErrorReporter reporter);

protected:
    bool event(QEvent *event) override;

private:
    struct QueuedLine;
    struct QueuedLineDeleter
    {
        void operator()(QueuedLine *line) const;
    };
    using QueuedLinePtr = std::unique_ptr<QueuedLine, QueuedLineDeleter>;

    // The whole line in UTF-8, formed on the thread that logs; sealed as an
    // encrypted record when seal is set.
    static QueuedLinePtr
    formLine(QtMsgType type, const QMessageLogContext &context, const QString &message, bool seal);
    // What makePrefix() returns, in UTF-8, written at out; file may be null.
    // Returns the end.
    static char *writePrefix(char *out, const char *file, int line);
    void queueLine(QueuedLinePtr line);
    void wakeLogThread();
    static void releaseLines(LineQueues::Line *const *lines, std::size_t count);
    void writeQueuedBatch();
    void reportError(const QString &text);
    void writeQueuedLines();
    void writeLine(QueuedLine &line);
    void flushWhenQueueEmpty();
    void flushNow();

    std::atomic<bool> m_initialised{false};
    // Set before the run starts: lines are encrypted by the threads that log.
    bool m_sealLines = false;
    std::unique_ptr<QThread> m_logThread;
    std::unique_ptr<LogRecorder> m_recorder;
    // Guards the recorder and the initialised flag between the log thread and uninit().
    // A standard mutex rather than Qt's: thread sanitizer builds see it.
    std::recursive_timed_mutex m_lock;
    ErrorReporter m_reportError;
    // Log thread only: a report in progress, whose own critical lines are
    // written but not reported again.
    bool m_reporting = false;

    // Whether the log thread has a wake-up coming. On a cache line of its
    // own: every logging thread reads it for every line, and it changes only
    // once a batch.
    alignas(64) std::atomic<bool> m_wakePending{false};
    char m_wakePadding[64 - sizeof(std::atomic<bool>)];
    // Under the lock: reads the threads' queues.
    LineQueues::Reader m_reader;
    // Log thread only, under the lock: when the file was last flushed, whether
    // lines were written since, and whether a later flush is already due.
    QElapsedTimer m_sinceFlush;
    bool m_unflushed = false;
    bool m_flushPending = false;
};
