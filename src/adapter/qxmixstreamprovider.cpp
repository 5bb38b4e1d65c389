#include "qxmixstreamprovider.h"

#include <QImage>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcMix, "classdesk.stream.qx.mix")

constexpr int bytesPerPixel = 4;

} // namespace

QxMixStreamProvider::QxMixStreamProvider(QObject *parent)
    : WindowSnapShotProvider(parent)
{
    setVideoLayout(QSize(1280, 720), QRect(0, 0, 960, 720), QRect(960, 0, 320, 240));
}

QxMixStreamProvider::~QxMixStreamProvider()
{
    WindowSnapShotProvider::stop();
}

void QxMixStreamProvider::setVideoLayout(const QSize &canvas,
                                         const QRect &primary,
                                         const QRect &overlay)
{
    QMutexLocker locker(frameMutex());
    if (canvas == m_canvasSize && primary.topLeft() == m_primaryPosition
        && primary.size() == m_primarySize && overlay.topLeft() == m_overlayCanvasPosition
        && overlay.size() == m_overlayCanvasSize)
        return;
    m_canvasSize = canvas;
    m_primaryPosition = primary.topLeft();
    m_primarySize = primary.size();
    m_overlayCanvasPosition = overlay.topLeft();
    m_overlayPosition = overlay.topLeft();
    m_overlayCanvasSize = overlay.size();
    initBackground();
    // Without a primary picture nothing is snapshot, and the camera's frames
    // are still taken for the overlay.
    if (m_primarySize.width() <= 0 && !isRunning())
        init();
}

QSize QxMixStreamProvider::canvasSize() const
{
    QMutexLocker locker(frameMutex());
    return m_canvasSize;
}

QRect QxMixStreamProvider::primaryRect() const
{
    QMutexLocker locker(frameMutex());
    return QRect(m_primaryPosition, m_primarySize);
}

QRect QxMixStreamProvider::overlayRect() const
{
    QMutexLocker locker(frameMutex());
    return QRect(m_overlayPosition, m_overlayCanvasSize);
}

bool QxMixStreamProvider::isShareScreen() const
{
    QMutexLocker locker(frameMutex());
    return m_shareScreen;
}

QSize QxMixStreamProvider::frameSize()
{
    return canvasSize();
}

void QxMixStreamProvider::overlayVideoCanvasGeometryChanged(const QRect &rect)
{
    QMutexLocker locker(frameMutex());
    m_overlayCanvasPosition = rect.topLeft();
    m_overlayCanvasSize = rect.size();
}

void QxMixStreamProvider::enableOverlayVideo(bool enable)
{
    WindowSnapShotProvider::enableOverlayVideo(enable);
    // Camera frames are taken exactly while the overlay is on.
    overlayVideoStateChanged(enable ? QMediaPlayer::PlayingState : QMediaPlayer::StoppedState);
}

void QxMixStreamProvider::enableShareScreen(bool enable)
{
    QMutexLocker locker(frameMutex());
    if (enable == m_shareScreen)
        return;
    m_shareScreen = enable;
    if (enable) {
        WindowSnapShotProvider::stop();
        // Without snapshots the base stays initialised all the same, so that
        // the camera's frames are still taken for the overlay.
        init();
    } else {
        uninit();
        m_screenFrame.reset();
        WindowSnapShotProvider::start();
    }
}

void QxMixStreamProvider::setBackgroundImage(const QString &path)
{
    QMutexLocker locker(frameMutex());
    if (path == m_backgroundImage)
        return;
    m_backgroundImage = path;
    m_backgroundFrame.reset();
    initBackground();
}

void QxMixStreamProvider::init()
{
    WindowSnapShotProvider::init();
    QMutexLocker locker(frameMutex());
    initBackground();
}

void QxMixStreamProvider::initBackground()
{
    if (m_backgroundImage.isEmpty() || m_canvasSize.isEmpty()) {
        m_backgroundFrame.reset();
        return;
    }
    if (m_backgroundFrame && m_backgroundFrame->size() == m_canvasSize)
        return;
    QImage image;
    if (!image.load(m_backgroundImage)) {
        qCDebug(lcMix) << "QxMixStreamProvider::init: failed to load background image";
        m_backgroundFrame.reset();
        return;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Rows of a QImage may be padded; the frame's are not.
    DataBuffer packed(image.width(), image.height());
    if (packed.allocationFailed)
        return;
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(packed.storage + row * image.width() * bytesPerPixel,
                    image.constScanLine(row),
                    size_t(image.width()) * bytesPerPixel);
    scaleFrameInto(m_backgroundFrame, packed, m_canvasSize);
}

void QxMixStreamProvider::overlayScreenFrameDataReceived(const char *pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    QMutexLocker locker(frameMutex());
    if (!m_screenFrame)
        m_screenFrame = std::make_unique<DataBuffer>(width, height);
    if (!m_screenFrame->resize(width, height)) {
        m_screenFrame.reset();
        return;
    }
    std::memcpy(m_screenFrame->storage, pixels, size_t(m_screenFrame->length));
}

void QxMixStreamProvider::buildPrimaryVideoFrame(const DataBuffer *source)
{
    if (source)
        scaleFrameInto(m_primaryFrame, *source, m_primarySize);
}

void QxMixStreamProvider::buildOverlayVideoFrame(const DataBuffer *source)
{
    if (source)
        scaleFrameInto(m_overlayFrame, *source, m_overlayCanvasSize);
}

bool QxMixStreamProvider::captureImage(uchar **data, int &width, int &height)
{
    QMutexLocker locker(frameMutex());
    const bool drawsPrimary = m_primarySize.width() > 0;
    const DataBuffer *primary = !drawsPrimary   ? nullptr
                                : m_shareScreen ? m_screenFrame.get()
                                                : takeQueuedFrame();
    if (drawsPrimary && !m_shareScreen && !primary)
        return false;
    if (m_canvasSize.isEmpty())
        return false;
    if (*data) {
        if (QSize(width, height) != m_canvasSize)
            return false;
        compose(*data, primary);
        return true;
    }
    if (!m_outputFrame)
        m_outputFrame = std::make_unique<DataBuffer>(m_canvasSize.width(), m_canvasSize.height());
    if (!m_outputFrame->resize(m_canvasSize.width(), m_canvasSize.height()))
        return false;
    compose(m_outputFrame->storage, primary);
    *data = m_outputFrame->storage;
    width = m_canvasSize.width();
    height = m_canvasSize.height();
    return true;
}

void QxMixStreamProvider::compose(uchar *pixels, const DataBuffer *primary)
{
    const int width = m_canvasSize.width();
    const int height = m_canvasSize.height();
    if (m_backgroundFrame && m_backgroundFrame->storage)
        compositeOverlayVideoFrame(pixels,
                                   width,
                                   height,
                                   m_backgroundFrame->storage,
                                   QRect(QPoint(0, 0), m_canvasSize),
                                   bytesPerPixel);
    else
        std::memset(pixels, 0xFF, size_t(width) * height * bytesPerPixel);

    if (m_primarySize.width() > 0 && primary && primary->storage) {
        buildPrimaryVideoFrame(primary);
        if (m_primaryFrame)
            compositeOverlayVideoFrame(pixels,
                                       width,
                                       height,
                                       m_primaryFrame->storage,
                                       QRect(m_primaryPosition, m_primarySize),
                                       m_primaryFrame->bytesPerPixel);
    }
    // Nothing is built or drawn while the overlay is off.
    drawOverlay(pixels, width, height);
}
