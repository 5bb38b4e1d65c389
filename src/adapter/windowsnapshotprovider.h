#pragma once

#include <QMediaPlayer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

// A source of raw 32-bit frames an engine pulls.
class ICapureImage
{
public:
    // With *data null the frame is handed out: *data points at its pixels,
    // valid until the next call. With *data set, width and height are the
    // caller's buffer's capacity in pixels and the frame is copied into it.
    virtual bool captureImage(uchar **data, int &width, int &height) = 0;

protected:
    ~ICapureImage() = default;
};

// One raw image of 4-byte pixels, rows packed without padding.
class DataBuffer
{
public:
    // Allocates width x height pixels; allocationFailed tells whether it worked.
    DataBuffer(int width, int height);
    // Describes someone else's pixels without owning them.
    DataBuffer(uchar *pixels, int width, int height);
    ~DataBuffer();
    DataBuffer(const DataBuffer &) = delete;
    DataBuffer &operator=(const DataBuffer &) = delete;

    // Copies rect of source (its rows width x 4 bytes apart) into this buffer,
    // which takes rect's size and grows when it is too small. The storage is
    // first filled with 0xFF. False when the rectangle does not lie inside the
    // source, or when storage is missing or cannot grow.
    bool copyDataFromImage2(const DataBuffer &source, const QRect &rect);
    // Resizes to width x height, reallocating only when the size changes.
    bool resize(int width, int height);
    QSize size() const { return QSize(width, height); }

    bool allocationFailed = false;
    bool ownsStorage = true;
    uchar *storage = nullptr;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int bytesPerPixel = 4;
    int length = 0;

private:
    bool allocate(int bytes);
    void release();
};

// Free buffers of the current frame size, kept for reuse.
class DataBufferPool
{
public:
    using Allocate = std::unique_ptr<DataBuffer> (*)(void *userData);

    DataBufferPool(Allocate allocate, void *userData);

    // A free buffer, or a new one; null when allocation fails.
    std::unique_ptr<DataBuffer> take();
    // Keeps the buffer for reuse, or frees it when more than maxFreeCount wait.
    void giveBack(std::unique_ptr<DataBuffer> buffer);

    static constexpr int maxFreeCount = 10;

private:
    QMutex m_mutex;
    std::vector<std::unique_ptr<DataBuffer>> m_free;
    Allocate m_allocate;
    void *m_userData;
};

/*
 * One widget area of a program window as a stream of frames: the window's
 * backing-store image is grabbed on a 60 ms timer, only after the widget has
 * repainted, and the newest three frames are kept. A playing video's frames
 * (the overlay video) can be drawn into every frame handed out.
 *
 * The timer and setWindow run on the GUI thread. captureImage and
 * overlayVideoFrameDataReceived may come from any thread: everything they
 * touch is guarded by the provider's recursive mutex.
 */
class WindowSnapShotProvider : public QObject, public ICapureImage
{
    Q_OBJECT

public:
    explicit WindowSnapShotProvider(QObject *parent = nullptr);
    ~WindowSnapShotProvider() override;

    // Chooses the area: captured's geometry, optionally scaled first to
    // scaleReference's size. Call it while stopped.
    void setWindow(const QWidget *captured, const QWidget *scaleReference = nullptr);
    void start();
    void stop();
    bool isRunning() const;
    // The widget setWindow chose; null when none or gone.
    QWidget *capturedWindow() const { return m_captureWindow; }

    bool captureImage(uchar **data, int &width, int &height) override;
    virtual void overlayVideoCanvasGeometryChanged(const QRect &globalRect);
    virtual void enableOverlayVideo(bool enable);
    virtual QSize frameSize();
    virtual void setBackgroundImage(const QString &path);
    virtual void enableShareScreen(bool enable);

    // Held around a hand-out and the copy of its pixels, so that another
    // consumer's captureImage cannot recycle the frame in between.
    QRecursiveMutex *frameMutex() const { return m_mutex.data(); }

    static constexpr int timerIntervalMs = 60;
    static constexpr int maxQueuedFrames = 3;

public slots:
    void overlayVideoStateChanged(QMediaPlayer::State state);
    // A decoded frame of the overlay video: width x height pixels of 4 bytes
    // in the window image's byte order. Any thread; the data is copied.
    void overlayVideoFrameDataReceived(const char *data, int width, int height);

signals:
    void signal_imageAvailable();

protected:
    virtual void init();
    virtual void uninit();
    // Draws rect (source pixels packed rect.width() apart) into the
    // destination, opaque, clipped to it.
    virtual void compositeOverlayVideoFrame(unsigned char *dst,
                                            int dstWidth,
                                            int dstHeight,
                                            const unsigned char *src,
                                            const QRect &rect,
                                            int bytesPerPixel);
    // Fits source into the overlay canvas, keeping its aspect ratio.
    virtual void buildOverlayVideoFrame(const DataBuffer *source);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    // One tick of the grab timer.
    void grabTick();

    // The next queued snapshot, valid until the next call; the only one left
    // stays queued to be taken again. Null when none is queued. Under the
    // mutex.
    DataBuffer *takeQueuedFrame();
    // Draws the overlay video's newest frame, built first when the video
    // plays (or none is built yet). Under the mutex.
    void drawOverlay(uchar *pixels, int width, int height);
    // target becomes size, a copy of source when it has that size, else
    // source scaled to it (no filtering). False, with target gone, when the
    // size is empty or the pixels cannot be allocated.
    static bool scaleFrameInto(std::unique_ptr<DataBuffer> &target,
                               const DataBuffer &source,
                               const QSize &size);

    QString m_backgroundImage;
    // The overlay video's built frame and where it is drawn; the canvas the
    // frame is fitted into.
    std::unique_ptr<DataBuffer> m_overlayFrame;
    QPoint m_overlayPosition;
    QPoint m_overlayCanvasPosition;
    QSize m_overlayCanvasSize;

private:
    static std::unique_ptr<DataBuffer> newDataBuffer(void *provider);
    bool grabInto(const QImage &image, const QPoint &origin, const QSize &frameSize);
    void recycleDetachedFrame();

    int m_frameWidth = 0;
    int m_frameHeight = 0;
    QPointer<QWidget> m_captureWindow;
    QPointer<QWidget> m_scaleReference;
    QRect m_captureArea;
    QRect m_adjustCaptureArea;
    std::unique_ptr<DataBufferPool> m_pool;
    std::deque<std::unique_ptr<DataBuffer>> m_frames;
    DataBuffer *m_handedOut = nullptr;
    // The handed-out frame once it has left the queue.
    std::unique_ptr<DataBuffer> m_detachedFrame;
    bool m_running = false;
    int m_timerId = -1;
    bool m_repainted = false;
    QSharedPointer<QRecursiveMutex> m_mutex;

    bool m_overlayEnabled = false;
    std::unique_ptr<DataBuffer> m_pendingOverlayFrame;
    std::unique_ptr<DataBuffer> m_outputCopy;
    QMediaPlayer::State m_overlayPlayerState = QMediaPlayer::StoppedState;
};
