#pragma once

#include "utils/safesingleton.h"

#include <QObject>

// The user's device settings; nothing is saved yet, so every switch is off.
class SetupManager : public QObject, public ns_utils::SafeSingleton<SetupManager>
{
public:
    SetupManager()
        : SafeSingleton(true)
    {}

    bool getMirror() const { return false; }
    bool getMirrorStudent() const { return false; }
};
