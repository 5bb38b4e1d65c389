#pragma once

#include "utils/safesingleton.h"

#include <QObject>

// The user's device settings; nothing is saved yet, so every switch is off.
class SetupManager : public QObject, public ns_utils::SafeSingleton<SetupManager>
{
    Q_OBJECT

public:
    SetupManager()
        : SafeSingleton(true)
    {}

    bool getMirror() const { return false; }
    bool getMirrorStudent() const { return false; }

Q_SIGNALS:
    // The local video render mode was changed in the settings.
    void signals_updateRenderMode();
};
