#include "zegocallback.h"

#include "adapter/classmediaaccess.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegostreamcontext.h"
#include "report/reportmanager/reportmediaquality.h"
#include "utils/log4z/log4z.h"
#include "utils/templatefill.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QtEndian>

#include <cmath>

Q_LOGGING_CATEGORY(lcZegoCallback, "classdesk.stream.zego")

// One line of the media-engine log for each kit callback.
#define ENGINE_LOG(...)                                                                            \
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID, zsummer::log4z::LOG_LEVEL_INFO, __VA_ARGS__)

namespace {

constexpr qint64 videoStallMinimumMs = 501;
constexpr qint64 audioStallMinimumMs = 201;
constexpr int sideInfoHeaderBytes = 4;
// The device type of signal_deviceChanged for a camera.
constexpr int cameraDeviceType = 2;

QString zegoCallbackText(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// A kit text for a printf-style log line.
const char *logText(const char *utf8)
{
    return utf8 ? utf8 : "";
}

// A quality record of the kit as the QoS text of the template and as the
// report's sample; both kinds of record carry the fields read here.
template<typename Record>
QString qosText(const char16_t *qosTemplate, StreamQuality quality, int loss, const Record &q)
{
    return ns_utils::fillTemplate(qosTemplate,
                                  {QString::number(int(quality)),
                                   QString::number(qRound(q.kbps)),
                                   QString::number(loss),
                                   QString::number(q.rtt),
                                   QString::number(qRound(q.fps))});
}

template<typename Record>
AVQuality qualitySample(const QString &streamId,
                        const QString &userId,
                        StreamQuality quality,
                        int loss,
                        const Record &q)
{
    AVQuality sample;
    sample.streamId = streamId;
    sample.userId = userId;
    sample.quality = quality;
    sample.delay = q.rtt;
    sample.lostRate = loss;
    sample.videoFps = int(q.fps);
    sample.videoKbps = int(q.kbps);
    sample.audioFps = int(q.afps);
    sample.audioKbps = int(q.akbps);
    sample.width = q.width;
    sample.height = q.height;
    return sample;
}

} // namespace

void ZegoSignalObject::registerKitMetaTypes()
{
    qRegisterMetaType<ZEGO::AV::DeviceState>("DeviceState");
    qRegisterMetaType<ZEGO::AV::AudioDeviceType>("AudioDeviceType");
    qRegisterMetaType<ZEGO::AV::VolumeType>("VolumeType");
    qRegisterMetaType<StreamQuality>("StreamQuality");
}

ZegoCallback::ZegoCallback(Clock clock, MuteQuery audioMuted, MuteQuery videoMuted)
    : m_signalObject(std::make_unique<ZegoSignalObject>())
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentMSecsSinceEpoch))
    , m_audioMuted(audioMuted ? std::move(audioMuted)
                              : MuteQuery(&classmedia::isAudioMutedOnAnyThread))
    , m_videoMuted(videoMuted ? std::move(videoMuted)
                              : MuteQuery(&classmedia::isVideoMutedOnAnyThread))
{
    // Before anything can be queued to the GUI thread.
    ZegoSignalObject::registerKitMetaTypes();
}

ZegoCallback::~ZegoCallback() = default;

int ZegoCallback::lossPercent(int pktLostRate)
{
    return int(std::floor(float(pktLostRate) * 100.0f / 255.0f + 0.5f));
}

void ZegoCallback::OnDisconnected(const char *pszUserID,
                                  const char *pszChannelID,
                                  unsigned int uiErrorCode)
{
    ENGINE_LOG("ZEGO callback OnDisconnected, pszUserID=%s, pszChannelID=%s, uiErrorCode=%u",
               logText(pszUserID),
               logText(pszChannelID),
               uiErrorCode);
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnDisconnected: userId=" + zegoCallbackText(pszUserID)
                       + ", channelId=" + zegoCallbackText(pszChannelID)
                       + ", errorCode=" + QString::number(uiErrorCode);
    emit m_signalObject->signal_disconnect();
}

