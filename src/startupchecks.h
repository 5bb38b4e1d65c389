#pragma once

#include <QList>
#include <QString>

class QWidget;

// Institution update information, refreshed by checkKdInst() from the local
// data's "update_info" and read by the main window's update prompt. The
// institution id beside them is g_inner_inst_id (mainfunctions.h). GUI thread.
extern QString g_UpdateStatus;
extern bool g_isGotoPage;
extern QString g_tipText;
extern QString g_download_url;

// Reads "update_info" into the update information; an empty value changes
// nothing (false), any other value replaces all five (true), a key it lacks
// reading as empty.
bool checkKdInst();

// The modules that need the application context: the state saver.
void initModulesAfterContext();
void uninitModules();

// Deletes the caches an earlier run may have left under the configuration
// folder; failures are ignored. Does nothing without a folder.
void deleteStaleCaches(const QString &configDir);

/*
 * What the teacher's virtual audio driver check asks of the machine. The
 * installers and the starter ask the user first; false means the user chose
 * to leave or the driver did not come up.
 */
class VirtualAudioDrivers
{
public:
    virtual ~VirtualAudioDrivers() = default;

    virtual bool isAppleSilicon() = 0;
    virtual bool isTrtcAudioDeviceInstalled() = 0;
    virtual bool isSoundFlowerInstalled() = 0;
    virtual bool isSoundFlowerLoaded() = 0;
    virtual bool installAll() = 0;
    virtual bool installSoundFlower() = 0;
    virtual bool installTrtcAudioDevice() = 0;
    virtual bool startSoundFlower() = 0;
};

// Whether the drivers a teacher needs are in place, installing or starting
// what is missing; the owner window carries the installer's questions.
bool installVirtualAudioDriver(QWidget *owner);
bool installVirtualAudioDriver(VirtualAudioDrivers &drivers);

// The device permissions (machelper::DeviceKind) a role asks for, in order.
QList<int> deviceAccessKindsFor(const QString &clientType);
void requestDeviceAccessFor(const QString &clientType);
