#include "sqliteshell.h"

#include <QDeadlineTimer>
#include <QFile>

namespace {

const int kProcessWaitMs = 10000;

bool waitForOutput(QProcess &process, const QByteArray &marker)
{
    QByteArray output;
    QDeadlineTimer deadline(kProcessWaitMs);
    while (!output.contains(marker)) {
        if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        output += process.readAllStandardOutput();
    }
    return true;
}

} // namespace

namespace SqliteShell {

QString run(const QString &dbPath, const QString &statements)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), dbPath});
    process.write(statements.toUtf8() + "\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(kProcessWaitMs) || process.exitCode() != 0)
        qFatal("sqlite3 failed on %s: %s",
               qPrintable(dbPath),
               process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void leaveHotJournal(const QString &dbPath, const QString &table, const QString &blobColumn)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    // A tiny page cache makes SQLite write changed pages into the file before
    // the commit, which it only does once the journal holds the old ones.
    process.write(
            QStringLiteral("PRAGMA cache_size=1;\nBEGIN;\nUPDATE %1 SET %2=randomblob(300000);\n"
                           "SELECT 'in-transaction';\n")
                    .arg(table, blobColumn)
                    .toUtf8());
    if (!waitForOutput(process, "in-transaction"))
        qFatal("sqlite3 did not start the transaction on %s", qPrintable(dbPath));
    process.kill();
    process.waitForFinished(kProcessWaitMs);
    if (QFile(dbPath + QStringLiteral("-journal")).size() == 0)
        qFatal("no journal left beside %s", qPrintable(dbPath));
}

} // namespace SqliteShell

SqliteLockHolder::SqliteLockHolder(const QString &dbPath)
{
    m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), dbPath});
    m_process.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    m_locked = waitForOutput(m_process, "locked");
}

SqliteLockHolder::~SqliteLockHolder()
{
    release();
}

void SqliteLockHolder::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("COMMIT;\n.quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kProcessWaitMs))
        m_process.kill();
    m_locked = false;
}
