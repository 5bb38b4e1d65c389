#include "hosturlcenter.h"

#include "clientcontext.h"
#include "report/modules/reportcommonlog.h"

#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcHostUrl, "classdesk.hosturl")

namespace {

QString parameter(const QString &key)
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->getParameter(key) : QString();
}

} // namespace

HostUrlCenter::HostUrlCenter()
    : SafeSingleton(true)
    , m_lock(new QRecursiveMutex)
{}

HostUrlCenter::~HostUrlCenter() = default;

QString HostUrlCenter::getCurSelectHostUrl(const QString &key)
{
    QMutexLocker locker(m_lock.data());
    return getHostUrlInner(key, m_backupSelected.value(key, false));
}

QString HostUrlCenter::getOppositeHostUrl(const QString &key)
{
    if (key.isEmpty())
        return {};
    QMutexLocker locker(m_lock.data());
    return isSelectBackUpUrlInner(key) ? parameter(key) : getBackupHostUrl(key);
}

void HostUrlCenter::changeLine(const QString &key)
{
    if (key.isEmpty())
        return;
    {
        QMutexLocker locker(m_lock.data());
        m_backupSelected[key] = !m_backupSelected.value(key, false);
    }
    const QString host = getCurSelectHostUrl(key);
    qCDebug(lcHostUrl).noquote() << "HostUrlCenter::changeLine:" + key + ":change to:" + host;
    if (key != QLatin1String("reportServerUrl"))
        ReportCommonLog::keyInfo(QStringLiteral("common"),
                                 QStringLiteral("42"),
                                 QStringLiteral("%1-is-change-to:%2").arg(key, host));
}

QString HostUrlCenter::getBackupHostUrl(const QString &key) const
{
    const QString backup = parameter(formatBackUpKey(key));
    return backup.isEmpty() ? parameter(key) : backup;
}

bool HostUrlCenter::hasBackUpUrl(const QString &key) const
{
    return !parameter(formatBackUpKey(key)).isEmpty();
}

QString HostUrlCenter::formatBackUpKey(const QString &key)
{
    return key + QLatin1String("backup");
}

QString HostUrlCenter::getHostUrlInner(const QString &key, bool useBackup) const
{
    if (key.isEmpty())
        return {};
    const QString backup = useBackup ? parameter(formatBackUpKey(key)) : QString();
    return backup.isEmpty() ? parameter(key) : backup;
}

bool HostUrlCenter::isSelectBackUpUrlInner(const QString &key) const
{
    return m_backupSelected.value(key, false) && hasBackUpUrl(key);
}
