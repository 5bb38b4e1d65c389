#include "hosturlcenter.h"

#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportanswers.h"

#include <QLoggingCategory>
#include <QMutexLocker>
#include <QStringList>

Q_LOGGING_CATEGORY(lcHostUrl, "classdesk.hosturl")

HostUrlCenter::HostUrlCenter()
    : SafeSingleton(true)
    , m_lock(new QRecursiveMutex)
{}

HostUrlCenter::~HostUrlCenter() = default;

QString HostUrlCenter::getCurSelectHostUrl(const QString &key)
{
    return getHostUrlInner(key, isBackupChosen(key));
}

QString HostUrlCenter::getMainHostUrl(const QString &key)
{
    return getHostUrlInner(key, false);
}

QString HostUrlCenter::getOppositeHostUrl(const QString &key)
{
    if (key.isEmpty())
        return {};
    return isSelectBackUpUrl(key) ? appcontext::parameter(key) : getBackupHostUrl(key);
}

bool HostUrlCenter::isSelectBackUpUrl(const QString &key)
{
    return isBackupChosen(key) && hasBackUpUrl(key);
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

QString HostUrlCenter::changeLineOfUrl(const QString &key, const QString &url)
{
    if (key.isEmpty())
        return url;
    // Hosts are compared without a closing "/", which configurations write
    // or leave out as they please.
    const auto bare = [](QString host) {
        while (host.endsWith(QLatin1Char('/')))
            host.chop(1);
        return host;
    };
    const QString oldHost = bare(getCurSelectHostUrl(key));
    changeLine(key);
    const QString newHost = bare(getCurSelectHostUrl(key));
    if (oldHost.isEmpty() || newHost.isEmpty() || !url.startsWith(oldHost))
        return url;
    // "https://a.com" must not take "https://a.com.example.net/" along.
    const QChar next = url.size() > oldHost.size() ? url.at(oldHost.size()) : QChar();
    if (!next.isNull() && !QStringLiteral("/?#").contains(next))
        return url;
    return newHost + url.mid(oldHost.size());
}

void HostUrlCenter::setAutoChange(const QString &key, bool autoChange)
{
    if (key.isEmpty())
        return;
    QMutexLocker locker(m_lock.data());
    m_autoChange[key] = autoChange;
}

bool HostUrlCenter::isAutoChange(const QString &key)
{
    QMutexLocker locker(m_lock.data());
    return m_autoChange.value(key, false);
}

void HostUrlCenter::changeLineManually(const QString &key, bool backup)
{
    if (key.isEmpty())
        return;
    QMutexLocker locker(m_lock.data());
    const bool previous = m_backupSelected.value(key, false);
    m_backupSelected[key] = backup;
    if (previous != backup)
        qCDebug(lcHostUrl).noquote()
                << "HostUrlCenter::changeLineManually:" + key
                           + ":change to backup:" + (backup ? "true" : "false");
}

void HostUrlCenter::changeLinesByApiLineSelect()
{
    static const QString business = QStringLiteral("businessServerUrl");
    static const QStringList followers = {QStringLiteral("imserverUrl"),
                                          QStringLiteral("scribbleServerUrl"),
                                          QStringLiteral("imPageUrl"),
                                          QStringLiteral("cloudboxUrl"),
                                          QStringLiteral("helpPageUrl")};
    static const QString rtcReport = QStringLiteral("rtcReportServerUrl");
    const bool businessHasBackup = hasBackUpUrl(business);
    // The business line's choice and its followers' in one step: a switch of
    // the business line on another thread comes before or after it, whole.
    QMutexLocker locker(m_lock.data());
    const bool backup = businessHasBackup && m_backupSelected.value(business, false);
    for (const QString &key : followers) {
        if (!m_autoChange.value(key, false))
            changeLineManually(key, backup);
    }
    changeLineManually(rtcReport, backup);
}

QString HostUrlCenter::getBackupHostUrl(const QString &key) const
{
    const QString backup = appcontext::parameter(formatBackUpKey(key));
    return backup.isEmpty() ? appcontext::parameter(key) : backup;
}

bool HostUrlCenter::hasBackUpUrl(const QString &key) const
{
    return !appcontext::parameter(formatBackUpKey(key)).isEmpty();
}

QString HostUrlCenter::formatBackUpKey(const QString &key)
{
    return key + QLatin1String("backup");
}

QString HostUrlCenter::getHostUrlInner(const QString &key, bool useBackup) const
{
    if (key.isEmpty())
        return {};
    const QString backup = useBackup ? appcontext::parameter(formatBackUpKey(key)) : QString();
    return backup.isEmpty() ? appcontext::parameter(key) : backup;
}

bool HostUrlCenter::isBackupChosen(const QString &key) const
{
    QMutexLocker locker(m_lock.data());
    return m_backupSelected.value(key, false);
}

namespace {

// The reports take their servers' hosts from the centre.
class HostUrlCenterReportLines final : public ReportServiceLines
{
public:
    QString getCurSelectHostUrl(const QString &key) override
    {
        return HostUrlCenter::instance()->getCurSelectHostUrl(key);
    }
    QString getOppositeHostUrl(const QString &key) override
    {
        return HostUrlCenter::instance()->getOppositeHostUrl(key);
    }
    void changeLine(const QString &key) override { HostUrlCenter::instance()->changeLine(key); }
};

ReportServiceLines *hostUrlCenterReportLines()
{
    static HostUrlCenterReportLines lines;
    return &lines;
}

[[maybe_unused]] const bool hostUrlCenterReportLinesRegistered
        = (ReportServiceLines::registerCurrent(&hostUrlCenterReportLines), true);

} // namespace