void ZegoCallback::OnPlayStateUpdate(const char *pszUserID,
                                     const char *pszChannelID,
                                     unsigned int uiErrorCode,
                                     const char *pszStreamID)
{
    ENGINE_LOG("ZEGO callback OnPlayStateUpdate, pszUserID=%s, pszChannelID=%s, uiErrorCode=%u, "
               "pszStreamID=%s",
               logText(pszUserID),
               logText(pszChannelID),
               uiErrorCode,
               logText(pszStreamID));
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnPlayStateUpdate: userId=" + zegoCallbackText(pszUserID)
                       + ", state=" + QString::number(uiErrorCode)
                       + ", streamId=" + zegoCallbackText(pszStreamID)
                       + ", channelId=" + zegoCallbackText(pszChannelID);
    emit m_signalObject->signal_playStateUpdated(
            zegoCallbackText(pszChannelID), zegoCallbackText(pszStreamID), int(uiErrorCode));
}

void ZegoCallback::OnPlayQulityUpdate(const char *pszStreamID, ZEGO::AV::PlayQuality playQuality)
{
    const ZEGO::AV::PlayQuality &q = playQuality;
    ENGINE_LOG("ZEGO callback OnPlayQulityUpdate, pszStreamID=%s, vfps=%d, vrenderfps=%d, "
               "vkbps=%d, afps=%d, "
               "arenderfps=%d, akbps=%d, width=%d, height=%d",
               logText(pszStreamID),
               int(q.fps),
               int(q.vrndFps),
               int(q.kbps),
               int(q.afps),
               int(q.arndFps),
               int(q.akbps),
               q.width,
               q.height);
    const QString streamId = zegoCallbackText(pszStreamID);
    const StreamQuality quality = ZegoStreamContext::mapPlayQuality(q);
    const int loss = lossPercent(q.pktLostRate);
    const QString qos = qosText(u"{\"downQuality\": %1, \"downBitrate\": %2, "
                                u"\"downLostRate\": %3, \"downDelay\": %4, \"downFps\": %5}",
                                quality,
                                loss,
                                q);

    const QString userId = StreamContext::getUserIdFromStreamUrl(streamId);
    AVQuality sample = qualitySample(streamId, userId, quality, loss, q);
    sample.audioMuted = m_audioMuted(userId);
    sample.videoMuted = m_videoMuted(userId);
    ReportMediaQuality::instance()->updateRemoteAVQuality(streamId, userId, sample);
    emit m_signalObject->signal_playQosUpdated(streamId, qos);
}

void ZegoCallback::OnVideoSizeChanged(const char *pStreamID, int nWidth, int nHeight)
{
    ENGINE_LOG("ZEGO callback OnVideoSizeChanged, pStreamID=%s, width=%d, height=%d",
               logText(pStreamID),
               nWidth,
               nHeight);
}

void ZegoCallback::OnRemoteCameraStatusUpdate(const char *pStreamID, int nStatus, int nReason)
{
    ENGINE_LOG("ZEGO callback OnRemoteCameraStatusUpdate, pStreamID=%s, status=%d, reason=%d",
               logText(pStreamID),
               nStatus,
               nReason);
}

void ZegoCallback::OnRemoteMicStatusUpdate(const char *pStreamID, int nStatus, int nReason)
{
    ENGINE_LOG("ZEGO callback OnRemoteMicStatusUpdate, pStreamID=%s, status=%d, reason=%d",
               logText(pStreamID),
               nStatus,
               nReason);
}

void ZegoCallback::OnRecvRemoteAudioFirstFrame(const char *pStreamID)
{
    ENGINE_LOG("ZEGO callback OnRecvRemoteAudioFirstFrame, pStreamID=%s", logText(pStreamID));
    qCInfo(lcZegoCallback).noquote()
            << "ZegoCallback::OnRecvRemoteAudioFirstFrame:" + zegoCallbackText(pStreamID);
}

