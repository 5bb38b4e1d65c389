#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

/*
 * The abstract media player the audio and video views drive, whatever engine
 * plays the media. Positions, durations and start positions are
 * milliseconds; states are QMediaPlayer's (0 stopped, 1 playing, 2 paused).
 * The creator owns a player and deletes it. GUI thread, except where an
 * implementation says otherwise for signal_outputVideoData.
 */
class MediaPlayer : public QObject
{
    Q_OBJECT

public:
    // The frame format code of enableOutputVideoData and of
    // signal_outputVideoData; the system asks only for 4 (32 bits a pixel,
    // width x height x 4 bytes, the window snapshot provider's byte order).
    enum PixelFormat {
        PixelFormat_Unknown = 0,
        PixelFormat_BGRA32 = 4,
    };

    // A new player, owned by the caller; never null. "Zego" and "QxOverlay"
    // give those players. Any other name picks a document player: the name
    // given, else the one last asked for by name (local data
    // "coreMediaPlayer", saved whenever the choice changes), else the
    // parameter "mediaPlayer". Names are case-sensitive; an unknown one, or
    // an engine that cannot start, gives the Qt player.
    static MediaPlayer *createPlayer(const QString &name);

    MediaPlayer() = default;
    ~MediaPlayer() override = default;

public slots:
    virtual void setCanvas(QWidget *canvas) = 0;
    virtual void setCanvasVisible(bool visible) = 0;
    virtual QWidget *canvas() const = 0;
    virtual void setFillMode(Qt::AspectRatioMode mode) = 0;
    virtual void setMute(bool mute) = 0;
    virtual QString playerName() const = 0;
    virtual void setPlaylistIndex(int index) = 0;
    virtual void clearPlaylist() = 0;
    virtual void addToPlaylist(const QStringList &urls) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 position) = 0;
    virtual void setStartPosition(qint64 position) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual void setNotifyInterval(int interval) = 0;
    virtual QString currentMediaUrl() const = 0;
    virtual QMediaPlayer::State playerState() const = 0;
    virtual bool isName(const QString &name) const = 0;
    virtual bool buffered() const = 0;
    virtual bool needDownload() { return false; }
    virtual bool isMediaReady() { return false; }
    virtual void enableOutputVideoData(bool enable, MediaPlayer::PixelFormat format)
    {
        Q_UNUSED(enable)
        Q_UNUSED(format)
    }
    virtual bool isValid() { return true; }
    virtual void setPlaybackRate(qreal rate) { Q_UNUSED(rate) }
    virtual void setVolume(int volume) { Q_UNUSED(volume) }
    virtual int getVolume() { return 100; }

signals:
    void signal_positionChanged(qint64 position);
    void signal_durationChanged(qint64 duration);
    void signal_loaded();
    void signal_playStateChanged(QMediaPlayer::State newState, QMediaPlayer::State oldState);
    void signal_error(int error, const QString &msg);
    void signal_errorResumed(int error);
    void signal_playEnd();
    void signal_networkResumed();
    // The pixels live for the emission only: connect directly and copy them.
    void signal_outputVideoData(const char *data, int width, int height, int format);
    void signal_downloadingMedia();
    void signal_mediaDownloaded();
    void signal_mediaDownloadError(int error, const QString &errorString);
};
