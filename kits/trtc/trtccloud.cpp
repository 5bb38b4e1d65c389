// The cloud object: each call writes its journal entry and its line of the
// kit's own log, then does what it stands for.

#include "trtccloud.h"
#include "trtckittest.h"

#include <calljournal.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

using Lock = std::lock_guard<std::mutex>;
using KitBase::journalArgument;
using KitBase::Role;

constexpr int infoLevel = 2;
constexpr const char *logFileName = "trtckit.log";
constexpr const char *kitVersion = "9.3.0.stand-in";

class DeviceManager final : public trtc::ITXDeviceManagerImpl
{
};

class Cloud;

struct Kit
{
    KitBase::CallJournal journal;
    std::mutex mutex;
    bool available = true;
    std::unique_ptr<Cloud> cloud;
    QList<trtc::ITRTCCloudCallback *> callbacks;
    QString logFolder;
    int logLevel = infoLevel;
    bool console = true;
};

Kit &kit()
{
    static Kit instance;
    return instance;
}

// One call: its journal entry, and its line in the kit's log when the log
// level lets info lines through.
template<typename... Args>
void record(const char *function, const Args &...args)
{
    const QString entry = KitBase::journalEntry(function, args...);
    Kit &k = kit();
    k.journal.append(entry);
    QString folder;
    bool console = false;
    {
        Lock lock(k.mutex);
        if (k.logLevel > infoLevel)
            return;
        folder = k.logFolder;
        console = k.console;
    }
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8()
                            + " I " + entry.toUtf8() + '\n';
    if (console)
        std::fputs(line.constData(), stderr);
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(QLatin1String(logFileName)));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

class Cloud final : public trtc::ITRTCCloud
{
public:
    ~Cloud() override = default;

    void addCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("addCallback", Role{"callback", callback});
        Lock lock(kit().mutex);
        if (callback && !kit().callbacks.contains(callback))
            kit().callbacks.append(callback);
    }

    void removeCallback(trtc::ITRTCCloudCallback *callback) override
    {
        record("removeCallback", Role{"callback", callback});
        Lock lock(kit().mutex);
        kit().callbacks.removeAll(callback);
    }

    const char *getSDKVersion() override
    {
        record("getSDKVersion");
        return kitVersion;
    }

    void setLogDirPath(const char *path) override
    {
        const QString folder = path ? QString::fromUtf8(path) : QString();
        if (!folder.isEmpty() && !QDir().mkpath(folder))
            std::fprintf(stderr, "trtckit: cannot make the log folder %s\n", path);
        {
            Lock lock(kit().mutex);
            kit().logFolder = folder;
        }
        record("setLogDirPath", path);
    }

    void setLogCompressEnabled(bool enabled) override
    {
        // The stand-in's log stays plain text either way.
        record("setLogCompressEnabled", enabled);
    }

    void setLogLevel(int level) override
    {
        record("setLogLevel", level);
        Lock lock(kit().mutex);
        kit().logLevel = level;
    }

    void setConsoleEnabled(bool enabled) override
    {
        {
            Lock lock(kit().mutex);
            kit().console = enabled;
        }
        record("setConsoleEnabled", enabled);
    }

    void callExperimentalAPI(const char *jsonStr) override
    {
        record("callExperimentalAPI", jsonStr);
    }

    trtc::ITXDeviceManagerImpl *getDeviceManager() override
    {
        record("getDeviceManager");
        return &m_deviceManager;
    }

private:
    DeviceManager m_deviceManager;
};

} // namespace

trtc::ITRTCCloud *getTRTCShareInstance()
{
    record("getTRTCShareInstance");
    Kit &k = kit();
    Lock lock(k.mutex);
    if (!k.available)
        return nullptr;
    if (!k.cloud)
        k.cloud = std::make_unique<Cloud>();
    return k.cloud.get();
}

void destroyTRTCShareInstance()
{
    record("destroyTRTCShareInstance");
    std::unique_ptr<Cloud> cloud;
    Kit &k = kit();
    Lock lock(k.mutex);
    cloud = std::move(k.cloud);
    k.callbacks.clear();
}

namespace TRtcKitTest {

QStringList journal()
{
    return kit().journal.entries();
}

QStringList takeJournal()
{
    return kit().journal.take();
}

QStringList journalOf(const QStringList &functions)
{
    return kit().journal.of(functions);
}

void reset()
{
    Kit &k = kit();
    std::unique_ptr<Cloud> cloud;
    {
        Lock lock(k.mutex);
        cloud = std::move(k.cloud);
        k.callbacks.clear();
        k.available = true;
        k.logFolder.clear();
        k.logLevel = infoLevel;
        k.console = true;
    }
    k.journal.clear();
}

void setShareInstanceAvailable(bool available)
{
    Lock lock(kit().mutex);
    kit().available = available;
}

QList<trtc::ITRTCCloudCallback *> callbacks()
{
    Lock lock(kit().mutex);
    return kit().callbacks;
}

QString logFilePath()
{
    Lock lock(kit().mutex);
    return kit().logFolder.isEmpty() ? QString()
                                     : QDir(kit().logFolder).filePath(QLatin1String(logFileName));
}

} // namespace TRtcKitTest
