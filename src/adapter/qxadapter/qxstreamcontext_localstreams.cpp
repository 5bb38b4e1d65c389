// What the maker engine's captures answer: the input-device test (on the
// publishing camera while a class publishes, else on a capture of its own
// that never sends), the capture volume and the microphone mute, the
// reference frame rate of a published stream, and the captures' share of
// the sampling: the local sound level and the up-stream quality.

#include "qxstreamcontext.h"

#include "qxcameracaptureadapter.h"
#include "qxscreencaptureadapter.h"
#include "report/reportmanager/reportmediaquality.h"

#include <initializer_list>

namespace {

// The device test encodes wide previews at 640 x 360, others at 640 x 480.
QSize testResolutionFor(const QFrame *preview)
{
    const bool wide = preview->width() > 0 && double(preview->height()) / preview->width() < 0.6;
    return wide ? QSize(640, 360) : QSize(640, 480);
}

// The first of the captures that has a microphone.
QxCaptureAdapter *withMicrophone(std::initializer_list<QxCaptureAdapter *> captures)
{
    for (QxCaptureAdapter *capture : captures) {
        if (capture && !capture->audioDeviceId().isEmpty())
            return capture;
    }
    return nullptr;
}

} // namespace

QxCameraCaptureAdapter *QxStreamContext::getTestCaptureAdapter()
{
    if (!m_testCapture)
        m_testCapture = std::make_unique<QxCameraCaptureAdapter>(this);
    return m_testCapture.get();
}

void QxStreamContext::_testInputDevices(const QString &microphoneId,
                                        const QString &cameraId,
                                        QFrame *preview)
{
    if (m_cameraCapture) {
        // A class publishes: the test shows the publishing camera.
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
    if (QxCaptureAdapter *capture = withMicrophone({m_cameraCapture, m_screenCapture}))
        return capture->getCaptureVolume();
    return 0;
}

bool QxStreamContext::_isMicrophoneMuted()
{
    QxCaptureAdapter *capture
            = withMicrophone({m_cameraCapture, m_screenCapture, m_testCapture.get()});
    return capture && capture->getMicrophoneMute();
}

void QxStreamContext::_setMicrophoneMute(bool mute)
{
    if (QxCaptureAdapter *capture
        = withMicrophone({m_cameraCapture, m_screenCapture, m_testCapture.get()}))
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
    for (QxCaptureAdapter *capture : {static_cast<QxCaptureAdapter *>(m_cameraCapture),
                                      static_cast<QxCaptureAdapter *>(m_screenCapture)}) {
        if (capture && !capture->audioDeviceId().isEmpty() && !capture->isStoped()) {
            emit capture->signal_volumeIndicationChanged(
                    evaluateVolumeLevel(capture->getCaptureVolume()));
            return;
        }
    }
}

void QxStreamContext::sampleCaptureQuality()
{
    for (QxCaptureAdapter *capture : {static_cast<QxCaptureAdapter *>(m_cameraCapture),
                                      static_cast<QxCaptureAdapter *>(m_screenCapture),
                                      static_cast<QxCaptureAdapter *>(m_mixCapture.get())}) {
        if (!capture || capture->publishUrl().isEmpty() || capture->isStoped())
            continue;
        const VekMediaSdk::CaptureMediaStatistics &statistics
                = capture->getCaptureMediaStatistics();
        const int sent = int(statistics.audioSentBitrate + statistics.videoSentBitrate);
        const int expected = int(statistics.audioExpectedBitrate + statistics.videoExpectedBitrate);
        const float frameRate = statistics.videoFrameRate;
        const StreamQuality quality = evaluatePublishStreamQuality(expected, sent, 0, 0);
        const QString address = capture->publishUrl();
        const QString text = qosText("up", sent, frameRate, quality);
        m_upStreamQos.insert(address, text);
        emit signalObject()->signal_streamQosUpdated(address, text);
        updateCurrentQuality(quality);
        ReportMediaQuality::instance()->updateMediaUpQos(
                address, quality, sent, statistics.quality, 0, int(frameRate));
    }
}
