#include "reporttap.h"

#include <QMutex>
#include <QMutexLocker>

namespace ReportTap {
namespace {

QMutex &observerLock()
{
    static QMutex lock;
    return lock;
}

Observer &currentObserver()
{
    static Observer observer;
    return observer;
}

} // namespace

void setObserver(Observer observer)
{
    QMutexLocker locker(&observerLock());
    currentObserver() = std::move(observer);
}

void notify(const QString &call, const QVariantList &arguments)
{
    Observer observer;
    {
        QMutexLocker locker(&observerLock());
        observer = currentObserver();
    }
    if (observer)
        observer(call, arguments);
}

} // namespace ReportTap
