#pragma once

#include "mediaplayer.h"

#include <QMediaPlayer>
#include <QPointer>

#include <memory>

class QMediaPlaylist;
class QVideoWidget;

/*
 * The media player on Qt Multimedia: a QMediaPlayer with its play list,
 * showing video in a QVideoWidget that fills the bound canvas.
 *
 * On top of the engine it keeps four promises to the views: a seek waits
 * until the media is buffered and is retried until the engine is within a
 * second of the target; an error is reported once per media, with a text key
 * the views show; an end without any played position is not an end; media
 * that plays goes on playing once the engine has buffered it.
 *
 * GUI thread only; the engine's signals arrive directly on it.
 */
class QtMediaPlayer : public MediaPlayer
{
    Q_OBJECT

public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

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
    void setPlaybackRate(qreal rate) override;
    void setVolume(int volume) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private slots:
    void onDurationChanged(qint64 duration);
    void onPositionChanged(qint64 position);
    void onMetaDataChanged();
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onStateChanged(QMediaPlayer::State state);
    void checkError();
    void playEnd();

private:
    // Media was added or selected: it may load, fail and end again.
    void startNewMedia();
    void playOnOnceBuffered();
    void noteEngineStarted();
    void sendLoadedOnce();
    void removeVideoWidget();

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QMediaPlaylist> m_playlist;
    QMediaPlayer::State m_state = QMediaPlayer::StoppedState;
    qint64 m_duration = 0;
    qint64 m_pendingSeek = -1;
    qint16 m_seekRetries = 0;
    bool m_positionSeen = false;
    bool m_loadedSent = false;
    // The engine called the media loaded or buffered, and its pipeline has
    // started: both are needed before the views hear it is loaded.
    bool m_mediaReady = false;
    bool m_engineStarted = false;
    QPointer<QWidget> m_canvas;
    // A child of the canvas, so deleting the canvas deletes it too.
    QPointer<QVideoWidget> m_videoWidget;
    bool m_errorReported = false;
    bool m_ended = false;
    qreal m_playbackRate = 1.0;
};
