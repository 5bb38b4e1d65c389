#pragma once

#include "mediaplayer.h"
#include "playlist4qtav.h"

#include <QPointer>

#include <memory>

class QTimer;
class VlcInstance;
class VlcMedia;
class VlcMediaPlayer;
class VlcVideoWidget;

/*
 * The media player on libVLC, for network media only (http and https): a
 * local path is refused with a log line. Besides play control it restarts a
 * stream whose position stops moving (a watchdog), reopens a stream that
 * ends well before its known length where it stopped, applies a start
 * position once the media really runs, and keeps mute per opened file.
 *
 * GUI thread: libVLC's events reach the slots through the core's signals,
 * which it emits on this thread.
 */
class VLCMediaPlayer : public MediaPlayer
{
    Q_OBJECT

public:
    VLCMediaPlayer();
    ~VLCMediaPlayer() override;

    static constexpr int watchdogIntervalMs = 1000;
    // Equal watchdog samples that are let pass before the stream is reopened.
    static constexpr int stallTicksTolerated = 10;
    // An end this close to the known length is the media's real end.
    static constexpr int normalEndMarginMs = 3000;
    static constexpr int errorDelayMs = 500;

    qint64 startPosition() const { return m_startPosition; }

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
    bool isValid() override;
    void setPlaybackRate(qreal rate) override;
    void setVolume(int volume) override;
    int getVolume() override;

signals:
    // The watchdog's sample of the position, every watchdogIntervalMs.
    void signal_positionChanged2(qint64 position);

private slots:
    void onDurationChanged(int duration);
    void onPositionChanged(int position);
    void onOpening();
    void onPlaying();
    void onPaused();
    void onEnd();
    void onStopped();
    void onError();
    void onVout(int count);
    void onPositionChangeTimeOut();
    void onPositionChanged2(qint64 position);
    void onBuffering(int buffer);
    void onFloatPositionChanged(float position);

private:
    void createCorePlayer();
    void destroyCorePlayer();
    void createTimers();
    void destroyTimers();
    void openFile(const QString &file);
    void reopenFile();
    void releaseMedia();
    void reset();
    void playEnd();
    void innerProcessOnStart();
    void innerSetMute();
    void setState(QMediaPlayer::State state, bool signalled);
    QList<QMetaObject::Connection> connectCore();

    // Freed by destroyCorePlayer() in the order libVLC needs: the media, the
    // core, then the instance both were made from.
    std::unique_ptr<VlcInstance> m_instance;
    std::unique_ptr<VlcMediaPlayer> m_core;
    // The media the core has open, released by the player itself so that
    // the core never refers to a released one.
    std::unique_ptr<VlcMedia> m_media;
    std::unique_ptr<VlcVideoWidget> m_videoWidget;
    QList<QMetaObject::Connection> m_coreConnections;
    PlayList4QtAV m_playlist;
    QString m_currentFile;
    QPointer<QWidget> m_canvas;
    QMediaPlayer::State m_state = QMediaPlayer::StoppedState;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_startPosition = 0;
    bool m_started = false;
    bool m_muted = false;
    bool m_recovering = false;
    bool m_reopenedAfterEnd = false;
    bool m_errorPending = false; // a core error is reported errorDelayMs later
    qint64 m_lastSample = 0;
    int m_stallCount = 0;
    QPointer<QTimer> m_watchdog;
};
