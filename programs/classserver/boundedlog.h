#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

/*
 * A log line about something a peer can repeat at will: counted, and
 * written at most once per kEveryMs with the count since the last one, so
 * that a peer cannot grow the server's log as fast as it sends. One thread.
 */
class BoundedLog
{
public:
    static constexpr int kEveryMs = 5000;

    BoundedLog(const QLoggingCategory &category, const char *what);

    void note(const QString &detail);

private:
    const QLoggingCategory &m_category;
    const char *m_what;
    int m_count = 0;
    QElapsedTimer m_clock;
};
