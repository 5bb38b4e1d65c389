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
        m_cameraFrames = new QxMediaCallback(cameraFrames, nullptr);
    connect(m_cameraFrames,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onVideoDataOutput);
    m_cameraCapture->setVideoOutputCallback(m_cameraFrames);
    return m_cameraCapture;
}

CaptureAdapter *QxStreamContext::_createScreenCaptureAdapter()
{
    if (m_screenCapture)
        return m_screenCapture;
    qCDebug(lcQx) << "QxStreamContext::_createScreenCaptureAdapter:QxScreenCaptureAdapter";
    m_screenCapture = new QxScreenCaptureAdapter(this);
    if (!m_screenFrames)
        m_screenFrames = new QxMediaCallback(screenFrames, nullptr);
    connect(m_screenFrames,
            &QxMediaCallback::signal_dataOutput,
            this,
            &QxStreamContext::onScreenDataOutput);
    m_screenCapture->setVideoOutputCallback(m_screenFrames);
    return m_screenCapture;
}

void QxStreamContext::releaseCapture(CaptureAdapter *capture)
{
    if (capture && capture == m_cameraCapture) {
        // A later camera capture connects its frames anew.
        if (m_cameraFrames)
            disconnect(m_cameraFrames, nullptr, this, nullptr);
        m_cameraCapture = nullptr;
    } else if (capture && capture == m_screenCapture) {
        if (m_screenFrames)
            disconnect(m_screenFrames, nullptr, this, nullptr);
        m_screenCapture = nullptr;
    }
}

void QxStreamContext::destroyCaptures()
{
    delete std::exchange(m_cameraCapture, nullptr);
    delete std::exchange(m_screenCapture, nullptr);
    delete std::exchange(m_testCapture, nullptr);
    delete std::exchange(m_mixCapture, nullptr);
    delete std::exchange(m_mixProvider, nullptr);
    delete std::exchange(m_cameraFrames, nullptr);
    delete std::exchange(m_screenFrames, nullptr);
}

void QxStreamContext::onVideoDataOutput(int width, int height)
{
    if (!m_mixProvider || !m_cameraFrames)
        return;
    copyFrame(m_cameraFrames, width, height, [&](const char *pixels) {
        m_mixProvider->overlayVideoFrameDataReceived(pixels, width, height);
    });
}

void QxStreamContext::onScreenDataOutput(int width, int height)
{
    if (!m_mixProvider || !m_screenFrames)
        return;
    copyFrame(m_screenFrames, width, height, [&](const char *pixels) {
        m_mixProvider->overlayScreenFrameDataReceived(pixels, width, height);
    });
}