void ZegoCallback::OnRecvRemoteVideoFirstFrame(const char *pStreamID)
{
    ENGINE_LOG("ZEGO callback OnRecvRemoteVideoFirstFrame, pStreamID=%s", logText(pStreamID));
    qCInfo(lcZegoCallback).noquote()
            << "ZegoCallback::OnRecvRemoteVideoFirstFrame:" + zegoCallbackText(pStreamID);
}

void ZegoCallback::OnRenderRemoteVideoFirstFrame(const char *pStreamID)
{
    ENGINE_LOG("ZEGO callback OnRenderRemoteVideoFirstFrame, pStreamID=%s", logText(pStreamID));
    qCInfo(lcZegoCallback).noquote()
            << "ZegoCallback::OnRenderRemoteVideoFirstFrame:" + zegoCallbackText(pStreamID);
}

void ZegoCallback::OnRenderSnapshot(void *, int nChannelIdx)
{
    ENGINE_LOG("ZEGO callback OnRenderSnapshot, nChannelIdx=%d", nChannelIdx);
}

void ZegoCallback::OnAVEngineStart()
{
    ENGINE_LOG("ZEGO callback OnAVEngineStart");
}

void ZegoCallback::OnAVEngineStop()
{
    ENGINE_LOG("ZEGO callback OnAVEngineStop");
}

void ZegoCallback::OnInitSDK(int nError)
{
    ENGINE_LOG("ZEGO callback OnInitSDK, error=%d", nError);
    qCDebug(lcZegoCallback) << "ZegoCallback::OnInitSDK:" << nError;
    emit m_signalObject->signal_sdkInited(nError);
}

void ZegoCallback::OnCaptureAudioFirstFrame()
{
    ENGINE_LOG("ZEGO callback OnCaptureAudioFirstFrame");
}

void ZegoCallback::OnLoginChannel(const char *pszUserID,
                                  const char *pszChannelID,
                                  unsigned int uiErrorCode)
{
    ENGINE_LOG("ZEGO callback OnLoginChannel, pszUserID=%s, pszChannelID=%s, uiErrorCode=%d",
               logText(pszUserID),
               logText(pszChannelID),
               int(uiErrorCode));
    emit m_signalObject->signal_loginChannel(zegoCallbackText(pszChannelID), int(uiErrorCode));
}

void ZegoCallback::OnLogoutChannel(const char *pszUserID,
                                   const char *pszChannelID,
                                   unsigned int uiErrorCode)
{
    ENGINE_LOG("ZEGO callback OnLogoutChannel, pszUserID=%s, pszChannelID=%s, uiErrorCode=%d",
               logText(pszUserID),
               logText(pszChannelID),
               int(uiErrorCode));
    emit m_signalObject->signal_logoutChannel(zegoCallbackText(pszChannelID), int(uiErrorCode));
}

void ZegoCallback::OnReconnected(const char *pszUserID, const char *pszChannelID)
{
    ENGINE_LOG("ZEGO callback OnReconnected, pszUserID=%s, pszChannelID=%s",
               logText(pszUserID),
               logText(pszChannelID));
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnReconnected: userId=" + zegoCallbackText(pszUserID)
                       + ", channelId=" + zegoCallbackText(pszChannelID);
    emit m_signalObject->signal_reconnect();
}

