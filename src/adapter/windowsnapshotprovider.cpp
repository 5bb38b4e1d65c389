#include "windowsnapshotprovider.h"

#include <QBackingStore>
#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QMutexLocker>
#include <QTimerEvent>

#include <libyuv/scale_argb.h>

#include <cstring>
#include <new>

namespace {

// Widget and frame sizes are kept to multiples of 4 for the encoders.
int floorTo4(int value)
{
    return value / 4 * 4;
}

// The window image may be a little larger than the widget (a frame, a
// rounding of the pixel ratio); beyond this it is some other layout.
constexpr int imageSizeTolerance = 5;

} // namespace

DataBuffer::DataBuffer(int width, int height)
    : width(width)
    , height(height)
{
    allocationFailed = !allocate(width * height * bytesPerPixel);
}

DataBuffer::DataBuffer(uchar *pixels, int width, int height)
    : ownsStorage(false)
    , storage(pixels)
    , width(width)
    , height(height)
    , length(width * height * 4)
{}

DataBuffer::~DataBuffer()
{
    release();
}

bool DataBuffer::allocate(int bytes)
{
    release();
    ownsStorage = true;
    storage = bytes > 0 ? new (std::nothrow) uchar[size_t(bytes)] : nullptr;
    length = storage ? bytes : 0;
    return storage || bytes <= 0;
}

void DataBuffer::release()
{
    if (ownsStorage)
        delete[] storage;
    storage = nullptr;
    length = 0;
}

bool DataBuffer::resize(int newWidth, int newHeight)
{
    const int bytes = newWidth * newHeight * bytesPerPixel;
    if (!storage || length != bytes) {
        allocationFailed = !allocate(bytes);
        if (allocationFailed)
            return false;
    }
    width = newWidth;
    height = newHeight;
    return true;
}

bool DataBuffer::copyDataFromImage2(const DataBuffer &source, const QRect &rect)
{
    if (!storage || !source.storage || rect.isEmpty() || rect.left() < 0 || rect.top() < 0)
        return false;
    const qint64 sourceStride = qint64(source.width) * source.bytesPerPixel;
    const qint64 rowBytes = qint64(rect.width()) * bytesPerPixel;
    const qint64 lastByte = qint64(rect.bottom()) * sourceStride
                            + qint64(rect.left()) * source.bytesPerPixel + rowBytes;
    if (lastByte > source.length)
        return false;

    const int needed = rect.width() * rect.height() * bytesPerPixel;
    width = rect.width();
    height = rect.height();
    if (length < needed) {
        qDebug() << "screenshare-process:copyDataFromImage2 adjust buffer,w:" << width
                 << ",h:" << height << ",srcRect:" << rect;
        allocationFailed = !allocate(needed);
        if (allocationFailed)
            return false;
    }
    std::memset(storage, 0xFF, size_t(length));
    for (int row = 0; row < rect.height(); ++row) {
        const uchar *from = source.storage + (rect.top() + row) * sourceStride
                            + rect.left() * source.bytesPerPixel;
        std::memcpy(storage + row * rowBytes, from, size_t(rowBytes));
    }
    return true;
}

DataBufferPool::DataBufferPool(Allocate allocate, void *userData)
    : m_allocate(allocate)
    , m_userData(userData)
{}

std::unique_ptr<DataBuffer> DataBufferPool::take()
{
    QMutexLocker locker(&m_mutex);
    if (m_free.empty())
        return m_allocate(m_userData);
    std::unique_ptr<DataBuffer> buffer = std::move(m_free.front());
    m_free.erase(m_free.begin());
    return buffer;
}

void DataBufferPool::giveBack(std::unique_ptr<DataBuffer> buffer)
{
    QMutexLocker locker(&m_mutex);
    if (buffer && int(m_free.size()) <= maxFreeCount)
        m_free.push_back(std::move(buffer));
}

WindowSnapShotProvider::WindowSnapShotProvider(QObject *parent)
    : QObject(parent)
    , m_mutex(new QRecursiveMutex)
{}

WindowSnapShotProvider::~WindowSnapShotProvider()
{
    stop();
}

std::unique_ptr<DataBuffer> WindowSnapShotProvider::newDataBuffer(void *provider)
{
    auto *self = static_cast<WindowSnapShotProvider *>(provider);
    auto buffer = std::make_unique<DataBuffer>(self->m_frameWidth, self->m_frameHeight);
    if (buffer->allocationFailed)
        return nullptr;
    return buffer;
}

