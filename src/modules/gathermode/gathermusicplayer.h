#pragma once

#include "adapter/mediaplayer/mediaplayer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class GatherImSession;

/*
 * Gather mode's background music on every client. The teacher chooses and
 * starts or pauses a track for everybody (sent through the gather session);
 * each client plays it on its own player from the beginning, repeating it
 * while gather mode lasts. A student's player follows only received
 * commands, and opens only http and https addresses. After a player error
 * the track is reopened a few times with a pause between the attempts.
 *
 * Made by the gather controller when gather mode opens, deleted when it
 * closes; owns its media player. GUI thread.
 */
class GatherMusicPlayer : public QObject
{
    Q_OBJECT

public:
    // Reopenings after player errors in a row before giving up, and the
    // pause before each.
    static constexpr int maxReopenAttempts = 3;
    static constexpr int reopenDelayMs = 1000;

    GatherMusicPlayer(QObject *parent, QPointer<GatherImSession> session);
    ~GatherMusicPlayer() override;

    // The teacher chooses url for everybody, loaded paused or playing as now.
    void play(const QString &url);
    // The teacher pauses or resumes the music for everybody.
    void pausePlay(bool pause);
    // Tells userId alone what is playing, on the next turn of the event loop.
    void sendPlayMsg(const QString &userId);
    void stop();

    // The local steps, nothing sent.
    void doOpenMp3(const QString &url);
    void doPauseMp3(bool pause);

    // 1 while tracks load paused, 0 while they play.
    int pausedFlag() const { return m_isPause; }
    QString currentUrl() const { return m_currentUrl; }
    MediaPlayer *mediaPlayer() const { return m_player; }

private Q_SLOTS:
    void slot_recvOpenMp3(const QString &url, int isPause);
    void slot_recvPauseMp3(bool pause);
    void slot_playFinished();
    void slot_onPlayerError(int code, const QString &message);

private:
    void reopenAfterError();

    QPointer<GatherImSession> m_session;
    QPointer<MediaPlayer> m_player;
    int m_isPause = 1;
    QString m_currentUrl;
    QTimer m_reopenTimer;
    int m_reopenAttempts = 0;
};
