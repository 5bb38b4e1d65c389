#pragma once

#include "adapter/captureadapter.h"

#include <vekmediasdk.h>

#include <QMutex>
#include <QPointer>
#include <QString>

#include <memory>

class QxPlayerAdapter;
class QxStreamContext;

/*
 * What the framework's player object tells of its stream, on the
 * framework's threads: errors and statuses become the adapter's own signals
 * (queued to the adapter's thread), statistics and the sound level are kept
 * under the adapter's lock.
 */
class QxPlayerCallback : public VekMediaSdk::IPlayerCallback
{
public:
    explicit QxPlayerCallback(QxPlayerAdapter *adapter)
        : m_adapter(adapter)
    {}

    void OnPlayError(int code) override;
    void OnPlayStatus(int status, void *data) override;
    void OnPlayerStaticInfo(VekMediaSdk::PlayMediaStatistics *statistics) override;
    void OnPlayerRealTimeVolumeLevelChanged(int level) override;

private:
    QxPlayerAdapter *const m_adapter;
};

/*
 * Plays one remote RTMP stream of the maker's engine into a seat's frame,
 * through one player object of the framework that it owns (with its
 * callback) from construction to destruction. Follows the player's
 * statuses and errors, tries a failed stream again, and reports play
 * states.
 *
 * Made by QxStreamContext in a place of its player table; it belongs to
 * its caller and frees its place when it goes. GUI thread only, but for
 * the callback's entries named below.
 */
class QxPlayerAdapter : public PlayerAdapter
{
    Q_OBJECT

public:
    // The player's statuses and errors this system acts on.
    enum Status : int {
        StatusEndOfStream = 2002,
        StatusEndOfStreamToo = 2006,
        StatusBufferingStarted = 2012,
        StatusBufferingEnded = 2013,
        StatusPlaying = 2014,
    };
    enum Error : int {
        ErrorNone = 0,
        ErrorDelivering = 1000, // the stream delivers data
        ErrorConnectFailed = 1001,
        ErrorStreamNotFound = 1002,
        ErrorEndOfStream = 1006,
        ErrorDisconnected = 1007,
    };

    // The wait before a failed stream is played again; tests shorten it.
    static constexpr int defaultRetryDelayMs = 2000;
    static void setRetryDelayMs(int milliseconds);

    QxPlayerAdapter(QxStreamContext *context, int index);
    ~QxPlayerAdapter() override;

    void setStream(const QString &url, StreamType type) override;
    void setVideoFrame(const QFrame *frame) override;
    void play() override;
    void stop() override;
    void pause(bool) override {}
    bool isPlaying() override;
    bool isPaused() override { return false; }
    int getMediaStatus() override { return 0; }
    void resize() override;
    void controlPlay(StreamType type) override;
    void setFillMode(const FillMode &mode) override;
    int getReceivedBitrate() override;

    int index() const { return m_index; }
    int lastErrorCode() const { return m_lastErrorCode; }
    // The last statistics the player sent; zeroed while not playing. A
    // stream that shows data counts as delivering (error code 1000).
    VekMediaSdk::PlayMediaStatistics getPlayMediaStatistics();
    // Buffering events since the previous call; 0 while not playing.
    int getBufferNullCount();
    // The engine goes away before the player: the player stops, gives the
    // framework its object back and calls on neither again.
    void detachContext();

    // Callback threads.
    void firstVideoFrameDecoded();
    void storeStatistics(const VekMediaSdk::PlayMediaStatistics &statistics);
    void storeRealTimeVolume(int level);
    // The address as the callback threads read it.
    QString callbackUrl() const;

signals:
    // A player error, also raised by the adapter itself (1000, 1006).
    void signal_error(int errorCode);

public slots:
    void setVolume(int volume);
    int getRealTimeVolume();
    void onError(int code);
    void onStatus(const PlayerAdapter *player, int status);
    void retryPlay();
    void doPlay();

private:
    void applyView(bool log);
    void playerStop();
    void playerPlay();
    void reportState(const char *state, int code = 0) const;
    void releasePlayerObject();

    QPointer<QxStreamContext> m_context;
    const int m_index;
    VekMediaSdk::ILivePlayer *m_player = nullptr;
    std::unique_ptr<QxPlayerCallback> m_callback;
    bool m_playing = false;
    qint64 m_bufferingTotal = 0;
    qint64 m_bufferingTotalAtRead = 0;
    int m_lastErrorCode = ErrorDelivering;

    // Written by the framework's threads.
    mutable QMutex m_callbackLock;
    VekMediaSdk::PlayMediaStatistics m_statistics{};
    int m_realTimeVolume = 0;
    QString m_callbackUrl;
};
