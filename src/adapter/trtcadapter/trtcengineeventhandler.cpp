#include "trtcengineeventhandler.h"

#include "adapter/classmediaaccess.h"
#include "report/reportmanager/reportmediaquality.h"
#include "trtcenginelog.h"
#include "trtcstreamcontext.h"

#include <QDateTime>
#include <QImage>

namespace {

// Process-wide, across rooms and handlers.
int statisticsCount = 0;
int testMicVolumeCount = 0;
int testSpeakerVolumeCount = 0;

// The statistics block is logged every this many statistics, the test
// volumes every this many calls.
constexpr int statisticsLogEvery = 15;
constexpr int testVolumeLogEvery = 30;
constexpr int reportEvery = 3;
// A stall grown by less is noise; by more, a restarted or broken count.
constexpr quint32 shortestStallMs = 201;
constexpr quint32 longestStallMs = 5999;

QString localUserId()
{
    auto *engine = qobject_cast<TRtcStreamContext *>(StreamContext::streamContext);
    return engine ? engine->getIdentifier() : StreamContext::userId;
}

QString streamIdOf(const QString &userId, trtc::TRTCVideoStreamType type)
{
    return QStringLiteral("%1_%2").arg(
            userId, QString::number(type == trtc::TRTCVideoStreamTypeSub ? 4 : 1));
}

// Logs on the (count+1)th call and then every period-th.
bool throttledLogDue(int &count, int period)
{
    const bool due = count == period;
    if (due)
        count = 0;
    ++count;
    return due;
}

// The stall since the last total, or 0 when it is too short or too long to
// be one; the stored total follows the kit's.
quint32 stallSince(QMap<QString, qint64> &lastTotals, const QString &streamId, quint32 total)
{
    const quint32 grown = total - quint32(lastTotals.value(streamId, 0));
    lastTotals.insert(streamId, total);
    return grown >= shortestStallMs && grown <= longestStallMs ? grown : 0;
}

} // namespace

void TRtcEngineEventHandler::onError(TXLiteAVError errCode, const char *errMsg, void *extraInfo)
{
    TRTC_ENGINE_LOG("TRTC callback onError, errCode=%d, errMsg=%s", int(errCode), errMsg);
    emit m_signals.signal_onError(errCode, errMsg, extraInfo);
}

void TRtcEngineEventHandler::onWarning(TXLiteAVWarning warningCode,
                                       const char *warningMsg,
                                       void *extraInfo)
{
    TRTC_ENGINE_LOG(
            "TRTC callback onWarning, warningCode=%d, warningMsg=%s", int(warningCode), warningMsg);
    emit m_signals.signal_onWarning(warningCode, warningMsg, extraInfo);
}

void TRtcEngineEventHandler::clearRoomRecords()
{
    m_userQualities.clear();
    m_lastAudioBlockTime.clear();
    m_lastVideoBlockTime.clear();
}

void TRtcEngineEventHandler::onEnterRoom(int result)
{
    // A failed entry counts too: the kit may still send statistics.
    clearRoomRecords();
    m_inRoom = true;
    TRTC_ENGINE_LOG("TRTC callback onEnterRoom, result=%d", result);
    emit m_signals.signal_onEnterRoom(result);
}

void TRtcEngineEventHandler::onExitRoom(int reason)
{
    clearRoomRecords();
    m_inRoom = false;
    TRTC_ENGINE_LOG("TRTC callback onExitRoom, reason=%d", reason);
    emit m_signals.signal_onExitRoom(reason);
}

void TRtcEngineEventHandler::onRemoteUserEnterRoom(const char *userId)
{
    TRTC_ENGINE_LOG("TRTC callback onRemoteUserEnterRoom, userId=%s", userId);
    emit m_signals.signal_onRemoteUserEnterRoom(userId);
}

void TRtcEngineEventHandler::onRemoteUserLeaveRoom(const char *userId, int reason)
{
    TRTC_ENGINE_LOG("TRTC callback onRemoteUserLeaveRoom, userid=%s, reason=%d", userId, reason);
    emit m_signals.signal_onRemoteUserLeaveRoom(userId, reason);
}

void TRtcEngineEventHandler::onUserVideoAvailable(const char *userId, bool available)
{
    TRTC_ENGINE_LOG(
            "TRTC callback onUserVideoAvailable, userId=%s, available=%d", userId, int(available));
    emit m_signals.signal_onUserVideoAvailable(userId, available);
}

