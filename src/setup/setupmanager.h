#pragma once

#include "model/statelocalsaver.h"
#include "utils/safesingleton.h"

#include <QObject>

// The user's device settings. Nothing here writes them yet: the switches read
// off, and the render mode reads what the user's store holds.
class SetupManager : public QObject, public ns_utils::SafeSingleton<SetupManager>
{
    Q_OBJECT

public:
    SetupManager()
        : SafeSingleton(true)
    {}

    bool getMirror() const { return false; }
    bool getMirrorStudent() const { return false; }
    // The teacher's render mode of the own picture in a large class, as
    // StreamContext::VideoRenderMode: 0 fills the view (the default), 1
    // shows the whole picture.
    int getLocalVideoRenderMode() const
    {
        return StateLocalSaver::getDataBindUser(QStringLiteral("setup_local_render_mode")).toInt();
    }

Q_SIGNALS:
    // The local video render mode was changed in the settings.
    void signals_updateRenderMode();
};