void ZegoCallback::OnPublishStateUpdate(unsigned int eState,
                                        const char *pszStreamID,
                                        int seq,
                                        const ZEGO::AV::ZegoStreamInfo &oStreamInfo,
                                        ZEGO::AV::PublishChannelIndex idx)
{
    ENGINE_LOG("ZEGO callback OnPublishStateUpdate, eState=%u, pszStreamID=%s, seq=%d",
               eState,
               logText(pszStreamID),
               seq);
    QString line = "ZegoCallback::OnPublishStateUpdate: state=" + QString::number(eState)
                   + ", streamId=" + zegoCallbackText(pszStreamID);
    const auto addUrls = [&line](const char *const *urls, unsigned count) {
        for (unsigned i = 0; i < qMin(count, unsigned(ZEGO::AV::ZEGO_MAX_URL_COUNT)); ++i)
            line += ", publishUrl=" + zegoCallbackText(urls[i]);
    };
    addUrls(oStreamInfo.arrRtmpURLs, oStreamInfo.uiRtmpURLCount);
    addUrls(oStreamInfo.arrFlvURLs, oStreamInfo.uiFlvURLCount);
    addUrls(oStreamInfo.arrHlsURLs, oStreamInfo.uiHlsURLCount);
    qCDebug(lcZegoCallback).noquote() << line;
    emit m_signalObject->signal_publishStateUpdated(
            zegoCallbackText(pszStreamID), int(eState), int(idx));
}

void ZegoCallback::OnPublishQualityUpdate(const char *pszStreamID,
                                          ZEGO::AV::PublishQuality publishQuality,
                                          int seq,
                                          ZEGO::AV::PublishChannelIndex idx)
{
    const ZEGO::AV::PublishQuality &q = publishQuality;
    ENGINE_LOG("ZEGO callback OnPublishQualityUpdate, pszStreamID=%s, seq=%d, idx=%d, vcapfps=%d, "
               "vencfps=%d, "
               "vfps=%d, vkbps=%d, acapfps=%d, afps=%d, akbps=%d, width=%d, height=%d, quality=%d, "
               "rtt=%d, lost=%d",
               logText(pszStreamID),
               seq,
               int(idx),
               int(q.cfps),
               int(q.vencFps),
               int(q.fps),
               int(q.kbps),
               int(q.acapFps),
               int(q.afps),
               int(q.akbps),
               q.width,
               q.height,
               q.quality,
               q.rtt,
               q.pktLostRate);
    const QString streamId = zegoCallbackText(pszStreamID);
    const StreamQuality quality = ZegoStreamContext::mapPublishQuality(q);
    const int loss = lossPercent(q.pktLostRate);
    const QString qos = qosText(u"{\"upQuality\": %1, \"upBitrate\": %2, "
                                u"\"upLostRate\": %3, \"upDelay\": %4, \"upFps\": %5}",
                                quality,
                                loss,
                                q);

    const bool mainChannel = idx == ZEGO::AV::PUBLISH_CHN_MAIN;
    const QString userId = StreamContext::userIdOnAnyThread();
    AVQuality sample = qualitySample(streamId, userId, quality, loss, q);
    sample.audioMuted = mainChannel && m_audioMuted(userId);
    sample.videoMuted = mainChannel && m_videoMuted(userId);
    ReportMediaQuality::instance()->updateLocalAVQuality(streamId, sample);
    if (!mainChannel)
        return;
    emit m_signalObject->signal_publishQosUpdated(streamId, qos, 0);
    emit m_signalObject->signal_publishQualityUpdated(streamId, quality, 0, q.rtt, loss);
}

void ZegoCallback::OnPreviewSnapshot(void *pImage, ZEGO::AV::PublishChannelIndex idx)
{
    // The kit's picture lives for this call only: the receiver gets a copy
    // of its own.
    const auto *picture = static_cast<const QImage *>(pImage);
    auto *image = new QImage(picture ? picture->copy() : QImage());
    emit m_signalObject->signal_reviewSnapshot(image, int(idx));
}

void ZegoCallback::OnCaptureVideoFirstFrame(ZEGO::AV::PublishChannelIndex idx)
{
    ENGINE_LOG("ZEGO callback OnCaptureVideoFirstFrame, idx=%d", int(idx));
}

void ZegoCallback::OnSendLocalAudioFirstFrame(ZEGO::AV::PublishChannelIndex idx)
{
    ENGINE_LOG("ZEGO callback OnSendLocalAudioFirstFrame, idx=%d", int(idx));
}

