#pragma once

#include "mediaplayer.h"

#include <QPointer>
#include <QWidget>

/*
 * The player that downloads the media into a local cache and has the media
 * engine play the file as an overlay. Not built yet beyond its name and
 * kind: it plays nothing, never has its media ready and sends no signal, so
 * a view waits for a download that does not come rather than for playback
 * that would never start.
 */
class QxOverlayMediaPlayer : public MediaPlayer
{
    Q_OBJECT

public:
    QxOverlayMediaPlayer() = default;

    void setCanvas(QWidget *canvas) override { m_canvas = canvas; }
    void setCanvasVisible(bool visible) override { Q_UNUSED(visible) }
    QWidget *canvas() const override { return m_canvas; }
    void setFillMode(Qt::AspectRatioMode mode) override { Q_UNUSED(mode) }
    void setMute(bool mute) override { Q_UNUSED(mute) }
    QString playerName() const override { return QStringLiteral("QxOverlay"); }
    void setPlaylistIndex(int index) override { Q_UNUSED(index) }
    void clearPlaylist() override {}
    void addToPlaylist(const QStringList &urls) override { Q_UNUSED(urls) }
    void play() override {}
    void pause() override {}
    void stop() override {}
    void seek(qint64 position) override { Q_UNUSED(position) }
    void setStartPosition(qint64 position) override { Q_UNUSED(position) }
    qint64 position() const override { return 0; }
    qint64 duration() const override { return 0; }
    void setNotifyInterval(int interval) override { Q_UNUSED(interval) }
    QString currentMediaUrl() const override { return {}; }
    QMediaPlayer::State playerState() const override { return QMediaPlayer::StoppedState; }
    bool isName(const QString &name) const override { return name == playerName(); }
    bool buffered() const override { return false; }
    bool needDownload() override { return true; }

private:
    QPointer<QWidget> m_canvas;
};
