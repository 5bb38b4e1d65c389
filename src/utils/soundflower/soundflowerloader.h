#pragma once

#include "utils/safesingleton.h"

#include <QPointer>
#include <QWidget>

/*
 * Installs and starts the virtual audio drivers that let a shared screen carry
 * the computer's sound. This system's sound server already offers the output
 * as a capture source, so no driver is needed: both count as installed and
 * running, and the installers, which would have nothing to install, refuse
 * and say so. GUI thread.
 */
class SoundFLowerLoader : public ns_utils::SafeSingleton<SoundFLowerLoader>
{
public:
    SoundFLowerLoader();

    // The window that owns the installer's questions; held guarded.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    bool isSoundFlowerInstall() const;
    bool isTrtcAudioDeviceInstalled() const;
    static bool isSoundflowerLoaded();

    bool installAll();
    bool installSoundFlower();
    bool installTrtcAudioDevice();
    bool startSoundFlower();

private:
    QPointer<QWidget> m_parent;
};
