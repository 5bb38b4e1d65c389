#pragma once

#include "utils/safesingleton.h"

#include <QAtomicInt>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class ReportExcutor;
class ReportMsgBase;

// One beacon waiting for its result.
struct ReportReqPara
{
    int retryBudget = 1;
    QString url;
    bool keepOnFailure = false;
};

/*
 * Turns report messages into HTTP GET beacons to the report server and sends
 * them from a worker thread of its own, so reporting never waits on the
 * network in the caller's thread. A beacon is tried twice; when it fails for
 * good, the report server switches to its other line and the beacon is kept
 * in memory until the next resentFailedMsg().
 *
 * reportMessage and resentFailedMsg may be called on any thread; the slots
 * run on the worker thread. One recursive lock guards the pending beacons,
 * the failed list and the counter against destroy().
 */
class ReportManager : public QObject, public ns_utils::SafeSingleton<ReportManager>
{
    Q_OBJECT
    friend class ns_utils::SafeSingleton<ReportManager>;

public:
    // Receives the URL of each beacon instead of the network, on the caller's
    // thread; for tests that check their reports without a report server.
    using BeaconSink = std::function<void(const QString &url)>;

    ~ReportManager() override;

    // Takes ownership of msg and deletes it, whatever happens: stamps id and
    // time, renders the URL here and hands it to the worker.
    void reportMessage(ReportMsgBase *msg, bool keepOnFailure);
    bool generateReqUrl(ReportMsgBase *msg, QString &url);
    // Sends the kept beacons again; the main window asks every 30 s.
    void resentFailedMsg();
    // Stops the sender for good, on the GUI thread at application exit. Later
    // reports are accepted and dropped.
    void destroy();
    // The same, without waiting for the worker's thread to end: the exit's
    // other steps run meanwhile, and destroy() then waits for it.
    void stop();

    void setBeaconSink(BeaconSink sink);

signals:
    void signal_ReportMessage(const QString url, bool keepOnFailure);
    void signal_resendFailedMsg();

public slots:
    void slot_onReportMessage(const QString url, bool keepOnFailure);
    void slot_onReportResult(int key, bool success);
    void slot_resendFailedMsg();

private:
    ReportManager();

    // Stops the worker when the application object goes, before the
    // libraries it uses are torn down with the process.
    static void stopAtApplicationExit();

    // Worker thread, under the lock.
    void reportMessageInner(const QString &url, bool keepOnFailure);
    void switchLineForFailure(ReportReqPara &report);
    void changeUrlForFailedList(const QString &oldHost, const QString &newHost);

    QAtomicInt m_sendCounter;
    ReportExcutor *m_executor = nullptr;
    QMap<int, ReportReqPara> m_pending;
    QStringList m_failed;
    std::unique_ptr<QThread> m_thread;
    QSharedPointer<QRecursiveMutex> m_lock;
    // Apart from the worker's lock: callers never wait on the worker.
    QMutex m_sinkLock;
    BeaconSink m_sink;
    bool m_destroyed = false;
};
