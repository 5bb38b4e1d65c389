#include "streamcontext.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/mixstreamconfig.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "modules/metricpost/metricpostevents.h"
#include "modules/metricpost/metricpostmanager.h"
#include "utils/booltext.h"
#include "utils/mac/machelper.h"

#include <QLoggingCategory>
#include <QReadWriteLock>
#include <QTimer>

Q_LOGGING_CATEGORY(lcStreamContext, "classdesk.stream")

namespace {

constexpr int kVolumeMonitorPeriodMs = 2000;
// Unmuting a nearly silent output would seem not to work: it comes back at this.
constexpr int kQuietestUnmutedVolume = 10;
constexpr int kUnmutedVolume = 30;

// The machine's default output device, through the platform helpers.
StreamContext::SystemOutput machineOutput()
{
    return {&machelper::getVolumeOnMac,
            &machelper::setVolumeOnMac,
            &machelper::isVolumeMute,
            &machelper::setVolumeMute};
}

StreamContext::SystemOutput &systemOutput()
{
    static StreamContext::SystemOutput output = machineOutput();
    return output;
}

// What checkVolume() reported last; program-wide like the output it watches.
struct VolumeWatch
{
    int volume = -1;
    bool muted = false;
    bool firstCall = true;
};

VolumeWatch &volumeWatch()
{
    static VolumeWatch watch;
    return watch;
}

} // namespace

StreamContext::~StreamContext() = default;

StreamContextSignal *StreamContext::signalObject()
{
    if (!streamContextSignal)
        streamContextSignal = new StreamContextSignal;
    return streamContextSignal;
}

void StreamContext::uninitialize()
{
    qCDebug(lcStreamContext).noquote()
            << QStringLiteral("stream context uninitialing?") + boolWord(initialized);
    if (!initialized)
        return;
    if (!uninitializing && streamContext) {
        streamContext->stopVolumeMonitor();
        streamContext->_uninitialize();
        // Engines that finish at once end here.
        if (!initialized)
            return;
    }
    if (uninitializing)
        return;
    if (rtmpContext)
        rtmpContext->_uninitialize();
}

void StreamContext::freeStaticVars()
{
    if (initialized)
        return;
    if (rtmpContext != streamContext)
        delete rtmpContext;
    delete streamContext;
    rtmpContext = nullptr;
    streamContext = nullptr;
    delete streamSession;
    streamSession = nullptr;
}

QHash<QString, QString> StreamContext::getCameraDevices()
{
    return streamContext ? streamContext->_getCameraDevices() : QHash<QString, QString>();
}

QHash<QString, QString> StreamContext::getMicDevices()
{
    return streamContext ? streamContext->_getMicDevices() : QHash<QString, QString>();
}

QHash<QString, QString> StreamContext::getAudioPlayerDevices()
{
    return streamContext ? streamContext->_getAudioPlayerDevices() : QHash<QString, QString>();
}

void StreamContext::refreshDevices()
{
    if (streamContext)
        streamContext->_refreshDevices();
}

QString StreamContext::getCurrentSpeaker()
{
    return streamContext ? streamContext->_getCurrentSpeaker() : QString();
}

bool StreamContext::setCurrentSpeaker(const QString &id)
{
    return streamContext && streamContext->_setCurrentSpeaker(id);
}

bool StreamContext::setCurrentSpeakerByName(const QString &name)
{
    return streamContext && streamContext->_setCurrentSpeakerByName(name);
}

bool StreamContext::setRtmpCurrentSpeaker(const QString &id)
{
    return rtmpContext && rtmpContext != streamContext && rtmpContext->_setCurrentSpeaker(id);
}

QString StreamContext::getCurrentMicrophone()
{
    return streamContext ? streamContext->_getCurrentMicrophone() : QString();
}

QString StreamContext::getStreamPublishUrl(const QString &userId, StreamType type)
{
    return streamContext ? streamContext->_getStreamPublishUrl(userId, type) : QString();
}

QString StreamContext::getPublishUrlByPlayMode(const QString &url, StreamPlayMode mode)
{
    return streamContext ? streamContext->_getPublishUrlByPlayMode(url, mode) : QString();
}

QStringList StreamContext::getStreamPlayUrls()
{
    return streamContext ? streamContext->_getStreamPlayUrls() : QStringList();
}

