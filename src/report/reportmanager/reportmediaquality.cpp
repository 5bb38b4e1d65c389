#include "reportmediaquality.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportutils.h"

#include <QMutexLocker>
#include <QStringList>

namespace {

const QString kCommonChannel = QStringLiteral("common.gif");

// Appends while the vector is under the period's cap.
template<typename Sample>
void appendCapped(QVector<Sample> &samples, const Sample &sample)
{
    if (samples.size() < ReportMediaQuality::kSamplesPerPeriod)
        samples.append(sample);
}

// The class modes whose every participant reports: 1vs1, 1vsN, small class.
bool everyoneReports(int mode)
{
    return mode == 0 || mode == 3 || mode == 7;
}

bool isLargeClassMode(int mode)
{
    return mode == 1 || mode == 2;
}

QString reportMediaQualityCurrentSdkType()
{
    return ReportStateManager::instance()->curSdkType();
}

} // namespace

ReportMediaQuality::ReportMediaQuality()
    : SafeSingleton(true)
    , m_lock(QSharedPointer<QRecursiveMutex>::create())
{}

void ReportMediaQuality::takeOnGuiThread(std::function<void()> intake)
{
    ns_report::runOnGuiThread([this, intake = std::move(intake)] {
        if (!appcontext::currentUser() || !appcontext::currentClass())
            return;
        QMutexLocker locker(m_lock.data());
        intake();
    });
}

bool ReportMediaQuality::publishedStreamGate() const
{
    return appcontext::currentUserIsTeacher()
           || everyoneReports(appcontext::currentClass()->getClassMode());
}

bool ReportMediaQuality::talkGate(const QString &streamId) const
{
    const int mode = appcontext::currentClass()->getClassMode();
    return everyoneReports(mode)
           || (!talkUserId.isEmpty() && isLargeClassMode(mode) && streamId.contains(talkUserId));
}

bool ReportMediaQuality::teacherStreamGate(const QString &streamId, const QString &userId) const
{
    if (appcontext::currentUserIsTeacher())
        return talkGate(streamId);
    return streamId.contains(teacherStreamId) || teacherStreamId.contains(streamId)
           || teacherStreamId.contains(userId);
}

void ReportMediaQuality::updateMediaUpQos(
        const QString &streamId, int quality, int bitrate, int lostRate, int delay, int fps)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateMediaUpQos"),
                      {streamId, quality, bitrate, lostRate, delay, fps});
    takeOnGuiThread([=] {
        if (!publishedStreamGate())
            return;
        const QString userId = appcontext::currentUser()->id;
        m_upQos.append({streamId, userId, quality, bitrate, lostRate, delay, fps, QString()});
    });
}

void ReportMediaQuality::updateMediaDownQos(const QString &streamId,
                                            const QString &userId,
                                            int quality,
                                            int bitrate,
                                            int lostRate,
                                            int delay,
                                            int fps,
                                            const QString &engineType)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateMediaDownQos"),
                      {streamId, userId, quality, bitrate, lostRate, delay, fps, engineType});
    takeOnGuiThread([=] {
        if (!teacherStreamGate(streamId, userId))
            return;
        appendCapped(m_downQos[streamId],
                     {streamId, userId, quality, bitrate, lostRate, delay, fps, engineType});
    });
}

void ReportMediaQuality::updateLocalAVQuality(const QString &streamId, const AVQuality &sample)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateLocalAVQuality"),
                      {streamId, QVariant::fromValue(sample)});
    takeOnGuiThread([=] {
        if (publishedStreamGate())
            appendCapped(m_localQuality[streamId], sample);
    });
}

void ReportMediaQuality::updateRemoteAVQuality(const QString &streamId,
                                               const QString &userId,
                                               const AVQuality &sample)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateRemoteAVQuality"),
                      {streamId, userId, QVariant::fromValue(sample)});
    takeOnGuiThread([=] {
        if (!appcontext::currentUserIsTeacher() || talkGate(streamId))
            appendCapped(m_remoteQuality[streamId], sample);
    });
}

