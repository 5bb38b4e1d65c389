// The maker engine's local streams: the camera and screen captures it
// publishes and the frames their callbacks hand out for the mixed stream.

#include "qxstreamcontext.h"

#include "adapter/qxmixstreamprovider.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxscreencaptureadapter.h"

#include <utility>

namespace {

// The media types of the two frame callbacks.
constexpr int cameraFrames = 4;
constexpr int screenFrames = 3;

// Gives the callback's frame of that size to the receiver while the
// callback holds it still.
template<typename Deliver>
void copyFrame(QxMediaCallback *callback, int width, int height, Deliver deliver)
{
    char *pixels = nullptr;
    callback->lockData(&pixels, width, height);
    if (pixels)
        deliver(pixels);
    callback->unlockData();
}

} // namespace

CaptureAdapter *QxStreamContext::_createCameraCaptureAdapter()
{
    if (m_cameraCapture)
        return m_cameraCapture;
    m_cameraCapture = new QxCameraCaptureAdapter(this);
    if (!m_cameraFrames)
        m_cameraFrames = std::make_unique<QxMediaCallback>(cameraFrames, nullptr);
    connect(m_cameraFrames.get(),
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onVideoDataOutput);
    m_cameraCapture->setVideoOutputCallback(m_cameraFrames.get());
    return m_cameraCapture;
}

CaptureAdapter *QxStreamContext::_createScreenCaptureAdapter()
{
    if (m_screenCapture)
        return m_screenCapture;
    qCDebug(lcQx) << "QxStreamContext::_createScreenCaptureAdapter:QxScreenCaptureAdapter";
    m_screenCapture = new QxScreenCaptureAdapter(this);
    if (!m_screenFrames)
        m_screenFrames = std::make_unique<QxMediaCallback>(screenFrames, nullptr);
    connect(m_screenFrames.get(),
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onScreenDataOutput);
    m_screenCapture->setVideoOutputCallback(m_screenFrames.get());
    return m_screenCapture;
}

void QxStreamContext::releaseCapture(CaptureAdapter *capture)
{
    if (capture && capture == m_cameraCapture) {
        // A later camera capture connects its frames anew.
        if (m_cameraFrames)
            disconnect(m_cameraFrames.get(), nullptr, this, nullptr);
        m_cameraCapture = nullptr;
    } else if (capture && capture == m_screenCapture) {
        if (m_screenFrames)
            disconnect(m_screenFrames.get(), nullptr, this, nullptr);
        m_screenCapture = nullptr;
    }
}

void QxStreamContext::destroyCaptures()
{
    // The captures first: they send into the provider and the frame callbacks.
    delete std::exchange(m_cameraCapture, nullptr);
    delete std::exchange(m_screenCapture, nullptr);
    m_testCapture.reset();
    m_mixCapture.reset();
    m_mixProvider.reset();
    m_cameraFrames.reset();
    m_screenFrames.reset();
}

void QxStreamContext::onVideoDataOutput(int width, int height)
{
    if (!m_mixProvider || !m_cameraFrames)
        return;
    copyFrame(m_cameraFrames.get(), width, height, [&](const char *pixels) {
        m_mixProvider->overlayVideoFrameDataReceived(pixels, width, height);
    });
}

void QxStreamContext::onScreenDataOutput(int width, int height)
{
    if (!m_mixProvider || !m_screenFrames)
        return;
    copyFrame(m_screenFrames.get(), width, height, [&](const char *pixels) {
        m_mixProvider->overlayScreenFrameDataReceived(pixels, width, height);
    });
}
