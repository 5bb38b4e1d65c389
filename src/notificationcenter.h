#pragma once

#include <QObject>
#include <QString>

class QWidget;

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
    // A pop-up window or dialog was shown (true) or hidden (false).
    void signal_showPopWindow(QWidget *window, bool shown);
    // A window the class recording is to capture came (true) or went (false).
    void signal_updateRecordSubWindow(qulonglong windowId, bool added);

private:
    NotificationCenter() = default;
};