void WindowSnapShotProvider::setWindow(const QWidget *captured, const QWidget *scaleReference)
{
    QWidget *capturedWidget = const_cast<QWidget *>(captured);
    if (capturedWidget)
        qDebug() << "screenshare-process:WindowSnapShotProvider:setWindow:frame:" << capturedWidget;
    if (capturedWidget != m_captureWindow) {
        if (m_captureWindow)
            m_captureWindow->removeEventFilter(this);
        m_captureWindow = capturedWidget;
        if (capturedWidget)
            capturedWidget->installEventFilter(this);
    }
    m_scaleReference = const_cast<QWidget *>(scaleReference);
    if (!capturedWidget)
        return;
    m_captureArea = capturedWidget->geometry();
    m_adjustCaptureArea
            = QRect(0, 0, floorTo4(m_captureArea.width()), floorTo4(m_captureArea.height()));
    qDebug() << "screenshare-process:m_adjustCaptureArea:" << m_adjustCaptureArea
             << ",w:" << m_captureArea.width() << ",h:" << m_captureArea.height();
    if (m_scaleReference)
        qDebug() << "screenshare-process:parent Area:w:" << m_scaleReference->width()
                 << ",h:" << m_scaleReference->height();
}

void WindowSnapShotProvider::start()
{
    qDebug() << "screenshare-process:start:";
    if (m_running) {
        qDebug() << "screenshare-process:start:already running";
        return;
    }
    if (!m_captureWindow)
        return;
    init();
    m_repainted = true;
    m_timerId = startTimer(timerIntervalMs);
    QMutexLocker locker(m_mutex.data());
    m_running = true;
}

void WindowSnapShotProvider::stop()
{
    qDebug() << "screenshare-process:stop:";
    if (!m_running) {
        qDebug() << "screenshare-process:stop:not running";
        return;
    }
    killTimer(m_timerId);
    m_timerId = -1;
    m_repainted = false;
    uninit();
    QMutexLocker locker(m_mutex.data());
    m_running = false;
}

bool WindowSnapShotProvider::isRunning() const
{
    QMutexLocker locker(m_mutex.data());
    return m_running;
}

void WindowSnapShotProvider::init()
{
    qDebug() << "screenshare-process::WindowSnapShotProvider:init";
    QMutexLocker locker(m_mutex.data());
    m_pool = std::make_unique<DataBufferPool>(&WindowSnapShotProvider::newDataBuffer, this);
}

void WindowSnapShotProvider::uninit()
{
    qDebug() << "screenshare-process::WindowSnapShotProvider:uninit";
    QMutexLocker locker(m_mutex.data());
    // Frames and pool go together: the pool's buffers have the old size.
    m_frames.clear();
    m_detachedFrame.reset();
    m_handedOut = nullptr;
    m_pool.reset();
}

bool WindowSnapShotProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_captureWindow)
        m_repainted = true;
    return QObject::eventFilter(watched, event);
}

void WindowSnapShotProvider::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    grabTick();
}

