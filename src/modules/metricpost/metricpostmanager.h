#pragma once

#include "utils/safesingleton.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class Metricpost_report;
class QThread;

/*
 * The one way the program sends analytics events. Every call into the
 * analytics library runs on a worker thread of the manager's own, one at a
 * time; each event goes with the common properties of its moment and is
 * flushed at once. Events before init() or after unInit() are dropped.
 *
 * Callers on any thread: metricpost() returns at once. init() and unInit()
 * belong to the GUI thread. The user and class parts of the common properties
 * are taken on the GUI thread when an event is sent, so the worker never reads
 * the application context.
 *
 * The instance is never deleted: a library that hangs in its shutdown would
 * keep the worker inside the manager, and destroying a running thread aborts
 * the program. It lives until the process ends.
 */
class MetricpostManager : public QObject, public ns_utils::SafeSingleton<MetricpostManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<MetricpostManager>;

public:
    ~MetricpostManager() override;

    // Starts the reporter; only the first call has an effect, also after unInit.
    void init();
    // Stops the reporter: waits about two seconds at most for the library's
    // shutdown and 200 ms for the worker.
    void unInit();
    // Starts that stop without waiting: the library shuts down while the
    // caller goes on, and unInit() then waits for what is left of it. Events
    // are dropped from here on.
    void stop();
    void metricpost(const QString &event);
    void metricpost(const QString &event, QMap<QString, QString> &properties);

    // The collector used while the parameter "metricpostServerUrl" is empty.
    static QString defaultServerUrl();

signals:
    void signal_inner_init();
    void signal_inner_uninit();
    void signal_inner_metricpost(QString event);
    void signal_inner_metricpostWithMap(QString event, QMap<QString, QString> properties);

private slots:
    void slot_inner_init();
    void slot_inner_uninit();
    void slot_inner_metricpost(QString event);
    void slot_inner_metricpostWithMap(QString event, QMap<QString, QString> properties);

private:
    MetricpostManager();

    // A reporter still running when the application object goes is stopped
    // then, before the libraries it uses are torn down with the process.
    static void unInitAtApplicationExit();

    void connectRelays();
    // Logs an event sent while the reporter is not running.
    bool dropsEvent(const QString &event) const;
    // GUI thread: the user, class and version properties of this moment.
    void takeContextSnapshot();
    // Worker thread: the machine properties, the snapshot of the event and the time.
    QMap<QString, QString> commonData();

    std::unique_ptr<Metricpost_report> m_reporter;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_initialised{false};
    // Set by the worker once the library has shut down; unInit waits on it.
    QMutex m_shutDownLock;
    QWaitCondition m_shutDownDone;
    bool m_shutDown = false;
    // GUI thread: a stop asked and not yet waited for, and the end of its budget.
    bool m_stopAsked = false;
    qint64 m_shutDownEndMs = 0;

    // Taken on init's thread before the worker starts.
    QString m_serverUrl;
    QString m_distinctId;
    // One snapshot per relayed event, queued on the GUI thread with the event
    // and taken by the worker when it handles it.
    QMutex m_snapshotLock;
    QQueue<QMap<QString, QString>> m_contextSnapshots;
};
