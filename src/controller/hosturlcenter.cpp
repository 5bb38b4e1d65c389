#include "hosturlcenter.h"

#include "clientcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHostUrl, "classdesk.hosturl")

namespace {

QString parameter(const QString &key)
{
    return ClientContext::clientContext ? ClientContext::clientContext->getParameter(key)
                                        : QString();
}

} // namespace

QString HostUrlCenter::getCurSelectHostUrl(const QString &key)
{
    if (key.isEmpty())
        return {};
    QMutexLocker locker(&m_lock);
    const QString backup
            = m_backupSelected.value(key) ? parameter(key + QLatin1String("backup")) : QString();
    return backup.isEmpty() ? parameter(key) : backup;
}

void HostUrlCenter::changeLine(const QString &key)
{
    if (key.isEmpty())
        return;
    {
        QMutexLocker locker(&m_lock);
        m_backupSelected[key] = !m_backupSelected.value(key);
    }
    qCDebug(lcHostUrl).noquote() << "HostUrlCenter::changeLine:" + key
                                            + ":change to:" + getCurSelectHostUrl(key);
}

void HostUrlCenter::changeLinesByApiLineSelect() {}
