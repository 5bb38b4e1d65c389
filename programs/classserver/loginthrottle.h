#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

/*
 * Slows password guessing down: after a few failed log-ins of one name, or
 * from one address, each further try must wait out a pause that doubles
 * with every failure, up to a bound. A name's pause holds every try of that
 * name. An address is shared by every user of its machine (every local
 * client is 127.0.0.1), so its pause holds only wrong passwords: a right
 * one always gets in, and what one process fails at from there locks no
 * other user out. A success forgets the failures of its name; all failures
 * are forgotten a while after the last one. Tries made during a pause are
 * not counted toward it. Any thread.
 */
class LogInThrottle
{
public:
    // Milliseconds before a log-in of that name may be checked; 0: at once.
    qint64 nameWaitMs(const QString &login) const;
    // Milliseconds a wrong password from that address is refused for.
    qint64 addressWaitMs(const QString &address) const;
    // A wrong password; `refused`: the try started within the address's
    // pause and is answered as refused, so it does not count toward the
    // address, even when its check outlasted the pause.
    void failed(const QString &login, const QString &address, bool refused);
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
