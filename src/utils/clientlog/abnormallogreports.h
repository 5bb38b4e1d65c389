#pragma once

#include <QObject>
#include <QString>

/*
 * Announces the records the log writer had to refuse (too long, or too long
 * once encrypted), by a short fixed text. The writer sits below the signal
 * hub, which passes each one on as signal_abnormal_log_report. Emitted on the
 * writing thread.
 */
class AbnormalLogReports : public QObject
{
    Q_OBJECT

public:
    static AbnormalLogReports *instance();

signals:
    void reported(const QString &text);

private:
    AbnormalLogReports() = default;
};