void TRtcEngineEventHandler::onUserSubStreamAvailable(const char *userId, bool available)
{
    TRTC_ENGINE_LOG("TRTC callback onUserSubStreamAvailable, userId=%s, available=%d",
                    userId,
                    int(available));
    emit m_signals.signal_onUserSubStreamAvailable(userId, available);
}

void TRtcEngineEventHandler::onUserAudioAvailable(const char *userId, bool available)
{
    TRTC_ENGINE_LOG(
            "TRTC callback onUserAudioAvailable, userId=%s, available=%d", userId, int(available));
}

void TRtcEngineEventHandler::onFirstVideoFrame(const char *userId,
                                               trtc::TRTCVideoStreamType streamType,
                                               int width,
                                               int height)
{
    TRTC_ENGINE_LOG("TRTC callback onFirstVideoFrame, userId=%s, steamType=%d, width=%d, height=%d",
                    userId,
                    int(streamType),
                    width,
                    height);
}

void TRtcEngineEventHandler::onFirstAudioFrame(const char *userId)
{
    TRTC_ENGINE_LOG("TRTC callback onFirstAudioFrame, userId=%s", userId);
}

void TRtcEngineEventHandler::onSendFirstLocalVideoFrame(trtc::TRTCVideoStreamType streamType)
{
    TRTC_ENGINE_LOG("TRTC callback onSendFirstLocalVideoFrame, streamType=%d", int(streamType));
}

void TRtcEngineEventHandler::onSendFirstLocalAudioFrame()
{
    TRTC_ENGINE_LOG("TRTC callback onSendFirstLocalAudioFrame");
}

void TRtcEngineEventHandler::onNetworkQuality(trtc::TRTCQualityInfo localQuality,
                                              trtc::TRTCQualityInfo *remoteQuality,
                                              uint32_t remoteQualityCount)
{
    // The local record's own user id is not filled by every kit build.
    m_userQualities.insert(localUserId(), localQuality.quality);
    for (uint32_t i = 0; remoteQuality && i < remoteQualityCount; ++i)
        m_userQualities.insert(QString::fromUtf8(remoteQuality[i].userId),
                               remoteQuality[i].quality);
}

int TRtcEngineEventHandler::localGrade() const
{
    return m_userQualities.value(localUserId(), 0);
}

void TRtcEngineEventHandler::onStatistics(const trtc::TRTCStatistics &statis)
{
    if (statisticsCount == statisticsLogEvery) {
        statisticsCount = 0;
        logStatistics(statis);
    }
    if (!m_inRoom)
        return;
    if (statisticsCount % reportEvery == 0) {
        reportLocalQuality(statis);
        reportRemoteQuality(statis);
    }
    ++statisticsCount;
}

void TRtcEngineEventHandler::logStatistics(const trtc::TRTCStatistics &statis) const
{
    TRTC_ENGINE_LOG("TRTC callback onStatistics start, upLoss=%d, downLoss=%d, appCup=%d, "
                    "systemCpu=%d, quality=%d, rtt=%d",
                    int(statis.upLoss),
                    int(statis.downLoss),
                    int(statis.appCpu),
                    int(statis.systemCpu),
                    localGrade(),
                    int(statis.rtt));
    for (uint32_t i = 0; statis.localStatisticsArray && i < statis.localStatisticsArraySize; ++i) {
        const trtc::TRTCLocalStatistics &local = statis.localStatisticsArray[i];
        TRTC_ENGINE_LOG("Local, streamType=%d, width=%d, height=%d, frameRate=%d, videoBitrate=%d, "
                        "audioSampleRate=%d, audioBitrate=%d",
                        int(local.streamType),
                        int(local.width),
                        int(local.height),
                        int(local.frameRate),
                        int(local.videoBitrate),
                        int(local.audioSampleRate),
                        int(local.audioBitrate));
    }
    for (uint32_t i = 0; statis.remoteStatisticsArray && i < statis.remoteStatisticsArraySize;
         ++i) {
        const trtc::TRTCRemoteStatistics &remote = statis.remoteStatisticsArray[i];
        TRTC_ENGINE_LOG("Remote, userId=%s, streamType=%d, finalLoss=%d, width=%d, height=%d, "
                        "frameRate=%d, videoBitrate=%d, audioSampleRate=%d, audioBitrate=%d",
                        remote.userId,
                        int(remote.streamType),
                        int(remote.finalLoss),
                        int(remote.width),
                        int(remote.height),
                        int(remote.frameRate),
                        int(remote.videoBitrate),
                        int(remote.audioSampleRate),
                        int(remote.audioBitrate));
    }
    TRTC_ENGINE_LOG("TRTC callback onStatistics stop ====");
}

