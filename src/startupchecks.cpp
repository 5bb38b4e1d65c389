#include "startupchecks.h"

#include "clientcontext.h"
#include "mainfunctions.h"
#include "model/statelocalsaver.h"
#include "modules/blackboardsaver/blackboardsavemanager.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "utils/soundflower/soundflowerloader.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartupChecks, "classdesk.startup")

QString g_UpdateStatus;
bool g_isGotoPage = true;
QString g_tipText;
QString g_download_url;

bool checkKdInst()
{
    const QString updateInfo
            = ClientContext::clientContext
                      ? ClientContext::clientContext->getLocalData(QStringLiteral("update_info"))
                      : QString();
    qCDebug(lcStartupChecks).noquote() << "checkKdInst updateInfo = " + updateInfo;
    if (updateInfo.isEmpty())
        return false;

    Json info(updateInfo);
    g_inner_inst_id = info.getString(QStringLiteral("inner_institution_id"));
    g_UpdateStatus = info.getString(QStringLiteral("update"));
    g_isGotoPage = info.getString(QStringLiteral("is_download")) == QLatin1String("1");
    g_tipText = info.getString(QStringLiteral("tip_text"));
    g_download_url = info.getString(QStringLiteral("download_url"));
    return true;
}

void initModulesAfterContext()
{
    StateLocalSaver::createInstance();
    StateLocalSaver::instance()->init();
}

void uninitModules()
{
    if (StateLocalSaver *saver = StateLocalSaver::instance()) {
        saver->uninit();
        StateLocalSaver::destroyInstance();
    }
    BlackBoardSaveManager::Destroy();
}

void deleteStaleCaches(const QString &configDir)
{
    // An unknown folder would turn the names below into paths at the root.
    if (configDir.isEmpty()) {
        qCWarning(lcStartupChecks) << "deleteStaleCaches: no configuration folder, nothing deleted";
        return;
    }
    static const char *const folders[] = {"/cache/data8", "/cache/prepared", "/sub", "/dump"};
    for (const char *folder : folders)
        QDir(configDir + QLatin1String(folder)).removeRecursively();
    QFile::remove(configDir + QLatin1String("/WebpageIcons.db"));
}

namespace {

// The installer of this machine behind the check's questions.
class LoaderDrivers : public VirtualAudioDrivers
{
public:
    explicit LoaderDrivers(SoundFLowerLoader *loader)
        : m_loader(loader)
    {}

    bool isAppleSilicon() override { return machelper::isM1MacBook(); }
    bool isTrtcAudioDeviceInstalled() override { return m_loader->isTrtcAudioDeviceInstalled(); }
    bool isSoundFlowerInstalled() override { return m_loader->isSoundFlowerInstall(); }
    bool isSoundFlowerLoaded() override { return SoundFLowerLoader::isSoundflowerLoaded(); }
    bool installAll() override { return m_loader->installAll(); }
    bool installSoundFlower() override { return m_loader->installSoundFlower(); }
    bool installTrtcAudioDevice() override { return m_loader->installTrtcAudioDevice(); }
    bool startSoundFlower() override { return m_loader->startSoundFlower(); }

private:
    SoundFLowerLoader *m_loader;
};

bool installTrtcAudioDevice(VirtualAudioDrivers &drivers)
{
    qCDebug(lcStartupChecks) << "install virtual audio driver TRTC Audio Device";
    return drivers.installTrtcAudioDevice();
}

} // namespace

bool installVirtualAudioDriver(QWidget *owner)
{
    SoundFLowerLoader *loader = SoundFLowerLoader::instance();
    loader->setParentWidget(owner);
    LoaderDrivers drivers(loader);
    return installVirtualAudioDriver(drivers);
}

bool installVirtualAudioDriver(VirtualAudioDrivers &drivers)
{
    const bool trtcInstalled = drivers.isTrtcAudioDeviceInstalled();
    if (drivers.isAppleSilicon()) {
        qCDebug(lcStartupChecks) << "this is M1 Macbook,will not install soundflower!";
        return trtcInstalled || installTrtcAudioDevice(drivers);
    }

    const bool soundFlowerInstalled = drivers.isSoundFlowerInstalled();
    bool result = true;
    if (!trtcInstalled && !soundFlowerInstalled) {
        qCDebug(lcStartupChecks)
                << "install virtual audio driver TRTC Audio Device and SoundFlower";
        result = drivers.installAll();
    } else if (!soundFlowerInstalled) {
        qCDebug(lcStartupChecks) << "install virtual audio driver SoundFlower";
        result = drivers.installSoundFlower();
    } else if (!trtcInstalled) {
        result = installTrtcAudioDevice(drivers);
    }

    if (!drivers.isSoundFlowerLoaded())
        result = drivers.startSoundFlower();
    return result;
}

QList<int> deviceAccessKindsFor(const QString &clientType)
{
    if (clientType == QLatin1String("teacher"))
        return {machelper::Camera,
                machelper::Microphone,
                machelper::ScreenRecording,
                machelper::Accessibility};
    return {machelper::Camera, machelper::Microphone};
}

void requestDeviceAccessFor(const QString &clientType)
{
    for (int kind : deviceAccessKindsFor(clientType))
        machelper::requestDeviceAccess(kind);
}