namespace {
// The user id as the engines' callback threads see it.
QReadWriteLock s_userIdLock;
QString s_userIdCopy;
} // namespace

void StreamContext::setUserId(const QString &id)
{
    userId = id;
    QWriteLocker locker(&s_userIdLock);
    s_userIdCopy = id;
}

QString StreamContext::userIdOnAnyThread()
{
    QReadLocker locker(&s_userIdLock);
    return s_userIdCopy;
}

QString StreamContext::getUserIdFromStreamUrl(const QString &streamId)
{
    const QStringList parts = streamId.split(QLatin1Char('_'), Qt::KeepEmptyParts);
    return parts.size() < 2 ? QString() : parts.at(parts.size() - 2);
}

std::unique_ptr<PlayerAdapter> StreamContext::createPlayerAdapter()
{
    return streamContext ? streamContext->_createPlayerAdapter() : nullptr;
}

std::unique_ptr<PlayerAdapter> StreamContext::createRtmpPlayerAdapter()
{
    return rtmpContext ? rtmpContext->_createPlayerAdapter() : nullptr;
}

CaptureAdapter *StreamContext::createCameraCaptureAdapter()
{
    return streamContext ? streamContext->_createCameraCaptureAdapter() : nullptr;
}

CaptureAdapter *StreamContext::createScreenCaptureAdapter()
{
    return streamContext ? streamContext->_createScreenCaptureAdapter() : nullptr;
}

int StreamContext::getMaxPlayerCount()
{
    return streamContext ? streamContext->_getMaxPlayerCount() : 0;
}

bool StreamContext::supportScreenCapture()
{
    return streamContext && streamContext->_supportScreenCapture();
}

bool StreamContext::supportCaptureParametersDynamicAdjust(CaptureParameter parameter)
{
    return streamContext && streamContext->_supportCaptureParametersDynamicAdjust(parameter);
}

bool StreamContext::supportAdaptiveCaptureResolution()
{
    return streamContext && streamContext->_supportAdaptiveCaptureResolution();
}

bool StreamContext::supportAudioVolumeIndication()
{
    return streamContext && streamContext->_supportAudioVolumeIndication();
}

bool StreamContext::supportNetworkItem(const QString &item)
{
    return streamContext && streamContext->_supportQosItem(item);
}

bool StreamContext::supportTestItem(const QString &item)
{
    return streamContext && streamContext->_supportTestItem(item);
}

bool StreamContext::supportSpeakerPlayTest()
{
    return streamContext && streamContext->_supportSpeakerPlayTest();
}

bool StreamContext::supportDynamicCameraChanged()
{
    return streamContext && streamContext->_supportDynamicCameraChanged();
}

bool StreamContext::reportsCameraReady()
{
    return streamContext && streamContext->_reportsCameraReady();
}

bool StreamContext::keepsCameraOnDeviceChange()
{
    return streamContext && streamContext->_keepsCameraOnDeviceChange();
}

bool StreamContext::syncSpeakerVolumeWithSystem()
{
    return streamContext && streamContext->_syncSpeakerVolumeWithSystem();
}

bool StreamContext::supportSystemVolume()
{
    return streamContext && streamContext->_useSystemVolume();
}

void StreamContext::setAudioVolume(int volume)
{
    if (streamContext)
        streamContext->_setAudioVolume(volume);
}

void StreamContext::setRtmpAudioVolume(int volume)
{
    if (rtmpContext && rtmpContext != streamContext)
        rtmpContext->_setAudioVolume(volume);
}

void StreamContext::enableAudioVolumeIndication(bool enable)
{
    if (streamContext)
        streamContext->_enableAudioVolumeIndication(enable);
}

int StreamContext::getCaptureVolume()
{
    return streamContext ? streamContext->_getCaptureVolume() : 0;
}

int StreamContext::getSystemVolume()
{
    return streamContext ? systemOutput().volume() : 0;
}

void StreamContext::setSystemVolume(int volume)
{
    if (!streamContext)
        return;
    systemOutput().setVolume(volume);
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass && context->currentClass->type == QLatin1String("1"))
        streamContext->_setSystemVolume(volume);
    checkVolume();
}

