#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

/*
 * Slows password guessing down: after a few failed log-ins of one name, or
 * from one address, each further try must wait out a pause that doubles
 * with every failure, up to a bound. A success forgets the failures of its
 * name; all failures are forgotten a while after the last one. Tries made
 * during a pause are not counted. Any thread.
 */
class LogInThrottle
{
public:
    // Milliseconds before a log-in of that name from that address may be
    // checked; 0: at once.
    qint64 waitMs(const QString &login, const QString &address) const;
    void failed(const QString &login, const QString &address);
    void succeeded(const QString &login);

private:
    struct Failures
    {
        int count = 0;
        qint64 lastMs = 0;
        qint64 pausedUntilMs = 0;
    };
    struct Rule
    {
        int freeFailures;
        qint64 longestPauseMs;
    };

    static void count(QHash<QString, Failures> &failures, const QString &key, const Rule &rule);
    static qint64 pauseLeft(const QHash<QString, Failures> &failures, const QString &key);

    mutable QMutex m_mutex;
    QHash<QString, Failures> m_byName;
    QHash<QString, Failures> m_byAddress;
};