void ZegoCallback::OnSendLocalVideoFirstFrame(ZEGO::AV::PublishChannelIndex idx)
{
    ENGINE_LOG("ZEGO callback OnSendLocalVideoFirstFrame, idx=%d", int(idx));
}

void ZegoCallback::OnAudioDeviceStateChanged(ZEGO::AV::AudioDeviceType deviceType,
                                             ZEGO::AV::DeviceInfo *deviceInfo,
                                             ZEGO::AV::DeviceState state)
{
    const char *id = deviceInfo ? deviceInfo->szDeviceId : nullptr;
    ENGINE_LOG("ZEGO callback OnAudioDeviceStateChanged, deviceType=%d, id=%s, name=%s, state=%d",
               int(deviceType),
               logText(id),
               logText(deviceInfo ? deviceInfo->szDeviceName : nullptr),
               int(state));
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnAudioDeviceStateChanged: type=" + QString::number(deviceType)
                       + ", deviceId=" + zegoCallbackText(id)
            << int(state);
    emit m_signalObject->signal_deviceChanged(int(deviceType), zegoCallbackText(id), state);
}

void ZegoCallback::OnVideoDeviceStateChanged(ZEGO::AV::DeviceInfo *deviceInfo,
                                             ZEGO::AV::DeviceState state)
{
    const char *id = deviceInfo ? deviceInfo->szDeviceId : nullptr;
    ENGINE_LOG("ZEGO callback OnVideoDeviceStateChanged, id=%s, name=%s, state=%d",
               logText(id),
               logText(deviceInfo ? deviceInfo->szDeviceName : nullptr),
               int(state));
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnVideoDeviceStateChanged: type=camera, deviceId="
                       + zegoCallbackText(id)
            << int(state);
    emit m_signalObject->signal_deviceChanged(cameraDeviceType, zegoCallbackText(id), state);
}

void ZegoCallback::OnAudioVolumeChanged(ZEGO::AV::AudioDeviceType deviceType,
                                        const char *deviceId,
                                        ZEGO::AV::VolumeType volumeType,
                                        unsigned int volume,
                                        bool bMuted)
{
    ENGINE_LOG("ZEGO callback OnAudioVolumeChanged, deviceType=%d, pszDeviceId=%s, volumeType=%d, "
               "volume=%u, mute=%d",
               int(deviceType),
               logText(deviceId),
               int(volumeType),
               volume,
               int(bMuted));
    emit m_signalObject->signal_deviceVolumeChanged(
            deviceType, zegoCallbackText(deviceId), volumeType, volume, bMuted);
}

void ZegoCallback::OnDeviceError(const char *deviceName, int errorCode)
{
    ENGINE_LOG(
            "ZEGO callback OnDeviceError, name=%s, errorCode=%d", logText(deviceName), errorCode);
    qCDebug(lcZegoCallback).noquote()
            << "ZegoCallback::OnDeviceError: deviceName=" + zegoCallbackText(deviceName)
                       + ", errorCode=" + QString::number(errorCode);
    emit m_signalObject->signal_deviceError(zegoCallbackText(deviceName), errorCode);
}

void ZegoCallback::OnMixStreamEx(const ZEGO::AV::ZegoMixStreamResultEx &result,
                                 const char *mixStreamID,
                                 int seq)
{
    ENGINE_LOG("ZEGO callback OnMixStreamEx, mixStreamID=%s, seq=%d", logText(mixStreamID), seq);
    qCDebug(lcZegoCallback).noquote()
            << "ZegoMixStreamCallback::OnMixStream: errorCode="
                       + QString::number(result.uiErrorCode)
                       + ", streamId=" + QString::fromLatin1(logText(mixStreamID))
                       + ", seq=" + QString::number(seq);
    QStringList missing;
    const int listed
            = int(sizeof result.ppNonExistsStreamIDList / sizeof result.ppNonExistsStreamIDList[0]);
    for (int i = 0; i < qBound(0, result.nNonExistsStreamCount, listed); ++i)
        missing.append(zegoCallbackText(result.ppNonExistsStreamIDList[i]));
    emit m_signalObject->signal_mixStreamResult(int(result.uiErrorCode), missing);
}

