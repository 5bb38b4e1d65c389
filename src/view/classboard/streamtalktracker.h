#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

/*
 * The one pending co-host request of the board: the user asked and a
 * single-shot timer that tells when the wait is over.
 */
class StreamTalkTracker : public QObject
{
    Q_OBJECT

public:
    StreamTalkTracker(const QString &userId, int ms, QObject *parent = nullptr)
        : QObject(parent)
        , m_userId(userId)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT signal_timeout(m_userId); });
        m_timer.start(ms);
    }

    QString userId() const { return m_userId; }
    int intervalMs() const { return m_timer.interval(); }

Q_SIGNALS:
    void signal_timeout(QString userId);

private:
    QString m_userId;
    QTimer m_timer;
};
