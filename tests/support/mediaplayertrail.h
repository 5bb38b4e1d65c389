#pragma once

#include "adapter/mediaplayer/mediaplayer.h"

#include <QObject>
#include <QStringList>

#include <utility>

// A media player's signals in the order they came, as short texts
// ("position 1200", "state 1<-0", "end", "loaded", "duration 3000",
// "error 2 'mediaFileError'").
class MediaPlayerTrail : public QObject
{
public:
    explicit MediaPlayerTrail(MediaPlayer *player)
    {
        connect(player, &MediaPlayer::signal_positionChanged, this, [this](qint64 position) {
            m_trail << QStringLiteral("position %1").arg(position);
        });
        connect(player,
                &MediaPlayer::signal_playStateChanged,
                this,
                [this](QMediaPlayer::State state, QMediaPlayer::State old) {
                    m_trail << QStringLiteral("state %1<-%2").arg(state).arg(old);
                });
        connect(player, &MediaPlayer::signal_playEnd, this, [this] { m_trail << "end"; });
        connect(player, &MediaPlayer::signal_loaded, this, [this] { m_trail << "loaded"; });
        connect(player, &MediaPlayer::signal_durationChanged, this, [this](qint64 duration) {
            m_trail << QStringLiteral("duration %1").arg(duration);
        });
        connect(player, &MediaPlayer::signal_error, this, [this](int code, const QString &text) {
            m_trail << QStringLiteral("error %1 '%2'").arg(code).arg(text);
        });
    }
    QStringList take() { return std::exchange(m_trail, {}); }
    const QStringList &trail() const { return m_trail; }
    // The entries that start with the prefix.
    QStringList filtered(const QString &prefix) const
    {
        QStringList matching;
        for (const QString &entry : m_trail) {
            if (entry.startsWith(prefix))
                matching << entry;
        }
        return matching;
    }

private:
    QStringList m_trail;
};