void TRtcEngineEventHandler::reportLocalQuality(const trtc::TRTCStatistics &statis)
{
    const QString self = localUserId();
    const StreamQuality quality = TRtcStreamContext::mapQuality(localGrade());
    for (uint32_t i = 0; statis.localStatisticsArray && i < statis.localStatisticsArraySize; ++i) {
        const trtc::TRTCLocalStatistics &local = statis.localStatisticsArray[i];
        AVQuality sample;
        sample.streamId = streamIdOf(self, local.streamType);
        sample.userId = self;
        sample.quality = quality;
        sample.delay = int(statis.rtt);
        sample.lostRate = int(statis.upLoss);
        sample.videoFps = int(local.frameRate);
        sample.videoKbps = int(local.videoBitrate);
        sample.audioFps = int(local.audioSampleRate);
        sample.audioKbps = int(local.audioBitrate);
        sample.audioMuted = classmedia::isAudioMutedOnAnyThread(self);
        sample.videoMuted = classmedia::isVideoMutedOnAnyThread(self);
        sample.width = int(local.width);
        sample.height = int(local.height);
        ReportMediaQuality::instance()->updateLocalAVQuality(sample.streamId, sample);
        emit m_signals.signal_localNetworkQuality(quality, int(statis.rtt), int(statis.upLoss));
    }
}

void TRtcEngineEventHandler::reportRemoteQuality(const trtc::TRTCStatistics &statis)
{
    const QString self = localUserId();
    ReportMediaQuality *reports = ReportMediaQuality::instance();
    for (uint32_t i = 0; statis.remoteStatisticsArray && i < statis.remoteStatisticsArraySize;
         ++i) {
        const trtc::TRTCRemoteStatistics &remote = statis.remoteStatisticsArray[i];
        const QString user = QString::fromUtf8(remote.userId);
        AVQuality sample;
        sample.streamId = streamIdOf(user, remote.streamType);
        sample.userId = user;
        sample.quality = TRtcStreamContext::mapQuality(m_userQualities.value(user, 0));
        // The delay from the publisher to this client, as the kit measures it.
        sample.delay = int(remote.point2PointDelay);
        sample.lostRate = int(statis.downLoss);
        sample.videoFps = int(remote.frameRate);
        sample.videoKbps = int(remote.videoBitrate);
        sample.audioFps = int(remote.audioSampleRate);
        sample.audioKbps = int(remote.audioBitrate);
        sample.width = int(remote.width);
        sample.height = int(remote.height);
        reports->updateRemoteAVQuality(sample.streamId, user, sample);

        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const quint32 audioStall
                = stallSince(m_lastAudioBlockTime, sample.streamId, remote.audioTotalBlockTime);
        if (audioStall && !classmedia::isAudioMutedOnAnyThread(user))
            reports->updateRemoteAudioCaton(self, user, sample.streamId, now - audioStall, now);
        const quint32 videoStall
                = stallSince(m_lastVideoBlockTime, sample.streamId, remote.videoTotalBlockTime);
        if (videoStall && !classmedia::isVideoMutedOnAnyThread(user))
            reports->updateRemoteVideoCaton(self, user, sample.streamId, now - videoStall, now);
    }
}

void TRtcEngineEventHandler::onConnectionLost()
{
    TRTC_ENGINE_LOG("TRTC callback onConnectionLost");
    emit m_signals.signal_onConnectionLost();
}

void TRtcEngineEventHandler::onTryToReconnect()
{
    TRTC_ENGINE_LOG("TRTC callback onTryToReconnect");
}

void TRtcEngineEventHandler::onConnectionRecovery()
{
    TRTC_ENGINE_LOG("TRTC callback onConnectionRecovery");
}

void TRtcEngineEventHandler::onCameraDidReady()
{
    TRTC_ENGINE_LOG("TRTC callback onCameraDidReady");
    emit m_signals.signal_onCameraDidReady();
}

