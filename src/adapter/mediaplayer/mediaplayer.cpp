#include "mediaplayer.h"

#include "vlcmediaplayer.h"
#include "zegomediaplayer.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMediaPlayer, "classdesk.mediaplayer")
}

MediaPlayer *MediaPlayer::createPlayer(const QString &name)
{
    if (name == QLatin1String("Zego"))
        return new ZegoMediaPlayer;
    if (name == QLatin1String("VLC")) {
        auto *player = new VLCMediaPlayer;
        if (player->isValid())
            return player;
        qCWarning(lcMediaPlayer) << "error:MediaPlayer::createPlayer:create VLC player failed";
        delete player;
        return nullptr;
    }
    qCWarning(lcMediaPlayer) << "MediaPlayer::createPlayer: no player for" << name;
    return nullptr;
}