void StreamContext::setSpeakerMute(bool mute)
{
    if (!streamContext)
        return;
    SystemOutput &output = systemOutput();
    output.setMuted(mute);
    if (!mute && output.volume() <= kQuietestUnmutedVolume)
        output.setVolume(kUnmutedVolume);
    checkVolume();
}

bool StreamContext::isSpeakerMuted()
{
    return streamContext && streamContext->_isSpeakerMuted();
}

bool StreamContext::isMicrophoneMuted()
{
    return streamContext && streamContext->_isMicrophoneMuted();
}

void StreamContext::setMicrophoneMute(bool mute)
{
    qCInfo(lcStreamContext).noquote()
            << QStringLiteral("micsound:setMicrophoneMute:") + boolWord(mute);
    if (streamContext)
        streamContext->_setMicrophoneMute(mute);
}

bool StreamContext::isApplicationMuted()
{
    return streamContext && streamContext->_isApplicationMuted();
}

void StreamContext::setApplicationMute(bool mute)
{
    if (streamContext)
        streamContext->_setApplicationMute(mute);
}

void StreamContext::checkVolume()
{
    SystemOutput &output = systemOutput();
    VolumeWatch &last = volumeWatch();
    const int volume = output.volume();
    const bool muted = output.isMuted();
    if (volume != last.volume)
        emit signalObject()->signal_speakerVolumeChanged(volume);
    if (muted != last.muted || last.firstCall)
        emit signalObject()->signal_speakerMuteChanged(muted);
    last = {volume, muted, false};
}

void StreamContext::setSystemOutput(const SystemOutput &output)
{
    systemOutput() = output;
    volumeWatch() = {};
}

void StreamContext::testInputDevices(const QString &microphoneId,
                                     const QString &cameraId,
                                     QFrame *preview)
{
    if (streamContext)
        streamContext->_testInputDevices(microphoneId, cameraId, preview);
}

void StreamContext::testSpeaker(const QString &speakerId, const QString &audioFile)
{
    if (streamContext)
        streamContext->_testSpeaker(speakerId, audioFile);
}

void StreamContext::stopDeviceTest()
{
    if (streamContext)
        streamContext->_stopDeviceTest();
}

bool StreamContext::startEchoTest(bool start)
{
    return streamContext && streamContext->_startEchoTest(start);
}

void StreamContext::setFixedCaptureResolution(int width, int height)
{
    if (streamContext)
        streamContext->_setFixedCaptureResolution(width, height);
}

void StreamContext::notifyOpenCameraFailed()
{
    if (streamContext)
        streamContext->_notifyOpenCameraFailed();
}

void StreamContext::enableMirror(bool enable, int mirrorStatus)
{
    if (streamContext)
        streamContext->_enableMirror(enable, mirrorStatus);
}

void StreamContext::applyMirrorSetting()
{
    if (streamContext)
        streamContext->_applyMirrorSetting();
}

void StreamContext::_applyMirrorSetting()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    const int mirrorMode = context->getParameter(QStringLiteral("videomirrormode")).toInt();
    const int mirrorStatus = context->getParameter(QStringLiteral("mirroring_status")).toInt();
    _enableMirror(mirrorMode == 1, mirrorStatus);
}

void StreamContext::reportMirrorSetting()
{
    const ClientContext *context = ClientContext::clientContext;
    const bool mirrorOn
            = context && context->getParameter(QStringLiteral("videomirrormode")).toInt() != 0;
    const int status
            = context ? context->getParameter(QStringLiteral("mirroring_status")).toInt() : 0;
    const bool teacherMirrored = mirrorOn && (status == 0 || status == 1);
    const bool studentMirrored = mirrorOn && (status == 1 || status == 2);
    QMap<QString, QString> teacher{
            {QStringLiteral("mirror"),
             teacherMirrored ? QStringLiteral("mirror") : QStringLiteral("unmirror")}};
    QMap<QString, QString> student{{QStringLiteral("student_mirror"),
                                    studentMirrored ? QStringLiteral("student_mirror")
                                                    : QStringLiteral("student_unmirror")}};
    MetricpostManager *analytics = MetricpostManager::instance();
    analytics->metricpost(MetricpostEvent::PC_Mirror_Click, teacher);
    analytics->metricpost(MetricpostEvent::PC_StuMirror_Click, student);
}