void TRtcEngineEventHandler::onMixConfigResult(TXLiteAVError errCode, const char *mixUser)
{
    TRTC_ENGINE_LOG("TRTC callback onMixConfigResult, errCode=%d, userId=%s",
                    int(errCode),
                    mixUser ? mixUser : "");
    emit m_signals.signal_onMixConfigResult(int(errCode), QString::fromUtf8(mixUser));
}

void TRtcEngineEventHandler::onMicDidReady()
{
    TRTC_ENGINE_LOG("TRTC callback onMicDidReady");
    emit m_signals.signal_onMicDidReady();
}

void TRtcEngineEventHandler::onUserVoiceVolume(trtc::TRTCVolumeInfo *userVolumes,
                                               uint32_t userVolumesCount,
                                               uint32_t totalVolume)
{
    emit m_signals.signal_onUserVoiceVolume(userVolumes, userVolumesCount, totalVolume);
}

void TRtcEngineEventHandler::onDeviceChange(const char *deviceId,
                                            trtc::TXMediaDeviceType type,
                                            trtc::TRTCDeviceState state)
{
    TRTC_ENGINE_LOG("TRTC callback onDeviceChange, deviceId=%s, type=%d, state=%d",
                    deviceId,
                    int(type),
                    int(state));
    emit m_signals.signal_onDeviceChange(deviceId, type, state);
}

void TRtcEngineEventHandler::onTestMicVolume(uint32_t volume)
{
    if (throttledLogDue(testMicVolumeCount, testVolumeLogEvery))
        TRTC_ENGINE_LOG("TRTC callback onTestMicVolume, volume=%d", int(volume));
    emit m_signals.signal_onTestMicVolume(volume);
}

void TRtcEngineEventHandler::onTestSpeakerVolume(uint32_t volume)
{
    if (throttledLogDue(testSpeakerVolumeCount, testVolumeLogEvery))
        TRTC_ENGINE_LOG("TRTC callback onTestSpeakerVolume, volume=%d", int(volume));
    emit m_signals.signal_onTestSpeakerVolume(volume);
}

void TRtcEngineEventHandler::onAudioDeviceCaptureVolumeChanged(uint32_t volume, bool muted)
{
    emit m_signals.signal_onAudioDeviceCaptureVolumeChanged(int(volume), muted);
}

void TRtcEngineEventHandler::onAudioDevicePlayoutVolumeChanged(uint32_t volume, bool muted)
{
    emit m_signals.signal_onAudioDevicePlayoutVolumeChanged(int(volume), muted);
}

void TRtcEngineEventHandler::onScreenCaptureStarted()
{
    TRTC_ENGINE_LOG("TRTC callback onScreenCaptureStarted");
}

void TRtcEngineEventHandler::onScreenCapturePaused(int reason)
{
    TRTC_ENGINE_LOG("TRTC callback onScreenCapturePaused, reason=%d", reason);
}

void TRtcEngineEventHandler::onScreenCaptureResumed(int reason)
{
    TRTC_ENGINE_LOG("TRTC callback onScreenCaptureResumed, reason=%d", reason);
}

void TRtcEngineEventHandler::onScreenCaptureStoped(int reason)
{
    TRTC_ENGINE_LOG("TRTC callback onScreenCaptureStoped, reason=%d", reason);
}

void TRtcEngineEventHandler::onSnapshotComplete(const char *,
                                                trtc::TRTCVideoStreamType type,
                                                char *data,
                                                uint32_t length,
                                                uint32_t width,
                                                uint32_t height,
                                                trtc::TRTCVideoPixelFormat)
{
    // The kit's pixels live only during this call and the receiver keeps the
    // image: it gets a copy of its own. A buffer too short for its size
    // gives nothing rather than a read past its end.
    if (!data || quint64(length) < quint64(width) * height * 4)
        return;
    const QImage kitPicture(
            reinterpret_cast<const uchar *>(data), int(width), int(height), QImage::Format_ARGB32);
    emit m_signals.signal_reviewSnapshot(new QImage(kitPicture.copy()), int(type));
}

void TRtcEngineEventHandler::onScreenCaptureCovered()
{
    TRTC_ENGINE_LOG("TRTC callback onScreenCaptureCovered");
}
