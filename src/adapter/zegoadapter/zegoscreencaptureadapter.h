#pragma once

#include "adapter/zegoadapter/zegocaptureadapter.h"

#include <zegoscreencapture.h>
#include <zegovideocapture.h>

#include <QMutex>
#include <QRect>
#include <QVector>

#include <functional>
#include <memory>

/*
 * Publishes a screen, a window or a screen area, or the snapshots of one of
 * the program's widgets, on the kit's auxiliary publish channel (1). Pixels
 * always reach the kit through the external video source of that channel:
 * from the screen-capture library (the default source), optionally covered
 * by an overlay provider's snapshot, or from an external screen provider,
 * which then replaces the library.
 *
 * Operations and slots run on the GUI thread. The library raises frames and
 * errors on its own threads: the frame path takes m_frameLock around the
 * overlay provider and the composition buffer, which the GUI thread sets.
 */
class ZegoScreenCaptureAdapter : public ZegoCaptureAdapter, public IScreenCapture
{
    Q_OBJECT

public:
    explicit ZegoScreenCaptureAdapter(ZegoStreamContext *context);
    ~ZegoScreenCaptureAdapter() override;

    void setEncodedParameters(int bitrate, int fps) override;
    void setEncodedResolution(const QSize &resolution) override;
    void start() override;
    void stop() override;
    void reset() override;
    void startPublish() override;
    void stopPublish() override;

    void setCaptureContent(const _CaptureContent &content) override;
    void updateCaptureScreen(const QPoint &position, const QSize &size) override;
    void setAudioSpeakerCapture(bool capture, const char *deviceId) override;
    void setExternalScreenProvider(WindowSnapShotProvider *provider) override;
    void
    EnumScreenShareCaptureSourceInfoList(QVector<ScreenShareCaptureSourceInfo> &screens,
                                         QVector<ScreenShareCaptureSourceInfo> &windows) override;
    void SetScreenCaptureTarget(ScreenShareCaptureSourceType type,
                                const QString &id,
                                QRect rect) override;
    void AddExculudeShareWindow(const QVector<unsigned long long> &windowIds) override;
    void AddExculudeShareWindow(unsigned long long windowId) override;
    void RemoveExcludedShareWindow(unsigned long long windowId) override;
    void RemoveAllExcludedShareWindow() override;
    void AddIncludedShareWindow(const QVector<unsigned long long> &windowIds) override;
    void AddIncludedShareWindow(unsigned long long windowId) override;
    void RemoveIncludedShareWindow(unsigned long long windowId) override;
    void RemoveAllIncludedShareWindow() override;
    void setWindowScreenProvider(WindowSnapShotProvider *provider) override;

    // Configures the library for the stored target and the auxiliary
    // channel's encoder for it.
    void updateCaptureScreen();
    void startDefaultScreenCapture();
    void stopDefaultScreenCapture();

    // Both sides rounded down to a multiple of 4.
    static QSize normalizeScreenEncodedResolution(const QSize &size);
    // The bitrate the screen share may use at most for this many pixels.
    static int calcBitrateByResolution(const QSize &size);

    // Where a frame goes: the auxiliary channel's external device, which
    // drops it (false) while the kit does not capture.
    using FrameSink = std::function<bool(const char *data,
                                         int length,
                                         const AVE::VideoCaptureFormat &format,
                                         unsigned long long referenceTime,
                                         unsigned int referenceTimeScale)>;
    // Replaces the external device as the frames' destination; only while
    // stopped (tests).
    void setFrameSink(FrameSink sink);
    // A library frame, on the library's capture thread: handed on as it is,
    // or under the overlay provider's latest snapshot.
    void deliverLibraryFrame(const void *data,
                             unsigned int length,
                             const ZegoScreenCaptureVideoCaptureFormat &format,
                             unsigned long long referenceTime,
                             unsigned int referenceTimeScale);

    // Restart delays are multiplied by this (tests).
    void setTimeScale(double scale) { m_timeScale = scale; }

    // Largest snapshot the overlay may bring, in pixels.
    static constexpr qint64 maxOverlayPixels = 25000000;
    static constexpr int initialBufferCapacity = 1920 * 1080 * 4;
    static constexpr int restartDelayMs = 1000;
    static constexpr int maxCaptureRestarts = 5;

public slots:
    void onScreenCaptureError(int errorCode, const QString &errorName);
    void onUnlockDesktop();
    void onLockDesktop();
    void onExternalScreenProviderDataAvailable();

private:
    bool _init();
    bool _startCaputerScreen();
    bool _uninit();
    // The library's errors and the desktop's lock and unlock, while the
    // library captures.
    void watchCaptureEvents(bool watch);
    // The composition buffer and its capacity in bytes; m_frameLock held.
    unsigned char *getWindowScreenBuffer(int &capacity);
    // Replaces (and frees) the composition buffer; m_frameLock held.
    void setWindowScreenBuffer(unsigned char *buffer, int capacity);
    // Encode size, bitrate and frame rate of the auxiliary channel.
    void applyAuxiliaryEncoder(const QSize &encodeSize);
    void applyCaptureTarget();
    void startExternalProvider();
    void stopExternalProvider();
    void restartCapture();
    bool keepsCameraOn() const;
    int scaledMs(int milliseconds) const;

    ScreenShareCaptureSourceType m_targetType = ScreenShareCaptureSourceTypeNone;
    QString m_targetId;
    QRect m_captureRect;
    QVector<unsigned long long> m_excludedWindows;
    QVector<unsigned long long> m_includedWindows;
    int m_lastCaptureError = 0;
    int m_captureRestartCount = 0;
    bool m_desktopUnlocked = true;
    // Guards the overlay provider and the composition buffer between the
    // GUI thread and the library's frame thread.
    QMutex m_frameLock;
    std::unique_ptr<unsigned char[]> m_compositionBuffer;
    int m_compositionCapacity = initialBufferCapacity;
    double m_timeScale = 1.0;
    FrameSink m_frameSink;
};
