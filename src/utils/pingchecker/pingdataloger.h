#pragma once

#include "utils/clientlog/FileWriter.h"

#include <QObject>
#include <QPointer>

class PingChecker;
class QThread;

// Writes ping results to a file in the logs folder. Lives on the logger's
// worker thread once started: its file is opened before the move and
// touched only there afterwards, closed there by its destructor.
class PingLogerThreadTask : public QObject
{
    Q_OBJECT

public:
    explicit PingLogerThreadTask(QObject *parent = nullptr);
    ~PingLogerThreadTask() override;

    // Opens "<application data folder>/logs/<fileName>", emptied.
    bool initFile(const QString &fileName);
    void uninit();
    // The first output whole; later ones as "[<local ISO time>]" and their
    // last four non-empty "\r\n" lines, last first.
    QString formatPingData(const QString &pingData);
    static bool CheckAndCreateLogDir(const QString &path);

public Q_SLOTS:
    void slot_onRecordPingData(const QString &pingData);

private:
    FileWriter m_writer;
    bool m_initialized = false;
    bool m_firstOutput = true;
};

/*
 * Pings a host in a loop (PingChecker) and logs every cycle's output to a
 * file in the logs folder, written on a worker thread of its own.
 */
class PingDataLoger : public QObject
{
    Q_OBJECT

public:
    explicit PingDataLoger(QObject *parent = nullptr);
    ~PingDataLoger() override;

    void init(const QString &fileName, const QString &hostName);
    void uninit();

private:
    QPointer<QThread> m_thread;           // deletes itself once finished
    QPointer<PingLogerThreadTask> m_task; // on m_thread, deleted there
    QPointer<PingChecker> m_checker;      // a child
    bool m_initialized = false;
};

// Self-test: logs pings of a public host to "pinglog.txt" until the
// application ends.
void testSavePingLog();
