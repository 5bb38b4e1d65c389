#include "systeminfomanager.h"

#include "businessstatistics.h"
#include "utils/mac/machelper.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QScreen>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lcSystemInfo, "classdesk.sysinfo")

namespace {

// Longer prefixes stand before the shorter ones they begin with.
const char *const kCpuPrefixes[] = {
        "Intel(R) Core(TM) i3",
        "Intel(R) Core(TM) i5",
        "Intel(R) Core(TM) i7",
        "Intel(R) Core(TM) i9",
        "11th Gen Intel(R) Core(TM) i5",
        "11th Gen Intel(R) Core(TM) i7",
        "Intel(R) Core(TM) m3",
        "Intel(R) Core(TM) M",
        "Intel(R) Celeron(R)",
        "Intel(R) Pentium(R)",
        "Intel(R) Xeon(R)",
        "AMD Ryzen 3",
        "AMD Ryzen 5",
        "AMD Ryzen 7",
        "AMD A4",
        "AMD A6",
        "AMD A9",
        "AMD A10",
        "AMD E2",
        "AMD E",
        "AMD Athlon(tm) II",
        "AMD Athlon(tm) X4",
        "AMD Athlon",
        "Apple M1",
};

} // namespace

SystemInfoManager::SystemInfoManager()
    : ns_utils::SafeSingleton<SystemInfoManager>(true)
    , m_lock(QSharedPointer<QMutex>::create())
{}

template<typename Fill>
void SystemInfoManager::fillOnce(std::atomic<bool> &filled, Fill fill)
{
    // The fact is stored before its flag is set (release), so a reader that
    // sees the flag (acquire) sees the fact without taking the lock.
    if (filled.load(std::memory_order_acquire))
        return;
    QMutexLocker locker(m_lock.data());
    if (filled.load(std::memory_order_relaxed))
        return;
    fill();
    filled.store(true, std::memory_order_release);
}

QString SystemInfoManager::getGuid()
{
    fillOnce(m_guidFilled, [this] {
        m_guid = CBusinessDataHelper().guid();
        qCDebug(lcSystemInfo).noquote() << "SystemInfoManager::guid:" + m_guid;
    });
    return m_guid;
}

QString SystemInfoManager::getOsType()
{
    fillOnce(m_osTypeFilled, [this] {
        const QString kernel = QSysInfo::kernelType();
        m_osType = kernel == QLatin1String("darwin") ? QStringLiteral("mac") : kernel;
    });
    return m_osType;
}

QString SystemInfoManager::getOsVersion()
{
    fillOnce(m_osVersionFilled, [this] {
        const QString kernelVersion = QSysInfo::kernelVersion();
        if (!kernelVersion.isEmpty())
            m_osVersion = kernelVersion + QLatin1Char('_') + QSysInfo::kernelType()
                          + QLatin1Char('_') + QSysInfo::currentCpuArchitecture();
    });
    return m_osVersion;
}

QString SystemInfoManager::getOsVersionType()
{
    fillOnce(m_osVersionTypeFilled, [this] { m_osVersionType = QSysInfo::prettyProductName(); });
    return m_osVersionType;
}

QString SystemInfoManager::getOsByte()
{
    fillOnce(m_osByteFilled, [this] { m_osByte = QSysInfo::currentCpuArchitecture(); });
    return m_osByte;
}

QString SystemInfoManager::getCPUType()
{
    fillOnce(m_cpuTypeFilled, [this] { m_cpuType = machelper::getCpuName(); });
    return m_cpuType;
}

QString SystemInfoManager::getCPUTypeShort()
{
    fillOnce(m_cpuTypeShortFilled,
             [this] { m_cpuTypeShort = shortCpuName(machelper::getCpuName()); });
    return m_cpuTypeShort;
}

int SystemInfoManager::getMemerySize()
{
    fillOnce(m_memorySizeFilled, [this] {
        int total = 0;
        int free = 0;
        // A failed look-up keeps the earlier figure.
        if (machelper::getPhysicMemerySize(total, free))
            m_memorySize = total;
    });
    return m_memorySize;
}

bool SystemInfoManager::getMemerySize(int &total, int &free)
{
    if (machelper::getPhysicMemerySize(total, free))
        m_memorySize = total;
    return true;
}

QString SystemInfoManager::getResolutionRatio()
{
    fillOnce(m_resolutionFilled, [this] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QSize size = screen->size();
        m_resolution = QStringLiteral("%1,%2").arg(QString::number(size.width()),
                                                   QString::number(size.height()));
        qCDebug(lcSystemInfo).noquote() << "SystemInfoManager::getResolutionRatio:" + m_resolution;
    });
    return m_resolution;
}

QString SystemInfoManager::getProductVersion()
{
    fillOnce(m_productVersionFilled,
             [this] { m_productVersion = CBusinessDataHelper().productVersion(); });
    return m_productVersion;
}

QString SystemInfoManager::shortCpuName(const QString &brand)
{
    for (const char *prefix : kCpuPrefixes) {
        if (brand.startsWith(QLatin1String(prefix)))
            return QString::fromLatin1(prefix);
    }
    return brand;
}
