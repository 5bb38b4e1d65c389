#include "reportrecorder.h"

#include "report/reporttap.h"

#include <QMutexLocker>

ReportRecorder::ReportRecorder()
{
    ReportTap::setObserver([this](const QString &name, const QVariantList &arguments) {
        QMutexLocker locker(&m_mutex);
        m_calls.append({name, arguments});
    });
}

ReportRecorder::~ReportRecorder()
{
    ReportTap::setObserver({});
}

QList<ReportRecorder::Call> ReportRecorder::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

QList<QVariantList> ReportRecorder::arguments(const QString &name) const
{
    QList<QVariantList> matching;
    for (const Call &call : calls()) {
        if (call.name == name)
            matching.append(call.arguments);
    }
    return matching;
}

void ReportRecorder::clear()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}