int StreamContext::getVideoRotation()
{
    return streamContext ? streamContext->_getVideoRotation() : VideoRotation_None;
}

void StreamContext::setVideoRotation(VideoRotation rotation)
{
    if (streamContext)
        streamContext->_setVideoRotation(rotation);
}

int StreamContext::getLocalVideoRenderMode()
{
    return streamContext ? streamContext->_getLocalVideoRenderMode() : VideoRenderMode_Fit;
}

void StreamContext::setLocalVideoRenderMode(VideoRenderMode mode)
{
    if (streamContext)
        streamContext->_setLocalVideoRenderMode(mode);
}

void StreamContext::setBeauty(bool enable)
{
    if (streamContext)
        streamContext->_setBeauty(enable);
}

void StreamContext::zegoLogin(const QString &roomId)
{
    if (streamContext)
        streamContext->_login(roomId);
}

void StreamContext::zegoLogout(const QString &roomId)
{
    if (streamContext)
        streamContext->_logout(roomId);
}

bool StreamContext::startServerRecording()
{
    return streamContext && streamContext->_startServerRecording();
}

bool StreamContext::stopServerRecording()
{
    return streamContext && streamContext->_stopServerRecording();
}

bool StreamContext::mixStream(const MixStreamConfig &config)
{
    return streamContext && streamContext->_mixStream(config);
}

void StreamContext::sendMessage(const QString &text)
{
    if (streamContext)
        streamContext->_sendMessage(text);
}

void StreamContext::deliverReceivedMessage(const QString &streamId, const QString &message)
{
    StreamContextSignal *hub = signalObject();
    emit hub->signal_recv_messageFrom(getUserIdFromStreamUrl(streamId), message);
    emit hub->signal_recv_message(message);
}

int StreamContext::getStreamRefUpFps(const QString &streamId)
{
    return streamContext ? streamContext->_getStreamRefUpFps(streamId) : 0;
}

StreamContext::PublishQualitySample StreamContext::lastPublishQuality()
{
    if (!streamContext)
        return {};
    return {StreamQuality(streamContext->m_publishQuality),
            streamContext->m_publishRttMs,
            streamContext->m_publishLossRate};
}

QString StreamContext::getUpStreamQos(const QString &streamId)
{
    return streamContext ? streamContext->m_upStreamQos.value(streamId) : QString();
}

QString StreamContext::getDownStreamQos(const QString &streamId)
{
    if (streamContext && streamContext->m_downStreamQos.contains(streamId))
        return streamContext->m_downStreamQos.value(streamId);
    if (!rtmpContext || rtmpContext == streamContext)
        return {};
    const QMap<QString, QString> &records = rtmpContext->m_downStreamQos;
    qCDebug(lcStreamContext) << "StreamContext::getDownStreamQos: rtmp records" << records;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        if (it.key().contains(streamId))
            return it.value();
    }
    return {};
}

void StreamContext::recordRemoteStreamQuality(const QString &streamId,
                                              int quality,
                                              const QString &qosJson)
{
    m_remoteStreamQos.insert(streamId, qosJson);
    m_remoteStreamQuality.insert(streamId, quality);
}

void StreamContext::resetStreamQos()
{
    m_publishQuality = 1;
    m_publishRttMs = 0;
    m_publishLossRate = 0;
    m_upStreamQos.clear();
    m_downStreamQos.clear();
    m_remoteStreamQos.clear();
    m_remoteStreamQuality.clear();
}

void StreamContext::startVolumeMonitor()
{
    if (m_volumeMonitor)
        return;
    m_volumeMonitor = new QTimer(this);
    connect(m_volumeMonitor, &QTimer::timeout, this, &StreamContext::checkVolume);
    m_volumeMonitor->start(kVolumeMonitorPeriodMs);
    qCInfo(lcStreamContext) << "StreamContext::startVolumeMonitor" << this;
}

void StreamContext::stopVolumeMonitor()
{
    if (!m_volumeMonitor)
        return;
    m_volumeMonitor->stop();
    m_volumeMonitor->deleteLater();
    m_volumeMonitor = nullptr;
    qCInfo(lcStreamContext) << "StreamContext::stopVolumeMonitor";
}