void ZegoCallback::onRecvMediaSideInfo(const char *pszStreamID,
                                       const unsigned char *buf,
                                       int dataLen)
{
    const QString streamId = zegoCallbackText(pszStreamID);
    if (!buf || dataLen < sideInfoHeaderBytes) {
        qCWarning(lcZegoCallback).noquote()
                << "zego-channel:recv:" + streamId
                           + ",packet shorter than its header dropped,datalen:"
                           + QString::number(dataLen);
        return;
    }
    const quint32 header = qFromBigEndian<quint32>(buf);
    const QString message
            = QString::fromUtf8(reinterpret_cast<const char *>(buf + sideInfoHeaderBytes),
                                dataLen - sideInfoHeaderBytes);
    qCInfo(lcZegoCallback).noquote() << "zego-channel:recv:" + streamId + ","
                                                + QString::number(header) + "," + message
                                                + ",datalen:" + QString::number(dataLen);
    emit m_signalObject->signal_recvMediaSideInfo(streamId, message);
}

void ZegoCallback::OnAVKitEvent(int event, ZEGO::AV::EventInfo *info)
{
    using namespace ZEGO::AV;
    if (!info
        || (event != Play_VideoBreak && event != Play_VideoBreakEnd && event != Play_AudioBreak
            && event != Play_AudioBreakEnd))
        return;
    const StallKind kind = event == Play_VideoBreak || event == Play_VideoBreakEnd
                                   ? StallKind::Video
                                   : StallKind::Audio;
    const bool begins = event == Play_VideoBreak || event == Play_AudioBreak;
    const qint64 endNow = begins ? 0 : m_clock();
    const unsigned count = qMin(info->uiInfoCount, unsigned(ZEGO_MAX_EVENT_INFO_COUNT));
    for (unsigned i = 0; i < count; ++i) {
        if (!info->arrKeys[i] || qstrcmp(info->arrKeys[i], "StreamID") != 0)
            continue;
        const QString streamId = QString::fromLatin1(logText(info->arrValues[i]));
        if (begins)
            stallBegins(kind, streamId, m_clock());
        else
            stallEnds(kind, streamId, endNow);
    }
}

void ZegoCallback::stallBegins(StallKind kind, const QString &streamId, qint64 now)
{
    (kind == StallKind::Video ? m_videoStallStarts : m_audioStallStarts).insert(streamId, now);
}

void ZegoCallback::stallEnds(StallKind kind, const QString &streamId, qint64 now)
{
    // An end without a recorded begin says nothing about how long the stall
    // lasted, and each begin is measured once.
    QMap<QString, qint64> &starts
            = kind == StallKind::Video ? m_videoStallStarts : m_audioStallStarts;
    const auto found = starts.find(streamId);
    if (found == starts.end())
        return;
    const qint64 start = *found;
    starts.erase(found);
    const qint64 minimum = kind == StallKind::Video ? videoStallMinimumMs : audioStallMinimumMs;
    if (now - start < minimum)
        return;
    const QString userId = StreamContext::getUserIdFromStreamUrl(streamId);
    const bool muted = kind == StallKind::Video ? m_videoMuted(userId) : m_audioMuted(userId);
    if (muted)
        return;
    ReportMediaQuality *report = ReportMediaQuality::instance();
    if (kind == StallKind::Video)
        report->updateRemoteVideoCaton(
                StreamContext::userIdOnAnyThread(), userId, streamId, start, now);
    else
        report->updateRemoteAudioCaton(
                StreamContext::userIdOnAnyThread(), userId, streamId, start, now);
}
