#pragma once

#include "adapter/captureadapter.h"

#include <QPointer>

class ZegoPlayerAdapter;
class ZegoStreamContext;

/*
 * Holds one of the kit's play channels for as long as it exists and plays a
 * remote stream on it. Made by the ZEGO engine for a ZegoPlayerAdapter that
 * starts playing; the engine may delete it on shut-down. GUI thread only.
 */
class ZegoPlayerAdapterInner : public PlayerAdapter
{
    Q_OBJECT

public:
    ZegoPlayerAdapterInner(ZegoStreamContext *context, int index);
    ~ZegoPlayerAdapterInner() override;

    void setStream(const QString &streamId, StreamType type) override;
    void setVideoFrame(const QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override;
    int getMediaStatus() override;
    void resize() override;
    void controlPlay(StreamType mask) override;
    void setFillMode(const FillMode &mode) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int playIndex() const { return int(m_playIndex); }
    QString streamId() const { return m_streamId; }

    // The wait before a failed play is tried again; tests shorten it.
    static constexpr int defaultRetryDelayMs = 1000;
    static void setRetryDelayMs(int ms);
    // The facade that plays through this adapter: the engine reports the
    // stream's sound level under it.
    ZegoPlayerAdapter *owner() const { return m_owner; }
    void setOwner(ZegoPlayerAdapter *owner) { m_owner = owner; }

public slots:
    // The kit's result of a play, for any stream.
    void onPlayStateUpdated(const QString &channelId, const QString &streamId, int state);
    // Plays the stored stream again, a retry of the tries under way.
    void doPlay();
    // Plays the stored stream with every retry before it: a new stream, a
    // player started again, or the publisher's notice that the stream is
    // there, also after the player gave up on it.
    void startTries();
    void stopPlayStream(const QString &streamId);

private:
    void updateViewMode();
    // Hands the stored frame to the kit again (after a detach).
    void attachFrame();
    void detachView();

    QPointer<ZegoStreamContext> m_context;
    const unsigned int m_playIndex;
    bool m_stopped = true;
    bool m_kitPlaying = false;
    FillMode m_fillMode = FillMode_Fill;
    int m_retryCount = 0;
    ZegoPlayerAdapter *m_owner = nullptr;
};

/*
 * The ZEGO engine's player as the boards get it: it remembers the stream,
 * frame, fill mode and what should play, and takes a kit play channel (an
 * inner adapter) only while it plays. Belongs to its caller. GUI thread only.
 */
class ZegoPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT

public:
    explicit ZegoPlayerAdapter(ZegoStreamContext *context);
    ~ZegoPlayerAdapter() override;

    void setStream(const QString &streamId, StreamType type) override;
    void setVideoFrame(const QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool pause) override;
    bool isPlaying() override;
    bool isPaused() override;
    int getMediaStatus() override;
    void resize() override;
    void controlPlay(StreamType mask) override;
    void setFillMode(const FillMode &mode) override;

    // The kit play channel in use; -1 while idle.
    int playIndex() const { return m_inner ? m_inner->playIndex() : -1; }

private:
    QPointer<ZegoStreamContext> m_context;
    // The engine deletes its inner adapters when it shuts down, facades or
    // not: the guard then reads null and the facade is idle.
    QPointer<ZegoPlayerAdapterInner> m_inner;
    FillMode m_fillMode = FillMode_Fill;
};