void WindowSnapShotProvider::grabTick()
{
    {
        QMutexLocker locker(m_mutex.data());
        if (!m_captureWindow || !m_running)
            return;
    }
    if (!m_repainted) {
        bool haveFrame = false;
        {
            QMutexLocker locker(m_mutex.data());
            haveFrame = !m_frames.empty();
        }
        // The consumer keeps its frame rate while the widget stands still.
        if (haveFrame)
            emit signal_imageAvailable();
        return;
    }
    m_repainted = false;

    QWidget *captured = m_captureWindow;
    if (captured->geometry() != m_captureArea) {
        qDebug() << "screenshare-process::WindowSnapShotProvider:timerEvent:m_captureArea geometry "
                    "changed:m_captureWindow:"
                 << captured->geometry() << ",m_captureArea:" << m_captureArea;
        uninit();
        setWindow(captured, m_scaleReference);
        init();
    }

    QBackingStore *store = captured->window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    QImage image = *static_cast<QImage *>(device);

    QSize frame;
    if (m_scaleReference) {
        image = image.scaled(m_scaleReference->width(),
                             m_scaleReference->height(),
                             Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
        frame = m_adjustCaptureArea.size();
    } else {
        const qreal ratio = image.devicePixelRatio();
        const QSize logical(qRound(image.width() / ratio), qRound(image.height() / ratio));
        if (qAbs(logical.width() - m_captureArea.width()) > imageSizeTolerance
            || qAbs(logical.height() - m_captureArea.height()) > imageSizeTolerance)
            return;
        frame = QSize(floorTo4(image.width()), floorTo4(image.height()));
    }
    if (frame.isEmpty())
        return;

    const QPoint origin = captured->mapTo(captured->window(), QPoint(0, 0));
    if (grabInto(image, origin, frame))
        emit signal_imageAvailable();
}

bool WindowSnapShotProvider::grabInto(const QImage &image, const QPoint &origin, const QSize &frame)
{
    if (image.depth() != 32 || image.bytesPerLine() != image.width() * 4)
        return false;
    // Only read: copyDataFromImage2 never writes its source.
    const DataBuffer source(const_cast<uchar *>(image.constBits()), image.width(), image.height());

    QMutexLocker locker(m_mutex.data());
    if (!m_pool)
        return false;
    m_frameWidth = frame.width();
    m_frameHeight = frame.height();
    std::unique_ptr<DataBuffer> buffer = m_pool->take();
    if (!buffer) {
        qDebug() << "screenshare-process:VekRecorder: new DataBuffer is Fail,have any memery leak?";
        return false;
    }
    if (!buffer->copyDataFromImage2(source, QRect(origin, frame))) {
        m_pool->giveBack(std::move(buffer));
        return false;
    }
    if (int(m_frames.size()) >= maxQueuedFrames) {
        if (m_frames.front().get() == m_handedOut)
            m_handedOut = nullptr;
        m_pool->giveBack(std::move(m_frames.front()));
        m_frames.pop_front();
    }
    m_frames.push_back(std::move(buffer));
    return true;
}

void WindowSnapShotProvider::recycleDetachedFrame()
{
    if (!m_detachedFrame)
        return;
    if (m_handedOut == m_detachedFrame.get())
        m_handedOut = nullptr;
    if (m_pool)
        m_pool->giveBack(std::move(m_detachedFrame));
    m_detachedFrame.reset();
}

DataBuffer *WindowSnapShotProvider::takeQueuedFrame()
{
    if (m_frames.empty())
        return nullptr;
    recycleDetachedFrame();
    m_handedOut = m_frames.front().get();
    // The only frame stays queued, so that it can be handed out again.
    if (m_frames.size() > 1) {
        m_detachedFrame = std::move(m_frames.front());
        m_frames.pop_front();
    }
    return m_handedOut;
}

bool WindowSnapShotProvider::captureImage(uchar **data, int &width, int &height)
{
    QMutexLocker locker(m_mutex.data());
    if (!m_running) {
        width = height = 0;
        return false;
    }
    if (!takeQueuedFrame())
        return false;
    const DataBuffer &frame = *m_handedOut;

    const bool handOut = *data == nullptr;
    if (handOut) {
        width = frame.width;
        height = frame.height;
        *data = frame.storage;
    } else {
        const bool fits = width >= frame.width && height >= frame.height;
        width = frame.width;
        height = frame.height;
        if (!fits)
            return false;
        std::memcpy(*data, frame.storage, size_t(frame.width) * frame.height * 4);
    }
    if (!m_overlayEnabled)
        return true;

    if (handOut) {
        // The overlay is drawn into a copy, so the queued frame stays clean.
        if (!m_outputCopy)
            m_outputCopy = std::make_unique<DataBuffer>(frame.width, frame.height);
        if (!m_outputCopy->resize(frame.width, frame.height))
            return true;
        std::memcpy(m_outputCopy->storage, frame.storage, size_t(m_outputCopy->length));
        *data = m_outputCopy->storage;
    }
    drawOverlay(*data, frame.width, frame.height);
    return true;
}

void WindowSnapShotProvider::drawOverlay(uchar *pixels, int width, int height)
{
    if (m_pendingOverlayFrame
        && (m_overlayPlayerState == QMediaPlayer::PlayingState || !m_overlayFrame))
        buildOverlayVideoFrame(m_pendingOverlayFrame.get());
    // Paused or stopped: the last built frame keeps being drawn.
    if (m_overlayFrame)
        compositeOverlayVideoFrame(pixels,
                                   width,
                                   height,
                                   m_overlayFrame->storage,
                                   QRect(m_overlayPosition, m_overlayFrame->size()),
                                   m_overlayFrame->bytesPerPixel);
}

void WindowSnapShotProvider::enableOverlayVideo(bool enable)
{
    QMutexLocker locker(m_mutex.data());
    m_overlayEnabled = enable;
    if (!enable) {
        m_overlayFrame.reset();
        m_pendingOverlayFrame.reset();
    }
}

void WindowSnapShotProvider::overlayVideoStateChanged(QMediaPlayer::State state)
{
    QMutexLocker locker(m_mutex.data());
    m_overlayPlayerState = state;
}

void WindowSnapShotProvider::overlayVideoFrameDataReceived(const char *data, int width, int height)
{
    if (!data || width <= 0 || height <= 0)
        return;
    QMutexLocker locker(m_mutex.data());
    if (!m_pool || m_overlayPlayerState != QMediaPlayer::PlayingState || !m_overlayEnabled)
        return;
    if (!m_pendingOverlayFrame)
        m_pendingOverlayFrame = std::make_unique<DataBuffer>(width, height);
    if (!m_pendingOverlayFrame->resize(width, height)) {
        m_pendingOverlayFrame.reset();
        return;
    }
    std::memcpy(m_pendingOverlayFrame->storage, data, size_t(m_pendingOverlayFrame->length));
}

void WindowSnapShotProvider::overlayVideoCanvasGeometryChanged(const QRect &globalRect)
{
    QMutexLocker locker(m_mutex.data());
    if (!m_captureWindow)
        return;
    const QPoint position = m_captureWindow->mapFromGlobal(globalRect.topLeft());
    if (globalRect.size() == m_overlayCanvasSize) {
        if (position != m_overlayCanvasPosition) {
            m_overlayPosition += position - m_overlayCanvasPosition;
            m_overlayCanvasPosition = position;
        }
        return;
    }
    m_overlayCanvasPosition = position;
    m_overlayCanvasSize = globalRect.size();
    if (m_overlayFrame) {
        DataBuffer copy(m_overlayFrame->width, m_overlayFrame->height);
        if (copy.allocationFailed)
            return;
        std::memcpy(copy.storage, m_overlayFrame->storage, size_t(copy.length));
        buildOverlayVideoFrame(&copy);
    }
}

void WindowSnapShotProvider::buildOverlayVideoFrame(const DataBuffer *source)
{
    const int a = source->width;
    const int b = source->height;
    const int c = m_overlayCanvasSize.width();
    const int d = m_overlayCanvasSize.height();
    int f = a;
    int e = b;
    if (source->size() == m_overlayCanvasSize) {
        m_overlayPosition = m_overlayCanvasPosition;
    } else {
        e = int(float(b) * float(c) / float(a));
        f = c;
        if (e > d) {
            e = d;
            f = int(float(a) * float(d) / float(b));
        }
        m_overlayPosition = m_overlayCanvasPosition + QPoint((c - f) / 2, (d - e) / 2);
    }
    // No canvas yet, or one with no room: nothing can be drawn.
    scaleFrameInto(m_overlayFrame, *source, QSize(f, e));
}

bool WindowSnapShotProvider::scaleFrameInto(std::unique_ptr<DataBuffer> &target,
                                            const DataBuffer &source,
                                            const QSize &size)
{
    if (size.isEmpty() || !source.storage) {
        target.reset();
        return false;
    }
    if (!target)
        target = std::make_unique<DataBuffer>(size.width(), size.height());
    if (!target->resize(size.width(), size.height())) {
        target.reset();
        return false;
    }
    if (source.size() == size) {
        std::memcpy(target->storage, source.storage, size_t(target->length));
        return true;
    }
    libyuv::ARGBScale(source.storage,
                      source.width * 4,
                      source.width,
                      source.height,
                      target->storage,
                      size.width() * 4,
                      size.width(),
                      size.height(),
                      libyuv::kFilterNone);
    return true;
}

void WindowSnapShotProvider::compositeOverlayVideoFrame(unsigned char *dst,
                                                        int dstWidth,
                                                        int dstHeight,
                                                        const unsigned char *src,
                                                        const QRect &rect,
                                                        int bytesPerPixel)
{
    if (!dst || !src)
        return;
    const QRect visible = rect.intersected(QRect(0, 0, dstWidth, dstHeight));
    if (visible.isEmpty())
        return;
    const int srcStride = rect.width() * bytesPerPixel;
    const int dstStride = dstWidth * bytesPerPixel;
    const int skipColumns = visible.left() - rect.left();
    const int rowBytes = visible.width() * bytesPerPixel;
    for (int row = visible.top(); row <= visible.bottom(); ++row) {
        const unsigned char *from
                = src + (row - rect.top()) * srcStride + skipColumns * bytesPerPixel;
        std::memcpy(dst + row * dstStride + visible.left() * bytesPerPixel, from, size_t(rowBytes));
    }
}

QSize WindowSnapShotProvider::frameSize()
{
    QMutexLocker locker(m_mutex.data());
    return QSize(m_frameWidth, m_frameHeight);
}

void WindowSnapShotProvider::setBackgroundImage(const QString &path)
{
    m_backgroundImage = path;
}

void WindowSnapShotProvider::enableShareScreen(bool) {}
