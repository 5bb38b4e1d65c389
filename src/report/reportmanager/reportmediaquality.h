#pragma once

#include "report/reportmanager/avquality.h"
#include "report/reportmanager/reportinfomsg.h"
#include "utils/safesingleton.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>

class ReportManager;

// One old-style quality sample; an empty engine type means the current one.
struct MediaQosNode
{
    QString streamId;
    QString userId;
    int quality = 0;
    int bitrate = 0;
    int lostRate = 0;
    int delay = 0;
    int fps = 0;
    QString engineType;
};

/*
 * Collects the quality samples and stalls the media engines deliver every few
 * seconds, per stream, and sends them in batches on the periodic tick: one
 * beacon per stream and period carries the period's samples as dash-joined
 * lists. The engines "trtc", "zego" and "rtc" report the new style (AV
 * quality and stalls), every other engine the old style (QoS nodes).
 *
 * The engines feed it from their callback threads. Every operation runs under
 * one recursive lock. The samples behind a gate on the current user and class
 * are judged on the GUI thread, where the application context lives: from
 * another thread they are queued there. Beacons are built on the GUI thread:
 * reportMediaQuality and reset are called there.
 */
class ReportMediaQuality : public ns_utils::SafeSingleton<ReportMediaQuality>
{
    friend class ns_utils::SafeSingleton<ReportMediaQuality>;

public:
    // A stream keeps at most this many samples per period; later ones wait
    // for nothing and are dropped.
    static constexpr int kSamplesPerPeriod = 95;

    void updateMediaUpQos(
            const QString &streamId, int quality, int bitrate, int lostRate, int delay, int fps);
    void updateMediaDownQos(const QString &streamId,
                            const QString &userId,
                            int quality,
                            int bitrate,
                            int lostRate,
                            int delay,
                            int fps,
                            const QString &engineType);
    void updateLocalAVQuality(const QString &streamId, const AVQuality &sample);
    // userId is not used: the stream id names the owner.
    void
    updateRemoteAVQuality(const QString &streamId, const QString &userId, const AVQuality &sample);
    void updateRemoteAudioCaton(const QString &receiverId,
                                const QString &publisherId,
                                const QString &streamId,
                                qint64 startMs,
                                qint64 endMs);
    void updateRemoteVideoCaton(const QString &receiverId,
                                const QString &publisherId,
                                const QString &streamId,
                                qint64 startMs,
                                qint64 endMs);

    // The periodic report of the style of the current engine. GUI thread.
    void reportMediaQuality();
    // Drops every quality sample collected under the previous engine; the
    // stalls stay.
    void changeSDKType();
    // On leaving a class room: sends the pending AV quality at once, drops
    // the rest and forgets the teacher's stream. GUI thread.
    void reset();

    // Written by the class boards on the GUI thread.
    QString teacherStreamId;
    QString talkUserId;

private:
    using QualityMap = QMap<QString, QVector<AVQuality>>;
    using CatonMap = QMap<QString, QVector<RemoteAVCaton>>;

    ReportMediaQuality();

    // All under the lock.
    void reportLocalAVQuality(ReportManager *manager);
    void reportRemoteAVQuality(ReportManager *manager);
    void reportRemoteAVCaton(ReportManager *manager);
    void reportMediaUploadQuality(ReportManager *manager);
    void reportMediaDownQuality(ReportManager *manager);
    void reportAVQuality(ReportManager *manager, QualityMap &samples, const QString &type);
    void reportCatons(ReportManager *manager, CatonMap &catons);
    void updateRemoteCaton(const QString &kind,
                           const QString &receiverId,
                           const QString &publisherId,
                           const QString &streamId,
                           qint64 startMs,
                           qint64 endMs);
    // Runs intake behind a context gate on the GUI thread, under the lock.
    void takeOnGuiThread(std::function<void()> intake);

    // The gates, GUI thread, under the lock.
    bool publishedStreamGate() const;
    bool talkGate(const QString &streamId) const;
    bool teacherStreamGate(const QString &streamId, const QString &userId) const;

    static void fillQosMessage(const QVector<MediaQosNode> &samples, AVQualityMsg *msg);
    static void fillAVQualityMessage(const QVector<AVQuality> &samples, AVQualityMsgNew *msg);
    static void fillAVCatonMessage(const QVector<RemoteAVCaton> &catons, RemoteAVCatonMsg *msg);

    QMap<QString, QVector<MediaQosNode>> m_downQos;
    QVector<MediaQosNode> m_upQos;
    QSharedPointer<QRecursiveMutex> m_lock;
    QualityMap m_localQuality;
    QualityMap m_remoteQuality;
    CatonMap m_audioCatons;
    CatonMap m_videoCatons;
};
