#include "hosturlcenter.h"

#include "clientcontext.h"

#include <QLoggingCategory>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcHostUrl, "classdesk.hosturl")

HostUrlCenter::HostUrlCenter()
    : SafeSingleton(true)
    , m_lock(std::make_shared<QRecursiveMutex>())
{}

HostUrlCenter::~HostUrlCenter() = default;

QString HostUrlCenter::getCurSelectHostUrl(const QString &key)
{
    QMutexLocker locker(m_lock.get());
    return getHostUrlInner(key, m_backupSelected.value(key, false));
}

void HostUrlCenter::changeLine(const QString &key)
{
    if (key.isEmpty())
        return;
    {
        QMutexLocker locker(m_lock.get());
        m_backupSelected[key] = !m_backupSelected.value(key, false);
    }
    qCDebug(lcHostUrl).noquote() << "HostUrlCenter::changeLine:" + key
                                            + ":change to:" + getCurSelectHostUrl(key);
}

void HostUrlCenter::changeLinesByApiLineSelect() {}

QString HostUrlCenter::formatBackUpKey(const QString &key)
{
    return key + QLatin1String("backup");
}

QString HostUrlCenter::getHostUrlInner(const QString &key, bool useBackup) const
{
    const ClientContext *context = ClientContext::clientContext;
    if (key.isEmpty() || !context)
        return QString();
    if (useBackup) {
        const QString backup = context->getParameter(formatBackUpKey(key));
        if (!backup.isEmpty())
            return backup;
    }
    return context->getParameter(key);
}