void ReportMediaQuality::updateRemoteAudioCaton(const QString &receiverId,
                                                const QString &publisherId,
                                                const QString &streamId,
                                                qint64 startMs,
                                                qint64 endMs)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateRemoteAudioCaton"),
                      {receiverId, publisherId, streamId, startMs, endMs});
    updateRemoteCaton(QStringLiteral("audio"), receiverId, publisherId, streamId, startMs, endMs);
}

void ReportMediaQuality::updateRemoteVideoCaton(const QString &receiverId,
                                                const QString &publisherId,
                                                const QString &streamId,
                                                qint64 startMs,
                                                qint64 endMs)
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::updateRemoteVideoCaton"),
                      {receiverId, publisherId, streamId, startMs, endMs});
    updateRemoteCaton(QStringLiteral("video"), receiverId, publisherId, streamId, startMs, endMs);
}

void ReportMediaQuality::updateRemoteCaton(const QString &kind,
                                           const QString &receiverId,
                                           const QString &publisherId,
                                           const QString &streamId,
                                           qint64 startMs,
                                           qint64 endMs)
{
    QMutexLocker locker(m_lock.data());
    CatonMap &catons = kind == QLatin1String("audio") ? m_audioCatons : m_videoCatons;
    appendCapped(catons[streamId], {streamId, publisherId, receiverId, kind, startMs, endMs});
}

void ReportMediaQuality::reportMediaQuality()
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::reportMediaQuality"), {});
    QMutexLocker locker(m_lock.data());
    ReportManager *manager = ReportManager::instance();
    if (!manager)
        return; // the samples wait for the next tick
    static const QStringList newStyleEngines{
            QStringLiteral("trtc"), QStringLiteral("zego"), QStringLiteral("rtc")};
    if (newStyleEngines.contains(reportMediaQualityCurrentSdkType())) {
        reportLocalAVQuality(manager);
        reportRemoteAVQuality(manager);
        reportRemoteAVCaton(manager);
    } else {
        reportMediaUploadQuality(manager);
        reportMediaDownQuality(manager);
    }
}

void ReportMediaQuality::changeSDKType()
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::changeSDKType"), {});
    QMutexLocker locker(m_lock.data());
    m_downQos.clear();
    m_upQos.clear();
    m_localQuality.clear();
    m_remoteQuality.clear();
}

void ReportMediaQuality::reset()
{
    ReportTap::notify(QStringLiteral("ReportMediaQuality::reset"), {});
    QMutexLocker locker(m_lock.data());
    if (ReportManager *manager = ReportManager::instance()) {
        reportLocalAVQuality(manager);
        reportRemoteAVQuality(manager);
    }
    m_downQos.clear();
    m_upQos.clear();
    teacherStreamId.clear();
    m_localQuality.clear();
    m_remoteQuality.clear();
}

void ReportMediaQuality::reportLocalAVQuality(ReportManager *manager)
{
    reportAVQuality(manager, m_localQuality, QStringLiteral("mediaupqos"));
}

void ReportMediaQuality::reportRemoteAVQuality(ReportManager *manager)
{
    reportAVQuality(manager, m_remoteQuality, QStringLiteral("mediadownqos"));
}

void ReportMediaQuality::reportAVQuality(ReportManager *manager,
                                         QualityMap &samples,
                                         const QString &type)
{
    for (QVector<AVQuality> &stream : samples) {
        if (stream.isEmpty())
            continue;
        auto *msg = new AVQualityMsgNew;
        fillAVQualityMessage(stream, msg);
        msg->type = type;
        manager->reportMessage(msg, true);
        stream.clear();
    }
}

void ReportMediaQuality::reportRemoteAVCaton(ReportManager *manager)
{
    reportCatons(manager, m_audioCatons);
    reportCatons(manager, m_videoCatons);
}

void ReportMediaQuality::reportCatons(ReportManager *manager, CatonMap &catons)
{
    for (QVector<RemoteAVCaton> &stream : catons) {
        if (stream.isEmpty())
            continue;
        auto *msg = new RemoteAVCatonMsg;
        fillAVCatonMessage(stream, msg);
        manager->reportMessage(msg, true);
        stream.clear();
    }
}

