// The maker engine's captures and the frames of its mixed stream. The
// engine keeps one camera and one screen capture, each with a frame
// callback of its own, whose frames go to the mixed stream's frame source.

#include "qxstreamcontext.h"

#include "adapter/qxmixstreamprovider.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxscreencaptureadapter.h"

#include <utility>

namespace {

constexpr VekMediaSdk::IMediaCallBack::MediaType screenFrames = 3;
constexpr VekMediaSdk::IMediaCallBack::MediaType cameraFrames = 4;

// Hands the callback's buffer to the mixed stream when it still holds a
// frame of that size.
void forwardFrame(QxMediaCallback *callback,
                  QxMixStreamProvider *provider,
                  void (QxMixStreamProvider::*deliver)(const char *, int, int),
                  int width,
                  int height)
{
    if (!callback || !provider)
        return;
    char *pixels = nullptr;
    callback->lockData(&pixels, width, height);
    if (pixels)
        (provider->*deliver)(pixels, width, height);
    callback->unlockData();
}

} // namespace

CaptureAdapter *QxStreamContext::_createCameraCaptureAdapter()
{
    if (m_cameraCapture)
        return m_cameraCapture;
    m_cameraCapture = new QxCameraCaptureAdapter(this);
    if (!m_cameraFrameCallback)
        m_cameraFrameCallback = new QxMediaCallback(cameraFrames);
    // A capture made again after the last one went keeps the one delivery.
    connect(m_cameraFrameCallback,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onVideoDataOutput,
            Qt::UniqueConnection);
    m_cameraCapture->setVideoOutputCallback(m_cameraFrameCallback);
    return m_cameraCapture;
}

CaptureAdapter *QxStreamContext::_createScreenCaptureAdapter()
{
    if (m_screenCapture)
        return m_screenCapture;
    qCDebug(lcQx) << "QxStreamContext::_createScreenCaptureAdapter:QxScreenCaptureAdapter";
    m_screenCapture = new QxScreenCaptureAdapter(this);
    if (!m_screenFrameCallback)
        m_screenFrameCallback = new QxMediaCallback(screenFrames);
    connect(m_screenFrameCallback,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onScreenDataOutput,
            Qt::UniqueConnection);
    m_screenCapture->setVideoOutputCallback(m_screenFrameCallback);
    return m_screenCapture;
}

void QxStreamContext::releaseCapture(CaptureAdapter *capture)
{
    if (capture == m_cameraCapture)
        m_cameraCapture = nullptr;
    else if (capture == m_screenCapture)
        m_screenCapture = nullptr;
}

void QxStreamContext::destroyCaptures()
{
    delete std::exchange(m_cameraCapture, nullptr);
    delete std::exchange(m_screenCapture, nullptr);
    delete std::exchange(m_deviceTestCapture, nullptr);
    delete std::exchange(m_mixStreamCapture, nullptr);
    delete std::exchange(m_mixStreamProvider, nullptr);
    delete std::exchange(m_cameraFrameCallback, nullptr);
    delete std::exchange(m_screenFrameCallback, nullptr);
}

void QxStreamContext::onVideoDataOutput(int width, int height)
{
    forwardFrame(m_cameraFrameCallback,
                 m_mixStreamProvider,
                 &QxMixStreamProvider::overlayVideoFrameDataReceived,
                 width,
                 height);
}

void QxStreamContext::onScreenDataOutput(int width, int height)
{
    forwardFrame(m_screenFrameCallback,
                 m_mixStreamProvider,
                 &QxMixStreamProvider::overlayScreenFrameDataReceived,
                 width,
                 height);
}
