#include "machelper.h"

#include "machelperevents.h"
#include "procfs.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSysInfo>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcMacHelper, "classdesk.machelper")

quint32 machelper::g_asleepAssertionID = 0;

namespace {

// The running system, for the procfs readers.
const QString kSystemRoot;

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// A screen saver that does not answer must not hold the GUI thread for long.
const int kScreenSaverTimeoutMs = 2000;

// Keys the machine id's hash, so that what leaves the machine is ours alone
// and cannot be matched with what other programs send (machine-id(5)). Not a
// secret; changing it changes every machine's id.
const char kApplicationMachineIdKey[] = "f5e8a7e920a02b652a693ebc1f44bf71";
const int kApplicationMachineIdDigits = 32;
const int kCpuNameBufferBytes = 100;

struct CpuSample
{
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
};

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool takeCpuSample(CpuSample &sample)
{
    timespec cpu{};
    timespec wall{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu) != 0
        || clock_gettime(CLOCK_MONOTONIC, &wall) != 0)
        return false;
    sample.cpuNs = nanoseconds(cpu);
    sample.wallNs = nanoseconds(wall);
    return true;
}

CpuSample startSample()
{
    CpuSample sample;
    takeCpuSample(sample);
    return sample;
}

// The load is a rate over the time since the previous call, so the last sample
// and the rate it gave are kept.
QMutex g_cpuLock;
CpuSample g_lastCpuSample = startSample();
double g_lastCpuRate = 0.0;

std::atomic<int> g_authorizationOverride[3] = {{-1}, {-1}, {-1}};

int authorizationStatus(int kind)
{
    const int pinned = g_authorizationOverride[kind].load();
    return pinned >= 0 ? pinned : machelper::Authorized;
}

bool isRefused(int status)
{
    return status == machelper::Restricted || status == machelper::Denied;
}

QDBusMessage callScreenSaver(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
            kScreenSaverService, kScreenSaverPath, kScreenSaverInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, kScreenSaverTimeoutMs);
}

bool isLocked = false;

} // namespace

/*
 * Hears the screen saver's lock state on the session bus and announces an
 * unlock that follows a lock (MacHelperEvents::screenUnlocked), on which the
 * application context leaves the class room.
 */
class screenUnlock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void addNotification();
    void screenLockedHandler();
    void screenUnlockedHandler();

private Q_SLOTS:
    void onActiveChanged(bool active);
};

void screenUnlock::addNotification()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.connect(kScreenSaverService,
                     kScreenSaverPath,
                     kScreenSaverInterface,
                     QStringLiteral("ActiveChanged"),
                     this,
                     SLOT(onActiveChanged(bool))))
        qCWarning(lcMacHelper) << "screen lock notifications unavailable:"
                               << bus.lastError().message();
}

void screenUnlock::onActiveChanged(bool active)
{
    if (active)
        screenLockedHandler();
    else
        screenUnlockedHandler();
}

void screenUnlock::screenLockedHandler()
{
    isLocked = true;
    qCDebug(lcMacHelper) << "screen is locked (macos)";
}

void screenUnlock::screenUnlockedHandler()
{
    if (!isLocked)
        return;
    qCDebug(lcMacHelper) << "screen is unlocked (macos)";
    isLocked = false;
    emit MacHelperEvents::instance()->screenUnlocked();
}

