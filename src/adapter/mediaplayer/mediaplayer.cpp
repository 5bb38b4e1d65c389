#include "mediaplayer.h"

#include "zegomediaplayer.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMediaPlayer, "classdesk.mediaplayer")
}

MediaPlayer *MediaPlayer::createPlayer(const QString &name)
{
    if (name == QLatin1String("Zego"))
        return new ZegoMediaPlayer;
    qCWarning(lcMediaPlayer) << "MediaPlayer::createPlayer: no player for" << name;
    return nullptr;
}
