#include "zegocaptureadapter.h"

#include "report/reportmanager/reportstateholders.h"
#include "report/reportmanager/reportstatemanager.h"

// The least of the ZEGO publishing adapter that its derived adapters build
// on: settings are stored and no kit call is made.

ZegoCaptureAdapter::ZegoCaptureAdapter(ZegoStreamContext *context)
    : m_context(context)
{}

ZegoCaptureAdapter::~ZegoCaptureAdapter() = default;

void ZegoCaptureAdapter::setDeviceId(const QString &videoDeviceId, const QString &audioDeviceId)
{
    CaptureAdapter::setDeviceId(videoDeviceId, audioDeviceId);
}

void ZegoCaptureAdapter::setEncodedParameters(int bitrate, int fps)
{
    CaptureAdapter::setEncodedParameters(bitrate, fps);
}

void ZegoCaptureAdapter::setEncodedResolution(const QSize &resolution)
{
    CaptureAdapter::setEncodedResolution(resolution);
}

void ZegoCaptureAdapter::addPublishUrl(const QString &streamId)
{
    m_publishStreamId = streamId;
}

void ZegoCaptureAdapter::removePublishUrl(const QString &streamId)
{
    if (streamId == m_publishStreamId)
        m_publishStreamId.clear();
}

void ZegoCaptureAdapter::clearPublishUrl()
{
    m_publishStreamId.clear();
}

void ZegoCaptureAdapter::enablePreview(bool enable)
{
    m_previewEnabled = enable;
}

void ZegoCaptureAdapter::enableVideo(bool enable)
{
    m_videoEnabled = enable;
}

void ZegoCaptureAdapter::enableAudio(bool enable)
{
    m_audioEnabled = enable;
}

void ZegoCaptureAdapter::setSendStreamEnabled(bool enable)
{
    enableSendStream(enable);
}

bool ZegoCaptureAdapter::hasPublishUrl(const QString &streamId)
{
    return !streamId.isEmpty() && streamId == m_publishStreamId;
}

void ZegoCaptureAdapter::start()
{
    m_stopped = false;
}

void ZegoCaptureAdapter::stop()
{
    m_stopped = true;
}

bool ZegoCaptureAdapter::isStoped()
{
    return m_stopped;
}

void ZegoCaptureAdapter::close()
{
    stop();
}

void ZegoCaptureAdapter::resetPreview() {}

void ZegoCaptureAdapter::takeSnapShot() {}

void ZegoCaptureAdapter::reset()
{
    if (!m_stopped)
        return;
    CaptureAdapter::reset();
    m_publishStreamId.clear();
}

void ZegoCaptureAdapter::startPreview() {}

void ZegoCaptureAdapter::startPublish() {}

void ZegoCaptureAdapter::stopPublish() {}

void ZegoCaptureAdapter::setZegoBitrate() {}

void ZegoCaptureAdapter::stopAudioVolumeNotify(const QString &) {}

void ZegoCaptureAdapter::enableSendStream(bool enable)
{
    m_sendStreamEnabled = enable;
}

void ZegoCaptureAdapter::onPublishStateUpdated(const QString &, int, int) {}

void ZegoCaptureAdapter::reportPublish(bool started) const
{
    const QSharedPointer<PublishStateHolder> holder
            = ReportStateManager::instance()->getPublishStateHolder(QStringLiteral("zego"),
                                                                    m_publishStreamId);
    if (!holder)
        return;
    if (started)
        holder->startPublish();
    else
        holder->stopPublish();
}

void ZegoCaptureAdapter::applyCameraSwitch() {}

void ZegoCaptureAdapter::applyMicSwitch() {}