QString machelper::GetFileVersion()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    const int slash = exeFolder.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    QFile file(exeFolder.left(slash) + QLatin1String("/Info.plist"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument document;
    if (!document.setContent(QString::fromUtf8(file.readAll())))
        return QString();
    const QDomElement plist = document.documentElement();
    if (plist.tagName() != QLatin1String("plist"))
        return QString();
    const QDomElement dict = plist.firstChildElement(QStringLiteral("dict"));
    for (QDomElement entry = dict.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        if (entry.tagName() == QLatin1String("key")
            && entry.text() == QLatin1String("CFBundleVersion"))
            return entry.nextSiblingElement().text();
    }
    return QString();
}

QString machelper::GetMyClinetVersin()
{
    static QMutex lock;
    static QString version;
    QMutexLocker locker(&lock);
    if (version.isEmpty())
        version = GetFileVersion();
    return version;
}

QByteArray machelper::applicationMachineId(const QByteArray &machineId)
{
    if (machineId.isEmpty())
        return QByteArray();
    return QMessageAuthenticationCode::hash(
                   machineId, QByteArray(kApplicationMachineIdKey), QCryptographicHash::Sha256)
            .toHex()
            .left(kApplicationMachineIdDigits);
}

bool machelper::GetGuidA(char *buffer, int length)
{
    if (!buffer || length <= 0)
        return false;
    const QByteArray id = applicationMachineId(QSysInfo::machineUniqueId());
    const int copied = qMin(id.size(), length - 1);
    memcpy(buffer, id.constData(), size_t(copied));
    buffer[copied] = '\0';
    return !id.isEmpty();
}

QString machelper::getCpuName()
{
    return ns_procfs::readCpuModelName(kSystemRoot).left(kCpuNameBufferBytes - 1);
}

double machelper::GetCpuRate()
{
    CpuSample now;
    if (!takeCpuSample(now))
        return -1.0;
    QMutexLocker locker(&g_cpuLock);
    const qint64 wallNs = now.wallNs - g_lastCpuSample.wallNs;
    // Under a millisecond there is nothing new to say: keep the last answer.
    if (wallNs < 1000000)
        return g_lastCpuRate;
    g_lastCpuRate = 100.0 * double(now.cpuNs - g_lastCpuSample.cpuNs) / double(wallNs);
    g_lastCpuSample = now;
    return g_lastCpuRate;
}

int machelper::GetMemeoryOccupy()
{
    return qMax(0, ns_procfs::readResidentMiB(kSystemRoot, QStringLiteral("self")));
}

int machelper::getVirtualFreeMemery()
{
    return ns_procfs::readMemoryInfo(kSystemRoot).freeMiB();
}

bool machelper::getPhysicMemerySize(int &total, int &free)
{
    const ns_procfs::MemoryInfo memory = ns_procfs::readMemoryInfo(kSystemRoot);
    total = memory.totalMiB();
    free = memory.freeMiB();
    return memory.totalKiB >= 0;
}

bool machelper::isLowMacSystemVer()
{
    // The limits of old macOS versions have no counterpart here.
    return false;
}

bool machelper::isM1MacBook()
{
    SystemInfoManager *info = ns_utils::SafeSingleton<SystemInfoManager>::instance();
    if (!info || info->getOsType() != QLatin1String("mac"))
        return false;
    // Also matches "VirtualApple", the processor seen under translation.
    return info->getCPUType().contains(QLatin1String("Apple"));
}

int machelper::GetProcessidFromName(const QString &name)
{
    const QVector<int> ids = ns_procfs::processIdsByName(kSystemRoot, name, getuid());
    return ids.isEmpty() ? -1 : ids.first();
}

void machelper::KillProcess(int pid)
{
    if (pid <= 0)
        return;
    if (pid == getpid()) {
        qCWarning(lcMacHelper) << "KillProcess: refused to end this process";
        return;
    }
    uint owner = 0;
    if (!ns_procfs::readProcessUid(kSystemRoot, pid, owner) || owner != getuid()) {
        qCWarning(lcMacHelper) << "KillProcess: process" << pid << "is not ours, left alone";
        return;
    }
    ::kill(pid, SIGKILL);
}

int machelper::getCameraAuthorizationStatus()
{
    const int status = authorizationStatus(Camera);
    qCDebug(lcMacHelper).nospace() << "camera authorization status = " << status;
    return status;
}

int machelper::getMicAuthorizationStatus()
{
    const int status = authorizationStatus(Microphone);
    qCDebug(lcMacHelper).nospace() << "mic authorization status = " << status;
    return status;
}

bool machelper::isCameraAuthorized()
{
    return !isRefused(getCameraAuthorizationStatus());
}

bool machelper::isMicAuthorized()
{
    return !isRefused(getMicAuthorizationStatus());
}

bool machelper::isScreenRecordingAuthorized()
{
    const bool authorized = authorizationStatus(ScreenRecording) == Authorized;
    qCDebug(lcMacHelper).noquote()
            << "isScreenRecordingAuthorized" << (authorized ? "true" : "false");
    if (!authorized)
        qCCritical(lcMacHelper) << "screen-recording-authorized-false";
    return authorized;
}

bool machelper::requestAccessibility()
{
    // Nothing here asks a process to be trusted with the accessibility interface.
    return true;
}

void machelper::requestDeviceAccess(int kind)
{
    // Nothing prompts the user on this system: a device that has not been
    // decided on is open to us at once.
    switch (kind) {
    case Camera:
        if (getCameraAuthorizationStatus() == NotDetermined)
            qCDebug(lcMacHelper) << "requestAccessForMediaType:AVMediaTypeVideo granted=1";
        break;
    case Microphone:
        if (getMicAuthorizationStatus() == NotDetermined)
            qCDebug(lcMacHelper) << "requestAccessForMediaType:AVMediaTypeAudio granted=1";
        break;
    default:
        break;
    }
}

void machelper::openPrivacySettingPane(int pane)
{
    if (pane >= Camera && pane <= ScreenRecording)
        qCDebug(lcMacHelper) << "openPrivacySettingPane: this system has no privacy pane" << pane;
}

std::optional<machelper::DeviceAuthHint> machelper::deviceAuthHint()
{
    const bool camera = isCameraAuthorized();
    const bool mic = isMicAuthorized();
    if (!camera && !mic)
        return DeviceAuthHint{QStringLiteral("cameraMicAuthHint"), Camera};
    if (!mic)
        return DeviceAuthHint{QStringLiteral("micAuthHint"), Microphone};
    if (!camera)
        return DeviceAuthHint{QStringLiteral("cameraAuthHint"), Camera};
    return std::nullopt;
}

void machelper::overrideAuthorizationStatus(int kind, int status)
{
    if (kind >= Camera && kind <= ScreenRecording)
        g_authorizationOverride[kind] = status;
}

void machelper::forbidFallAsleep()
{
    // One inhibition serves every caller; a second would never be released.
    if (g_asleepAssertionID != 0)
        return;
    const QDBusMessage reply = callScreenSaver(
            QStringLiteral("Inhibit"),
            {QCoreApplication::applicationName(), QStringLiteral("Describe Activity Type")});
    g_asleepAssertionID
            = reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
    if (g_asleepAssertionID != 0)
        qCDebug(lcMacHelper) << "prevent computer to fall asleep sucess";
    else
        qCDebug(lcMacHelper) << "prevent computer to fall asleep failed";
}

void machelper::recoverFallAsleep()
{
    if (g_asleepAssertionID == 0)
        return;
    const QDBusMessage reply = callScreenSaver(QStringLiteral("UnInhibit"),
                                               {QVariant::fromValue(g_asleepAssertionID)});
    if (reply.type() == QDBusMessage::ReplyMessage) {
        g_asleepAssertionID = 0;
        qCDebug(lcMacHelper) << "recover prevent computer to fall asleep back sucess";
    } else {
        qCDebug(lcMacHelper) << "recover prevent computer to fall asleep back failed";
    }
}

void machelper::addNotificationForUnlockScreen()
{
    static QPointer<screenUnlock> listener;
    if (listener)
        return;
    listener = new screenUnlock(QCoreApplication::instance());
    listener->addNotification();
}

#include "machelper.moc"
