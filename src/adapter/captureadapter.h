#pragma once

#include "adapter/screensharetypes.h"
#include "model/classtypes.h"

#include <QFrame>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QVector>

class WindowSnapShotProvider;

// Names of the screen-capture library's error codes, by code: 1
// "CaptureErrorUnexpected" to 4 "CaptureErrorCaptureFunctionFailed"; entry 0
// is "Unknown". Read-only, so any thread may read it.
extern const QString g_CaptureErrors[5];
// The name of a screen-capture error code; "Unknown" outside 1-4.
QString captureErrorName(int errorCode);

/*
 * One local stream an engine publishes (camera or screen): its devices,
 * encoder settings, publish ids and switches. The engine that created the
 * adapter owns it; boards hold it in a QPointer. GUI thread only.
 */
class CaptureAdapter : public QObject
{
    Q_OBJECT

public:
    CaptureAdapter();
    ~CaptureAdapter() override;

    virtual void setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId);
    virtual void setEncodedParameters(int bitrate, int fps);
    virtual void setEncodedResolution(const QSize &resolution);
    // The stream ids the adapter publishes to.
    virtual void addPublishUrl(const QString &streamId) = 0;
    virtual void removePublishUrl(const QString &streamId) = 0;
    virtual void clearPublishUrl() = 0;
    virtual void enablePreview(bool enable);
    virtual void enableVideo(bool enable);
    virtual void enableAudio(bool enable);
    // Sends or holds the published media.
    virtual void setSendStreamEnabled(bool enable) = 0;
    virtual bool hasPublishUrl(const QString &streamId) = 0;
    // The one stream id the adapter publishes to; empty while it has none, and
    // in engines whose adapters keep several.
    virtual QString publishStreamId() const { return QString(); }
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isStoped() = 0;
    virtual void close() = 0;
    virtual void resetPreview() {}
    virtual void takeSnapShot() = 0;
    // Back to the settings of a fresh adapter; only while it is stopped.
    virtual void reset();
    virtual int getEncodedFps() { return m_fps; }
    virtual int getEncodedBitrate() { return m_bitrate; }
    // The size the adapter encodes at; a side of 0 or less while unknown.
    QSize encodedResolution() const { return m_encodedResolution; }
    // The camera and the microphone the adapter publishes with (the ids of
    // setDeviceId), and whether its sound is switched on.
    QString videoDeviceId() const { return m_videoDeviceId; }
    QString audioDeviceId() const { return m_audioDeviceId; }
    bool isAudioEnabled() const { return m_audioEnabled; }

signals:
    void exception(int errorCode, const QString &message);
    void recordFinished(const QString &dataFileName);
    void networkResumed();
    // The level (a StreamVolumeLevel) of the local sound.
    void signal_volumeIndicationChanged(int volumeIndication);
    void signal_screenCaptureError(int errorCode, const QString &message);
    void signal_captureStop();

protected:
    QString m_audioDeviceId;
    QString m_videoDeviceId;
    bool m_videoEnabled = true;
    bool m_audioEnabled = true;
    int m_bitrate = 0;
    int m_fps = 0;
    QSize m_encodedResolution{-1, -1};
    // True while the adapter does not run; kept by the engines.
    bool m_stopped = true;
    bool m_previewEnabled = true;
    bool m_sendStreamEnabled = false;
};

/*
 * The second base of every camera adapter: where the camera's preview is
 * shown. A frame reference is weak: a deleted frame reads as no frame.
 * Callers reach it by a dynamic cast from the CaptureAdapter; never deleted
 * through this type.
 */
class ICameraCapture
{
public:
    virtual void setCaptureResolution(const QSize &resolution);
    // Engines override it to hand the frame to their kit, after the base.
    virtual void setPreviewFrame(QFrame *frame);
    // Shows the preview in a device test's frame for a while: a null frame
    // ends it. While a seat shows the preview, the seat keeps it and the
    // test's frame shows a copy of its picture (each kit draws a camera into
    // one view); otherwise the preview moves to the test's frame and goes
    // back to the frame it was shown in before.
    virtual void setTestPreviewFrame(QFrame *frame);
    virtual void restartCamera() = 0;
    virtual void releasePreviewFrames();
    virtual void setBeautifulEffectParams(const QString &) {}
    virtual void updatePaintAttribute(bool paintOnScreen);

    QFrame *previewFrame() const { return m_previewFrame; }
    QSize captureResolution() const { return m_captureResolution; }

protected:
    ICameraCapture() = default;
    ~ICameraCapture();

    // How an engine's setPreviewFrame begins: while a device test's frame
    // shows the preview, another frame is only kept for when the test ends;
    // the same frame changes nothing. Otherwise the frame becomes the
    // preview frame and filter stops watching the old one: true.
    bool replacePreviewFrame(QFrame *frame, QObject *filter);

