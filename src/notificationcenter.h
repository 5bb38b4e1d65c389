#pragma once

#include <QObject>
#include <QString>

/*
 * The application-wide signal hub: signals only. A signal emitted on another
 * thread reaches receivers on the GUI thread queued.
 */
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter *instance();

signals:
    // Emitted by the client log writer on the log thread.
    void signal_abnormal_log_report(const QString &text);
    // The system's online state changed.
    void signal_networkStateChanged(bool online);

private:
    NotificationCenter() = default;
};
