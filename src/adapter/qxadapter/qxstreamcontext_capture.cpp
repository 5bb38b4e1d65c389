// The maker engine's local streams: the camera and screen captures it
// publishes, the device test's capture, the microphone questions answered
// from them, their sound level and quality, and the frames the capture
// callbacks hand out for the mixed stream.

#include "qxstreamcontext.h"

#include "adapter/qxmixstreamprovider.h"
#include "qxcameracaptureadapter.h"
#include "qxenginelog.h"
#include "qxmediacallback.h"
#include "qxscreencaptureadapter.h"
#include "report/reportmanager/reportmediaquality.h"

#include <utility>

namespace {

// The media types of the two frame callbacks.
constexpr int cameraFrames = 4;
constexpr int screenFrames = 3;

// The device test encodes at 640 x 360 for wide previews, else 640 x 480.
QSize testResolutionFor(const QFrame *preview)
{
    const bool wide = preview->width() > 0 && double(preview->height()) / preview->width() < 0.6;
    return wide ? QSize(640, 360) : QSize(640, 480);
}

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

QxCameraCaptureAdapter *QxStreamContext::getTestCaptureAdapter()
{
    if (!m_testCapture)
        m_testCapture = new QxCameraCaptureAdapter(this);
    return m_testCapture;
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

void QxStreamContext::_testInputDevices(const QString &microphoneId,
                                        const QString &cameraId,
                                        QFrame *preview)
{
    if (m_cameraCapture) {
        // A class publishes: the test shows its camera.
        m_cameraCapture->setTestPreviewFrame(preview);
        if (!cameraId.isEmpty() && m_cameraOpenFailed) {
            m_cameraOpenFailed = false;
            m_cameraCapture->restartCamera();
        }
        return;
    }
    if (microphoneId.isEmpty() && cameraId.isEmpty()) {
        if (m_testCapture)
            m_testCapture->stop();
        return;
    }
    QxCameraCaptureAdapter *test = getTestCaptureAdapter();
    test->setDeviceId(cameraId, microphoneId);
    if (preview) {
        test->setPreviewFrame(preview);
        test->setEncodedResolution(testResolutionFor(preview));
    }
    test->enableVideo(!cameraId.isEmpty());
    test->enableAudio(!microphoneId.isEmpty());
    test->setSendStreamEnabled(false);
    test->start();
}

int QxStreamContext::_getCaptureVolume()
{
    if (m_testCapture && !m_testCapture->isStoped())
        return m_testCapture->getCaptureVolume();
    if (m_cameraCapture && !m_cameraCapture->audioDeviceId().isEmpty())
        return m_cameraCapture->getCaptureVolume();
    if (m_screenCapture && !m_screenCapture->audioDeviceId().isEmpty())
        return m_screenCapture->getCaptureVolume();
    return 0;
}

namespace {

// The first capture with a microphone: camera, screen, then device test.
QxCaptureAdapter *microphoneCapture(std::initializer_list<QxCaptureAdapter *> captures)
{
    for (QxCaptureAdapter *capture : captures) {
        if (capture && !capture->audioDeviceId().isEmpty())
            return capture;
    }
    return nullptr;
}

} // namespace

bool QxStreamContext::_isMicrophoneMuted()
{
    QxCaptureAdapter *capture
            = microphoneCapture({m_cameraCapture, m_screenCapture, m_testCapture});
    return capture && capture->getMicrophoneMute();
}

void QxStreamContext::_setMicrophoneMute(bool mute)
{
    if (QxCaptureAdapter *capture
        = microphoneCapture({m_cameraCapture, m_screenCapture, m_testCapture}))
        capture->setMicrophoneMute(mute);
}

int QxStreamContext::_getStreamRefUpFps(const QString &address)
{
    if (m_cameraCapture && m_cameraCapture->hasPublishUrl(address))
        return m_cameraCapture->getEncodedFps();
    if (m_screenCapture && m_screenCapture->hasPublishUrl(address))
        return m_screenCapture->getEncodedFps();
    return 0;
}

void QxStreamContext::sampleCaptureVolume()
{
    QxCaptureAdapter *capture = nullptr;
    for (QxCaptureAdapter *candidate : {static_cast<QxCaptureAdapter *>(m_cameraCapture),
                                        static_cast<QxCaptureAdapter *>(m_screenCapture)}) {
        if (candidate && !candidate->audioDeviceId().isEmpty() && !candidate->isStoped()) {
            capture = candidate;
            break;
        }
    }
    if (capture)
        emit capture->signal_volumeIndicationChanged(
                evaluateVolumeLevel(capture->getCaptureVolume()));
}

void QxStreamContext::sampleCaptureQuality()
{
    for (QxCaptureAdapter *capture : {static_cast<QxCaptureAdapter *>(m_cameraCapture),
                                      static_cast<QxCaptureAdapter *>(m_screenCapture),
                                      static_cast<QxCaptureAdapter *>(m_mixCapture)}) {
        if (!capture || capture->publishUrl().isEmpty() || capture->isStoped())
            continue;
        const VekMediaSdk::CaptureMediaStatistics statistics = capture->getCaptureMediaStatistics();
        const int sent = int(statistics.audioSentBitrate + statistics.videoSentBitrate);
        const int expected = int(statistics.audioExpectedBitrate + statistics.videoExpectedBitrate);
        const float frameRate = statistics.videoFrameRate;
        const StreamQuality quality = evaluatePublishStreamQuality(expected, sent, 0, 0);
        const QString address = capture->publishUrl();
        const QString text = QStringLiteral("{\"upBitrate\": %1, \"upFps\": %2, \"upQuality\": %3}")
                                     .arg(QString::number(sent),
                                          QString::number(double(frameRate), 'g', 6),
                                          QString::number(int(quality)));
        m_upStreamQos.insert(address, text);
        emit signalObject()->signal_streamQosUpdated(address, text);
        updateCurrentQuality(quality);
        ReportMediaQuality::instance()->updateMediaUpQos(
                address, quality, sent, statistics.quality, 0, int(frameRate));
    }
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
