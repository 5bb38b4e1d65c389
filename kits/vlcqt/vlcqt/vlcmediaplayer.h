#pragma once

#include "vlccommon.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <memory>

class VlcFrameStore;
class VlcVideoSurface;
class VlcAudio;
class VlcInstance;
class VlcMedia;
class VlcVideo;
class VlcVideoDelegate;
struct libvlc_media_player_t;

/*
 * One libVLC media player. Its events come on libVLC's threads and are
 * re-posted: every signal is emitted on the thread the player lives in (the
 * GUI thread). Pictures are decoded into memory of ours and painted in the
 * widget the video delegate names; without a delegate they are decoded and
 * dropped.
 *
 * Operations that stop the media (stop, open, a new media) wait for libVLC's
 * threads to let it go, as libVLC does.
 */
class VlcMediaPlayer : public QObject
{
    Q_OBJECT

public:
    explicit VlcMediaPlayer(VlcInstance *instance);
    ~VlcMediaPlayer() override;

    // Null when the instance had no libVLC.
    libvlc_media_player_t *core() const { return m_core; }
    VlcAudio *audio() const { return m_audio; }
    VlcVideo *video() const { return m_video; }

    // Makes the media the player's own: the player keeps no copy of it, and
    // reads currentMedia() through a guarded pointer.
    void openOnly(VlcMedia *media);
    // Opens the media and plays it.
    void open(VlcMedia *media);
    VlcMedia *currentMedia() const;

    Vlc::State state() const;
    // The time and length in milliseconds; 0 when unknown.
    int time() const;
    int length() const;

    // The delegate must stay alive while it is set: unset it before deleting
    // it. The one it replaces is released.
    void setVideoWidget(VlcVideoDelegate *widget);
    VlcVideoDelegate *videoWidget() const { return m_videoWidget; }
    // The picture being shown; null when none is.
    QImage shownPicture() const;

public slots:
    void play();
    void pause();
    void stop();
    void setTime(int time);
    void setPlaybackRate(float rate);

signals:
    void opening();
    void buffering(int buffer);
    void playing();
    void paused();
    void stopped();
    void end();
    void error();
    void timeChanged(int time);
    void lengthChanged(int length);
    void positionChanged(float position);
    // The number of video outputs: above 0 once the first picture is ready.
    void vout(int count);

private:
    void attachEvents();
    void detachEvents();
    void showLatestPicture();
    void onOutputEnded();
    void dropSurface();

    libvlc_media_player_t *m_core = nullptr;
    VlcAudio *m_audio;
    VlcVideo *m_video;
    QPointer<VlcMedia> m_media;
    VlcVideoDelegate *m_videoWidget = nullptr;
    QPointer<VlcVideoSurface> m_surface;
    std::unique_ptr<VlcFrameStore> m_frames;
};
