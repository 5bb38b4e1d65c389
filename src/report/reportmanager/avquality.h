#pragma once

#include <QMetaType>
#include <QString>

// One quality sample of a published or played stream, filled by every media
// engine alike from its own statistics; bit rates in kbit/s.
struct AVQuality
{
    QString streamId;
    QString userId;
    int quality = 0;
    int delay = 0;
    int lostRate = 0;
    int videoFps = 0;
    int videoKbps = 0;
    int audioFps = 0;
    int audioKbps = 0;
    bool audioMuted = false;
    bool videoMuted = false;
    int width = 0;
    int height = 0;
};

Q_DECLARE_METATYPE(AVQuality)
