#pragma once

#include "mediaplayer.h"
#include "playlist4qtav.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>

class BigFileDownloader;

// The record that names the file an overlay plays, handed to the engine by
// address. Its layout is the engine's: 5176 bytes, the rest zero.
struct QxOverlayFileConfig
{
    // UTF-8, NUL-terminated.
    char path[4120];
    // 100.0, never changed.
    float rate;
    char reserved1[12];
    // 100.0, or 0 while muted.
    float volume;
    char reserved2[1036];
};
static_assert(sizeof(QxOverlayFileConfig) == 5176, "the engine's record size");
static_assert(offsetof(QxOverlayFileConfig, rate) == 4120, "the engine's record layout");
static_assert(offsetof(QxOverlayFileConfig, volume) == 4136, "the engine's record layout");

// What the engine tells of a running overlay on each poll: seconds, and two
// flags that are non-zero once set.
struct QxOverlayFileProgress
{
    float length;
    float position;
    unsigned char finished;
    unsigned char reserved1;
    unsigned char started;
    unsigned char reserved2;
};
static_assert(sizeof(QxOverlayFileProgress) == 12, "the engine's record size");
static_assert(offsetof(QxOverlayFileProgress, started) == 10, "the engine's record layout");

/*
 * The media engine's object that plays files as overlays, in the order of
 * its interface. Overlay ids above 0 name a running overlay. The player
 * never calls the two operations between seeking and updating; they stand
 * there because the engine's interface has them there.
 */
class QxOverlayEngine
{
public:
    // The overlay id, below 1 when the file cannot be played.
    virtual int startOverlayFile(QxOverlayFileConfig *config) = 0;
    virtual void stopOverlayFile(int overlayId) = 0;
    // Seconds from the start of the media.
    virtual void seekOverlayFile(int overlayId, float position) = 0;
    virtual void reservedOverlayOperation1(int overlayId) { Q_UNUSED(overlayId) }
    virtual void reservedOverlayOperation2(int overlayId) { Q_UNUSED(overlayId) }
    // Applies a changed record (the volume).
    virtual void updateOverlayFile(int overlayId, QxOverlayFileConfig *config) = 0;
    virtual void pauseOverlayFile(int overlayId) = 0;
    virtual void resumeOverlayFile(int overlayId) = 0;
    virtual void getOverlayFileProgress(int overlayId, QxOverlayFileProgress *progress) = 0;

protected:
    ~QxOverlayEngine() = default;
};

// How the engine's object reaches a player that plays through it.
class IQxOverlayPlayProxy
{
public:
    // Not owned; it must outlive the player or be replaced first.
    virtual void setOverlayEngine(QxOverlayEngine *engine) = 0;

protected:
    ~IQxOverlayPlayProxy() = default;
};

#define IQxOverlayPlayProxy_iid "IQxOverlayPlayProxy"
Q_DECLARE_INTERFACE(IQxOverlayPlayProxy, IQxOverlayPlayProxy_iid)

/*
 * The player that does not decode: it brings the media file into the local
 * "media" cache first (a copy linked there, a complete download, or a new
 * download, possibly the lesson courseware downloader's own), then has the
 * engine's object play the local file and polls its progress on a timer.
 *
 * Cache names, with the MD5 of the URL as key and "mp3" or "mp4" as kind:
 * "<key>.link" holds the path of a copy made elsewhere, "<key>.<kind>" is a
 * download under way or left unfinished, "s_<key>.<kind>" a complete one.
 *
 * Without an engine, play, pause, stop, seek and mute do nothing; the cache
 * and the download signals work all the same. GUI thread; downloads report
 * through queued signals.
 */
class QxOverlayMediaPlayer : public MediaPlayer, public IQxOverlayPlayProxy
{
    Q_OBJECT
    Q_INTERFACES(IQxOverlayPlayProxy)

public:
    QxOverlayMediaPlayer();
    ~QxOverlayMediaPlayer() override;

    void setOverlayEngine(QxOverlayEngine *engine) override { m_engine = engine; }

    void setCanvas(QWidget *canvas) override;
    void setCanvasVisible(bool visible) override;
    QWidget *canvas() const override { return m_canvas; }
    void setFillMode(Qt::AspectRatioMode mode) override { Q_UNUSED(mode) }
    void setMute(bool mute) override;
    QString playerName() const override { return QStringLiteral("QxOverlay"); }
    void setPlaylistIndex(int index) override;
    void clearPlaylist() override;
    // Only the first entry counts: a local path, or an http(s) URL looked up
    // in the cache and downloaded when it is not there.
    void addToPlaylist(const QStringList &urls) override;
    void play() override;
    void pause() override;
    // Ends play like a natural end, with signal_playEnd.
    void stop() override;
    void seek(qint64 position) override;
    void setStartPosition(qint64 position) override;
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    // At least 100 ms.
    void setNotifyInterval(int interval) override;
    QString currentMediaUrl() const override { return m_currentUrl; }
    QMediaPlayer::State playerState() const override { return m_state; }
    bool isName(const QString &name) const override { return name == playerName(); }
    bool buffered() const override { return m_started; }
    bool needDownload() override { return true; }
    bool isMediaReady() override { return m_mediaReady; }
    void setPlaybackRate(qreal rate) override { Q_UNUSED(rate) }
    void setVolume(int volume) override { Q_UNUSED(volume) }
    int getVolume() override { return 100; }

    // The cache names of url, for the player and whoever shares its cache.
    static QString cacheKind(const QString &url);
    static QString linkFilePath(const QString &folder, const QString &url);
    static QString downloadFilePath(const QString &folder, const QString &url);
    static QString completeFilePath(const QString &folder, const QString &url);

private Q_SLOTS:
    void onCorePlayStart();
    void onCorePlayEnd();
    void onCorePlayError(int code);
    void timerEvent(QTimerEvent *event) override;
    void onFileDownloaded(QString localFilePath);
    void onFileDownloadError(int error, QString errorString);

private:
    // True when the media is local: an existing file, a linked copy or a
    // complete download.
    bool findLocalMedia(const QString &url, QString *localPath) const;
    void startDownload(const QString &url, const QString &folder);
    void releaseDownloader();
    void connectDownloader(BigFileDownloader *downloader);
    void selectLocalMedia(const QString &localPath);
    void openFile(const QString &file);
    void startPollTimer();
    void killPollTimer();
    void setState(QMediaPlayer::State state);
    void playEnd();
    void reset();

    QxOverlayEngine *m_engine = nullptr;
    QMediaPlayer::State m_state = QMediaPlayer::StoppedState;
    QString m_currentUrl;
    PlayList4QtAV m_playlist;
    int m_overlayId = 0;
    QxOverlayFileConfig m_config;
    QxOverlayFileProgress m_progress;
    qint64 m_duration = 0;
    qint64 m_position = 0;
    qint64 m_startPosition = 0;
    int m_notifyInterval = 1000;
    bool m_started = false;
    int m_pollTimer = 0;
    QPointer<QWidget> m_canvas;
    QPointer<BigFileDownloader> m_downloader;
    bool m_mediaReady = false;
    bool m_downloaderShared = false;
};
