#pragma once

#include <QProcess>
#include <QString>

/*
 * The sqlite3 command line, for seeding and checking store files from outside
 * the store, as another program would.
 */
namespace SqliteShell {

// Runs the statements on the file and returns the output, trimmed; rows one a
// line, columns joined by "|". Fails the test process on a command error.
QString run(const QString &dbPath, const QString &statements);

// Leaves the file with a hot journal: a sqlite3 process is killed in the
// middle of a transaction that rewrites every row of the table.
void leaveHotJournal(const QString &dbPath, const QString &table, const QString &blobColumn);

} // namespace SqliteShell

/*
 * Holds an exclusive lock on a database file from a separate sqlite3 process,
 * so that the store's statements on that file wait (SQLite's busy time-out).
 */
class SqliteLockHolder
{
public:
    explicit SqliteLockHolder(const QString &dbPath);
    ~SqliteLockHolder();
    SqliteLockHolder(const SqliteLockHolder &) = delete;
    SqliteLockHolder &operator=(const SqliteLockHolder &) = delete;

    bool isLocked() const { return m_locked; }
    void release();

private:
    QProcess m_process;
    bool m_locked = false;
};
