#include "mediaplayer.h"

#include "clientcontext.h"
#include "qtmediaplayer.h"
#include "qxoverlaymediaplayer.h"
#include "vlcmediaplayer.h"
#include "zegomediaplayer.h"

#include <QLoggingCategory>

#include <cstddef>
#include <memory>

namespace {
Q_LOGGING_CATEGORY(lcMediaPlayer, "classdesk.mediaplayer")

const QString kStoredChoiceKey = QStringLiteral("coreMediaPlayer");
const QString kConfiguredChoiceKey = QStringLiteral("mediaPlayer");

struct MediaPlayerEntry
{
    const char *name;
    // Null for an engine this build does not have: it counts as one that
    // cannot start.
    MediaPlayer *(*make)();
};

template<typename Player>
MediaPlayer *makePlayer()
{
    return new Player;
}

// Players made only when asked for by name, for a purpose of their own; they
// never become the default.
const MediaPlayerEntry kPurposePlayers[] = {
        {"Zego", makePlayer<ZegoMediaPlayer>},
        {"QxOverlay", makePlayer<QxOverlayMediaPlayer>},
};

// Engines for media documents: the one asked for last by name becomes the
// default of later requests without a name. Any name not listed gets the Qt
// player, which is also the fallback of an engine that cannot start.
const MediaPlayerEntry kDocumentPlayers[] = {
        {"Qt", makePlayer<QtMediaPlayer>},
        {"VLC", makePlayer<VLCMediaPlayer>},
};

template<std::size_t N>
const MediaPlayerEntry *findEntry(const MediaPlayerEntry (&entries)[N], const QString &name)
{
    for (const MediaPlayerEntry &entry : entries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// The name asked for, else the engine asked for last by name, else the
// configured one; remembered across restarts when it changes.
QString chooseDocumentPlayer(const QString &name)
{
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return name;
    const QString stored = context->getLocalData(kStoredChoiceKey);
    QString choice = name;
    if (choice.isEmpty())
        choice = stored;
    if (choice.isEmpty())
        choice = context->getParameter(kConfiguredChoiceKey);
    if (choice != stored) {
        context->localData.insert(kStoredChoiceKey, choice);
        context->saveLocalData();
    }
    return choice;
}

} // namespace

MediaPlayer *MediaPlayer::createPlayer(const QString &name)
{
    if (const MediaPlayerEntry *entry = findEntry(kPurposePlayers, name))
        return entry->make();

    const QString choice = chooseDocumentPlayer(name);
    const MediaPlayerEntry *entry = findEntry(kDocumentPlayers, choice);
    if (!entry)
        return new QtMediaPlayer;
    std::unique_ptr<MediaPlayer> player(entry->make ? entry->make() : nullptr);
    if (player && player->isValid())
        return player.release();
    qCWarning(lcMediaPlayer).noquote()
            << QStringLiteral("error:MediaPlayer::createPlayer:create %1 player failed")
                       .arg(choice);
    return new QtMediaPlayer;
}
