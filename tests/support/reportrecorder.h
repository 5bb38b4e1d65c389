#pragma once

#include <QMutex>
#include <QString>
#include <QVariantList>

/*
 * Records every report the client hands to the reporting subsystem while it
 * lives (from any thread). One at a time.
 */
class ReportRecorder
{
public:
    struct Call
    {
        QString name;
        QVariantList arguments;
    };

    ReportRecorder();
    ~ReportRecorder();

    QList<Call> calls() const;
    // The arguments of every call of that name, in order.
    QList<QVariantList> arguments(const QString &name) const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// The interaction reports of one step ("open_page", "recv_start" ...), each
// as its argument list.
inline QList<QVariantList> interactionReports(const ReportRecorder &reports, const QString &step)
{
    QList<QVariantList> found;
    for (const QVariantList &report :
         reports.arguments(QStringLiteral("ReportInteractionInfo::reportInteractionInfo"))) {
        if (report.value(2).toString() == step)
            found << report;
    }
    return found;
}
