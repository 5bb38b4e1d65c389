#include "qxcameracaptureadapter.h"

#include "qxenginelog.h"

#include <QEvent>

QxCameraCaptureAdapter::QxCameraCaptureAdapter(QxStreamContext *context)
    : QxCaptureAdapter(context)
{}

QxCameraCaptureAdapter::~QxCameraCaptureAdapter()
{
    if (m_previewFrame)
        m_previewFrame->removeEventFilter(this);
    releasePreviewFrames();
}

QSize QxCameraCaptureAdapter::cameraCaptureSize() const
{
    if (m_captureResolution.width() > 0 && m_captureResolution.height() > 0)
        return m_captureResolution;
    return m_encodedResolution * 2;
}

void *QxCameraCaptureAdapter::previewView() const
{
    // The framework draws into the widget itself, over it.
    return m_previewFrame.data();
}

void QxCameraCaptureAdapter::selectCamera()
{
    const QByteArray camera = m_videoDeviceId.toUtf8();
    m_capture->SetCamera(camera.constData());
    QX_ENGINE_LOG("QX set SetCamera, camera=%s", camera.constData());
}

void QxCameraCaptureAdapter::start()
{
    if (!mayStart() || !createCapture())
        return;
    selectCamera();
    m_capture->SetVideoInput(1);
    QX_ENGINE_LOG("QX set SetVideoInput, input=1");
    // Sound only: nothing to capture beyond the encoded size.
    setCaptureParam(m_videoDeviceId.isEmpty() ? m_encodedResolution : cameraCaptureSize());
    setEncodeParam();
    setCaptureBasics();
    if (m_frameOutputCallback)
        setMediaCallback(4);
    if (m_previewEnabled) {
        stopPreview();
        setPreviewView(previewView());
        startPreview();
    }
    if (!m_publishUrl.isEmpty() && m_sendStreamEnabled)
        startPublish();
    m_stopped = false;
}

void QxCameraCaptureAdapter::startPublish()
{
    if (!beginPublish())
        return;
    muteAudio();
    setEncodeParam();
    startPush();
    sendVideoAspectRatio(m_encodedResolution.width(), m_encodedResolution.height());
}

void QxCameraCaptureAdapter::updateMediaCapture()
{
    if (!m_capture)
        return;
    if (!m_videoDeviceId.isEmpty())
        setCaptureParam(cameraCaptureSize());
    setEncodeParam();
    if (!m_stopped)
        sendVideoAspectRatio(m_encodedResolution.width(), m_encodedResolution.height());
}

void QxCameraCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    if (videoDeviceId == m_videoDeviceId && audioDeviceId == m_audioDeviceId)
        return;
    const bool cameraChanged = videoDeviceId != m_videoDeviceId;
    QxCaptureAdapter::setDeviceId(videoDeviceId, audioDeviceId);
    if (!cameraChanged || !m_capture)
        return;
    selectCamera();
    if (!m_videoDeviceId.isEmpty())
        setCaptureParam(cameraCaptureSize());
}

void QxCameraCaptureAdapter::setPreviewFrame(QFrame *frame)
{
    // A seat's frame set while a device test shows the preview takes over
    // once the test ends.
    if (!replacePreviewFrame(frame, this))
        return;
    if (m_previewFrame)
        m_previewFrame->installEventFilter(this);
    if (m_capture && m_previewEnabled)
        setPreviewView(previewView());
}

bool QxCameraCaptureAdapter::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: a frame being destroyed still sends its hide, and its
    // guarded pointer's downcast of it is then undefined.
    if (event->type() == QEvent::Resize && m_previewFrame && watched == m_previewFrame && m_capture)
        setPreviewView(previewView());
    return QObject::eventFilter(watched, event);
}

void QxCameraCaptureAdapter::restartCamera()
{
    if (m_stopped || !m_previewEnabled || !m_videoEnabled || m_videoDeviceId.isEmpty()
        || !m_capture)
        return;
    stopPreview();
    startPreview();
}

void QxCameraCaptureAdapter::reset()
{
    QxCaptureAdapter::reset();
    if (!m_stopped)
        return;
    if (m_previewFrame)
        m_previewFrame->removeEventFilter(this);
    releasePreviewFrames();
}
