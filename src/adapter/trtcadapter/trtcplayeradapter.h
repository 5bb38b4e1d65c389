#pragma once

#include "adapter/captureadapter.h"

#include <trtccloud.h>

#include <QPointer>
#include <QString>

class TRtcStreamContext;

/*
 * Plays one remote user's camera or screen video into a seat's frame. The
 * kit draws the picture itself: the adapter only tells it which user's main
 * or sub video goes into which native view, and which of the user's audio
 * and video to receive. The kit receives every user's audio from the join
 * on; the adapter can only mute it.
 *
 * The engine tells the adapter whether the user's video is available
 * (render()); only render() starts or stops the kit's view. Belongs to its
 * caller; registered with the engine while it has a stream. GUI thread only.
 */
class TRtcPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT

public:
    explicit TRtcPlayerAdapter(TRtcStreamContext *context);
    ~TRtcPlayerAdapter() override;

    void setStream(const QString &url, StreamType type) override;
    void setVideoFrame(const QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override { return !m_stopped; }
    bool isPaused() override { return m_paused; }
    int getMediaStatus() override { return 0; }
    void resize() override {}
    void controlPlay(StreamType type) override;

    // The user's video became available or went: stops the kit's view and,
    // while playing and available, starts it again into the frame.
    void render(const QString &uid, bool available);

    // The remote user this adapter has rendered; empty before the first
    // render().
    QString renderedUserId() const { return m_userId; }
    // The engine goes away: the adapter forgets it and calls no kit.
    void detachContext() { m_context = nullptr; }

    // Whether a stream id names a screen share (its number has the bit 4).
    static bool isSubStream(const QString &streamId);
    // Whether a stream id names one of the class's mixes (its last number
    // 7 or 5): the kit's room gives a mix as a user of its own, named by
    // the id without that number.
    static bool isMix(const QString &streamId);
    // The user-id part of a stream id, before its first "_"; a mix's, before
    // its last.
    static QString userOf(const QString &streamId);
    // The number after "_" (a mix's last one); -1 when there is none.
    static int numberOf(const QString &streamId);

private:
    trtc::ITRTCCloud *kit() const;
    trtc::TRTCVideoStreamType kitStreamType() const;
    trtc::TXView nativeView() const;
    void reportState(const char *state) const;

    QPointer<TRtcStreamContext> m_context;
    bool m_stopped = true;
    bool m_paused = false;
    // The remote user the adapter renders, and its video availability as
    // render() last heard it: -1 not known yet, 0 unavailable, 1 available.
    QString m_userId;
    int m_available = -1;
};
