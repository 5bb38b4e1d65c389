#pragma once

#include "mediaplayer.h"
#include "playlist4qtav.h"

#include <zegomediaplayer.h>

#include <QPointer>
#include <QSet>

#include <atomic>
#include <memory>

class ZegoMediaPlayer;

// Hands the kit's play events of one player over as the player's core
// signals. Called on the kit's thread.
class ZegoMediaPlayerEventWithIndexCallback
    : public ZEGO::MEDIAPLAYER::IZegoMediaPlayerEventWithIndexCallback
{
public:
    explicit ZegoMediaPlayerEventWithIndexCallback(ZegoMediaPlayer *player);

    void OnPlayStart(int index) override;
    void OnPlayError(int code, int index) override;
    void OnVideoBegin(int index) override;
    void OnAudioBegin(int index) override;
    void OnPlayEnd(int index) override;
    void OnPlayStop(int index) override;
    void OnBufferBegin(int index) override;
    void OnBufferEnd(int index) override;
    void OnSeekComplete(int code, long timestamp, int index) override;
    void OnPlayPause(int index) override;
    void OnPlayResume(int index) override;

private:
    ZegoMediaPlayer *const m_player;
};

/*
 * A media file or address played by one of the kit's four media players, so
 * that the published stream can carry it. The kit is started for the players
 * when no engine runs, and the kit's share is shared with the engine's (see
 * ZegoKitOwners). A player that gets no kit player answers its name, state and
 * stored values and ignores everything else.
 *
 * GUI thread, but for the kit's calls: play events come on the kit's thread
 * and reach the slots queued; decoded frames are emitted as
 * signal_outputVideoData on the kit's thread.
 */
class ZegoMediaPlayer : public MediaPlayer,
                        public ZEGO::MEDIAPLAYER::IZegoMediaPlayerVideoDataWithIndexCallback
{
    Q_OBJECT

public:
    ZegoMediaPlayer();
    ~ZegoMediaPlayer() override;

    // The kit player this object plays on, -1 without one.
    int playerIndex() const { return m_playerIndex; }
    // The stored settings.
    qint64 startPosition() const { return m_startPosition; }
    int notifyInterval() const { return m_notifyInterval; }

    static constexpr int minNotifyIntervalMs = 100;

public slots:
    void setCanvas(QWidget *canvas) override;
    void setCanvasVisible(bool visible) override;
    QWidget *canvas() const override;
    void setFillMode(Qt::AspectRatioMode mode) override;
    void setMute(bool mute) override;
    QString playerName() const override;
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    void addToPlaylist(const QStringList &urls) override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 position) override;
    void setStartPosition(qint64 position) override;
    qint64 position() const override;
    qint64 duration() const override;
    void setNotifyInterval(int interval) override;
    QString currentMediaUrl() const override;
    QMediaPlayer::State playerState() const override;
    bool isName(const QString &name) const override;
    bool buffered() const override;
    void enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format) override;
    void setVolume(int volume) override;
    int getVolume() override;

public:
    // Kit thread.
    void OnPlayVideoData(const char *data,
                         int len,
                         const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format,
                         int index) override;
    void OnPlayVideoData2(const char **pData,
                          int *len,
                          const ZEGO::MEDIAPLAYER::ZegoMediaPlayerVideoDataFormat &format,
                          int index) override;

signals:
    // The kit's events, emitted on its thread.
    void signal_corePlayStart();
    void signal_corePlayEnd();
    void signal_corePlayError(int code);
    void signal_corePlaySeekFinished(int code, long positionMs);

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onCorePlayStart();
    void onCorePlayEnd();
    void onCorePlayError(int code);
    void onCorePlayFinished(int code, long positionMs);

private:
    static bool initSDK();
    static bool uninitSDK();
    static int getPlayerIndex();

    bool hasIndex() const { return m_playerIndex != -1; }
    void openFile(const QString &media);
    void reset();
    void setState(QMediaPlayer::State state);
    void playEnd();
    void startPositionTimer();
    void stopPositionTimer();

    QPointer<QWidget> m_canvas;
    PlayList4QtAV m_playlist;
    QString m_currentMedia;
    QMediaPlayer::State m_playerState = QMediaPlayer::StoppedState;
    std::unique_ptr<ZegoMediaPlayerEventWithIndexCallback> m_eventCallback;
    // Also read on the kit's thread.
    std::atomic<bool> m_videoOutputOn{false};
    std::atomic<MediaPlayer::PixelFormat> m_videoPixelFormat{PixelFormat_Unknown};
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_startPosition = 0;
    int m_notifyInterval = 1000;
    bool m_loaded = false;
    int m_positionTimerId = 0;
    int m_playerIndex = -1;
    int m_volume = 100;

    // Whether the players hold a share of the kit.
    static bool m_isInitSdk;
    static QSet<int> m_usedPlayerIndexs;
};