void ReportMediaQuality::reportMediaUploadQuality(ReportManager *manager)
{
    if (m_upQos.isEmpty())
        return;
    auto *msg = new AVQualityMsg;
    fillQosMessage(m_upQos, msg);
    msg->type = QStringLiteral("mediaupqos");
    manager->reportMessage(msg, true);
    m_upQos.clear();
}

void ReportMediaQuality::reportMediaDownQuality(ReportManager *manager)
{
    for (QVector<MediaQosNode> &stream : m_downQos) {
        if (stream.isEmpty())
            continue;
        auto *msg = new AVQualityMsg;
        fillQosMessage(stream, msg);
        msg->type = QStringLiteral("mediadownqos");
        manager->reportMessage(msg, true);
        stream.clear();
    }
}

void ReportMediaQuality::fillQosMessage(const QVector<MediaQosNode> &samples, AVQualityMsg *msg)
{
    QStringList quality, bitrate, lostRate, delay, fps;
    for (const MediaQosNode &node : samples) {
        quality.append(QString::number(node.quality));
        bitrate.append(QString::number(node.bitrate));
        lostRate.append(QString::number(node.lostRate));
        delay.append(QString::number(node.delay));
        fps.append(QString::number(node.fps));
    }
    const MediaQosNode &last = samples.constLast();
    fillReportBase(msg);
    msg->setGifChannel(kCommonChannel);
    const QChar dash = QLatin1Char('-');
    msg->quality = quality.join(dash);
    msg->bitrate = bitrate.join(dash);
    msg->lostRate = lostRate.join(dash);
    msg->delay = delay.join(dash);
    msg->fps = fps.join(dash);
    msg->streamId = last.streamId;
    msg->streamUserId = last.userId;
    msg->sdkType = last.engineType.isEmpty() ? reportMediaQualityCurrentSdkType() : last.engineType;
}

void ReportMediaQuality::fillAVQualityMessage(const QVector<AVQuality> &samples,
                                              AVQualityMsgNew *msg)
{
    QStringList quality, delay, lostRate, videoKbps, videoFps, audioKbps, audioFps, audioState,
            videoState, resolution;
    QString streamId;
    QString userId;
    for (const AVQuality &sample : samples) {
        if (sample.streamId.isEmpty())
            continue;
        quality.append(QString::number(sample.quality));
        delay.append(QString::number(sample.delay));
        lostRate.append(QString::number(sample.lostRate));
        videoKbps.append(QString::number(sample.videoKbps));
        videoFps.append(QString::number(sample.videoFps));
        audioKbps.append(QString::number(sample.audioKbps));
        audioFps.append(QString::number(sample.audioFps));
        audioState.append(sample.audioMuted ? QStringLiteral("0") : QStringLiteral("1"));
        videoState.append(sample.videoMuted ? QStringLiteral("0") : QStringLiteral("1"));
        resolution.append(QStringLiteral("%1x%2").arg(QString::number(sample.width),
                                                      QString::number(sample.height)));
        streamId = sample.streamId;
        userId = sample.userId;
    }
    fillReportBase(msg);
    msg->setGifChannel(kCommonChannel);
    const QChar dash = QLatin1Char('-');
    msg->streamId = streamId;
    msg->streamUserId = userId;
    msg->quality = quality.join(dash);
    msg->delay = delay.join(dash);
    msg->lostRate = lostRate.join(dash);
    msg->videoKbps = videoKbps.join(dash);
    msg->videoFps = videoFps.join(dash);
    msg->audioKbps = audioKbps.join(dash);
    msg->audioFps = audioFps.join(dash);
    msg->audioState = audioState.join(dash);
    msg->videoState = videoState.join(dash);
    msg->resolution = resolution.join(dash);
    msg->sdkType = reportMediaQualityCurrentSdkType();
}

void ReportMediaQuality::fillAVCatonMessage(const QVector<RemoteAVCaton> &catons,
                                            RemoteAVCatonMsg *msg)
{
    fillReportBase(msg);
    msg->setGifChannel(kCommonChannel);
    msg->type = QStringLiteral("Caton");
    msg->sdkType = reportMediaQualityCurrentSdkType();
    msg->catons = catons;
}
