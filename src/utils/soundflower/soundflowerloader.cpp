#include "soundflowerloader.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSoundFlower, "classdesk.soundflower")

namespace {

bool refuseInstall(const char *what)
{
    qCWarning(lcSoundFlower) << what << ": no virtual audio driver to install on this system";
    return false;
}

} // namespace

SoundFLowerLoader::SoundFLowerLoader()
    : SafeSingleton(false)
{}

bool SoundFLowerLoader::isSoundFlowerInstall() const
{
    return true;
}

bool SoundFLowerLoader::isTrtcAudioDeviceInstalled() const
{
    return true;
}

bool SoundFLowerLoader::isSoundflowerLoaded()
{
    return true;
}

bool SoundFLowerLoader::installAll()
{
    return refuseInstall("SoundFLowerLoader::installAll");
}

bool SoundFLowerLoader::installSoundFlower()
{
    return refuseInstall("SoundFLowerLoader::installSoundFlower");
}

bool SoundFLowerLoader::installTrtcAudioDevice()
{
    return refuseInstall("SoundFLowerLoader::installTrtcAudioDevice");
}

bool SoundFLowerLoader::startSoundFlower()
{
    return refuseInstall("SoundFLowerLoader::startSoundFlower");
}
