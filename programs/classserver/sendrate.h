#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>

/*
 * How often one sender may send: at most `most` messages in the window that
 * begins with the sender's first message after the last window ended, as the
 * large class's chat box sends. A refused message does not count. Any thread.
 */
class SendRate
{
public:
    SendRate(int most, int windowMs);

    // Whether the sender may send now; counted when it may.
    bool take(const QString &sender);

private:
    struct Window
    {
        qint64 startedMs = 0;
        int sent = 0;
    };

    const int m_most;
    const int m_windowMs;
    QMutex m_lock;
    QElapsedTimer m_clock;
    QHash<QString, Window> m_windows;
};