    // An engine captures at this size when both sides are positive.
    QSize m_captureResolution{0, 0};
    QPointer<QFrame> m_previewFrame;
    QPointer<QFrame> m_testPreviewFrame;
    // The preview frame to go back to once the test frame is cleared.
    QPointer<QFrame> m_savedPreviewFrame;
    // A test frame was set and not cleared since, even if it is deleted.
    bool m_showingTestFrame = false;
    // The copy of the seat's picture in a device test's frame.
    QPointer<QWidget> m_previewCopy;
    bool m_paintOnScreen = false;
};

/*
 * The second base of every screen adapter: what part of the screen, which
 * windows and which snapshot providers it captures. Callers reach it by a
 * dynamic cast from the CaptureAdapter; never deleted through this type.
 * The window-list operations do nothing in an engine without window lists.
 */
class IScreenCapture
{
public:
    virtual void setCaptureContent(const _CaptureContent &content) = 0;
    virtual void updateCaptureScreen(const QPoint &position, const QSize &size) = 0;
    virtual void resetCaptureContent();
    // Mixes the computer's own sound into the share, or stops it.
    virtual void setAudioSpeakerCapture(bool capture, const char *deviceId) = 0;
    // While set, the provider is the only frame source; not owned.
    virtual void setExternalScreenProvider(WindowSnapShotProvider *provider);
    virtual void
    EnumScreenShareCaptureSourceInfoList(QVector<ScreenShareCaptureSourceInfo> &screens,
                                         QVector<ScreenShareCaptureSourceInfo> &windows);
    virtual void
    SetScreenCaptureTarget(ScreenShareCaptureSourceType type, const QString &id, QRect rect);
    virtual void AddExculudeShareWindow(const QVector<unsigned long long> &windowIds);
    virtual void AddExculudeShareWindow(unsigned long long windowId);
    virtual void RemoveExcludedShareWindow(unsigned long long windowId);
    virtual void RemoveAllExcludedShareWindow();
    virtual void AddIncludedShareWindow(const QVector<unsigned long long> &windowIds);
    virtual void AddIncludedShareWindow(unsigned long long windowId);
    virtual void RemoveIncludedShareWindow(unsigned long long windowId);
    virtual void RemoveAllIncludedShareWindow();
    // Laid over the captured screen; not owned.
    virtual void setWindowScreenProvider(WindowSnapShotProvider *provider);

    // The size of the captured area; a side of -1 reaches the screen's edge.
    QSize captureSize() const { return m_captureContent.screenSize; }
    // The capture area of the primary screen as it looks now.
    QImage takeScreenSnapshot() const;

protected:
    IScreenCapture() = default;
    ~IScreenCapture() = default;

    // Position and size are the capture area; a size of -1 reaches the edge.
    _CaptureContent m_captureContent;
    WindowSnapShotProvider *m_externalScreenProvider = nullptr;
    WindowSnapShotProvider *m_windowScreenProvider = nullptr;
};

/*
 * One remote stream played into a frame. It belongs to the board that
 * created it. GUI thread only.
 */
class PlayerAdapter : public QObject
{
    Q_OBJECT

public:
    // Engines ignore a mode they do not know, so any int is a valid value.
    enum FillMode : int {
        FillMode_Fill = 0, // fills the frame, cropping the picture
        FillMode_Fit = 1,  // shows the whole picture
    };

    PlayerAdapter();
    ~PlayerAdapter() override;

    virtual void setStream(const QString &streamId, StreamType type) = 0;
    virtual void setVideoFrame(const QFrame *frame) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause(bool pause) = 0;
    virtual bool isPlaying() = 0;
    virtual bool isPaused() = 0;
    virtual int getMediaStatus() = 0;
    virtual void resize() = 0;
    // Which parts of the stream play: StreamType flags, 0 for all.
    virtual void controlPlay(StreamType mask);
    virtual void setFillMode(const FillMode &) {}
    virtual int getReceivedBitrate() { return 0; }
    virtual void updatePaintAttribute(bool paintOnScreen);
    // What the played stream carries, as the player was set up.
    StreamType streamType() const { return StreamType(m_streamType); }
    QString streamId() const { return m_streamId; }
    // The frame the player draws into; null when none.
    QWidget *videoFrame() const { return m_videoFrame; }

    // Whether the sound and the picture of the stream should play under the
    // play control mask.
    void evaluatePlayingStream(bool &playAudio, bool &playVideo) const;

signals:
    void signal_playerStart(const PlayerAdapter *player);
    void signal_playerStop(const PlayerAdapter *player);
    void signal_playerPaused(const PlayerAdapter *player, bool paused);
    void signal_playerError(const PlayerAdapter *player, int errorCode, const QString &message);
    void signal_playerStatusChanged(const PlayerAdapter *player, int status);
    void signal_volumeIndicationChanged(int volumeIndication);

protected:
    QPointer<QWidget> m_videoFrame;
    QString m_streamId;
    // What the played stream carries, and what of it should play.
    int m_streamType = StreamType_None;
    int m_playControlMask = StreamType_None;
};
