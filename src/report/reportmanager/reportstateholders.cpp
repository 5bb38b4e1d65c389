#include "reportstateholders.h"

#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/utils/frequencyfileter/frozenfilter.h"
#include "utils/utility.h"

#include <QMutexLocker>

namespace {

// A play status or error looping faster than this is frozen for a minute.
constexpr int kPlayGuardCount = 8;
constexpr qint64 kPlayGuardWindowMs = 10000;
constexpr qint64 kPlayGuardFrozenMs = 60000;

using Params = QMap<QString, QString>;

Params streamParams(const QString &streamId)
{
    return {{QStringLiteral("stream_id"), streamId}};
}

} // namespace

PlayStateHolder::PlayStateHolder(QSharedPointer<QRecursiveMutex> lock, FilterClock clock)
    : m_lock(std::move(lock))
    , m_clock(clock)
    , m_frequencyGuard(QSharedPointer<FrozenFilter>::create(
              kPlayGuardFrozenMs, kPlayGuardCount, kPlayGuardWindowMs, clock))
{}

PlayStateHolder::~PlayStateHolder() = default;

void PlayStateHolder::startPlay()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::startPlay"), {engineType, streamId});
    if (m_started)
        return;
    ReportAvEventWithParas(QStringLiteral("1026"),
                           QStringLiteral("start_pull"),
                           streamParams(streamId),
                           engineType,
                           QStringLiteral("play_") + streamId);
    m_started = true;
    m_firstFrameReported = false;
}

void PlayStateHolder::onPlayStart()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::onPlayStart"), {engineType, streamId});
    if (m_firstFrameReported)
        return;
    ReportAvEventWithParas(QStringLiteral("1015"),
                           QStringLiteral("on_play_start"),
                           streamParams(streamId),
                           engineType,
                           QStringLiteral("play_success_") + streamId);
    m_firstFrameReported = true;
}

void PlayStateHolder::onPlayStatus(int status)
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::onPlayStatus"),
                      {engineType, streamId, status});
    if (status == m_lastPlayStatus)
        return;
    m_lastPlayStatus = status;
    if (!m_frequencyGuard->isPassCheck())
        return;
    ReportClientLog(QStringLiteral("media"),
                    QStringLiteral("%1-PlaystatusChange-%2-%3")
                            .arg(engineType, QString::number(status), encodeUrl(streamId)));
}

void PlayStateHolder::onPlayError(int code)
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::onPlayError"), {engineType, streamId, code});
    if (code == 0)
        return;
    if (!m_frequencyGuard->isPassCheck()) {
        ReportClientLog(QStringLiteral("info"),
                        QStringLiteral("reportPlayState:PlayStateHolder::onPlayError:to frequncy:")
                                + QString::number(code));
        return;
    }
    Params params = streamParams(streamId);
    params.insert(QStringLiteral("orig_code"), QString::number(code));
    ReportAvEventWithParas(QStringLiteral("1028"),
                           QStringLiteral("fail_pull"),
                           params,
                           engineType,
                           QStringLiteral("%1-PlayError-%2-%3")
                                   .arg(engineType, QString::number(code), encodeUrl(streamId)));
}

void PlayStateHolder::stopPlay()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::stopPlay"), {engineType, streamId});
    if (m_started) {
        ReportAvEventWithParas(QStringLiteral("1027"),
                               QStringLiteral("stop_pull"),
                               streamParams(streamId),
                               engineType,
                               QStringLiteral("stop_play_") + streamId);
    }
    m_started = false;
}

void PlayStateHolder::startBuffering(const QString &url)
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::startBuffering"), {engineType, url});
    m_bufferingStartMs = m_clock();
    ReportAvEventWithParas(QStringLiteral("1022"),
                           QStringLiteral("buffernull"),
                           {{QStringLiteral("buffer_url"), encodeUrl(url)}},
                           engineType,
                           QStringLiteral("buffer_null"));
}

void PlayStateHolder::stopBuffering(const QString &url)
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::stopBuffering"), {engineType, url});
    if (m_bufferingStartMs < 0)
        return;
    const qint64 bufferedMs = m_clock() - m_bufferingStartMs;
    ReportAvEventWithParas(QStringLiteral("1023"),
                           QStringLiteral("bufferplay"),
                           {{QStringLiteral("buffer_url"), encodeUrl(url)},
                            {QStringLiteral("buffertime"), QString::number(bufferedMs)}},
                           engineType,
                           QStringLiteral("buffer_play"));
    m_bufferingStartMs = -1;
}

void PlayStateHolder::reset()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PlayStateHolder::reset"), {engineType, streamId});
    m_started = false;
    m_firstFrameReported = false;
    streamId.clear();
}

PublishStateHolder::PublishStateHolder(QSharedPointer<QRecursiveMutex> lock, FilterClock clock)
    : m_lock(std::move(lock))
    , m_filter(clock)
{}

void PublishStateHolder::startPublish()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PublishStateHolder::startPublish"), {engineType, streamId});
    if (m_publishing)
        return;
    m_publishing = true;
    ReportAvEventWithParas(QStringLiteral("1018"),
                           QStringLiteral("start_publish"),
                           streamParams(streamId),
                           engineType,
                           QStringLiteral("startpublish-") + streamId);
}

void PublishStateHolder::stopPublish()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PublishStateHolder::stopPublish"), {engineType, streamId});
    if (!m_publishing)
        return;
    m_publishing = false;
    ReportAvEventWithParas(QStringLiteral("1020"),
                           QStringLiteral("stop_publish"),
                           streamParams(streamId),
                           engineType,
                           QStringLiteral("stoppublish-") + streamId);
}

void PublishStateHolder::onStartPublish()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PublishStateHolder::onStartPublish"), {engineType, streamId});
    if (!m_filter.judgeCanSend(QStringLiteral("onStartPublish"), 30000, 3, 60000))
        return;
    ReportAVKeyEvent::reportKeyEvent(QStringLiteral("av_event"),
                                     QStringLiteral("1019"),
                                     QStringLiteral("on_publish_start"),
                                     engineType,
                                     encodeUrl(streamId));
}

void PublishStateHolder::onPublishError(int code)
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PublishStateHolder::onPublishError"),
                      {engineType, streamId, code});
    Params params = streamParams(streamId);
    params.insert(QStringLiteral("orig_code"), QString::number(code));
    ReportAvEventWithParas(
            QStringLiteral("1029"),
            QStringLiteral("fail_publish"),
            params,
            engineType,
            QStringLiteral("publish-error-%1-%2").arg(QString::number(code), streamId));
}

void PublishStateHolder::reset()
{
    QMutexLocker locker(m_lock.data());
    ReportTap::notify(QStringLiteral("PublishStateHolder::reset"), {engineType, streamId});
    m_publishing = false;
    engineType.clear();
    streamId.clear();
    m_filter.reset();
}

void reportPlayState(const QString &state,
                     const QString &engineType,
                     const QString &streamId,
                     int code)
{
    ReportTap::notify(QStringLiteral("reportPlayState"), {state, engineType, streamId, code});
    ReportStateManager *registry = ReportStateManager::instance();
    // One lock over the lookup and the operation: reset cannot swap the
    // holder in between.
    QMutexLocker locker(registry->holderLock());
    const QSharedPointer<PlayStateHolder> holder
            = registry->getPlayStateHolder(engineType, streamId);
    if (state == QLatin1String("start"))
        holder->startPlay();
    else if (state == QLatin1String("stop"))
        holder->stopPlay();
    else if (state == QLatin1String("update"))
        holder->onPlayStatus(code);
    else if (state == QLatin1String("error"))
        holder->onPlayError(code);
    else if (state == QLatin1String("started"))
        holder->onPlayStart();
    else if (state == QLatin1String("buffering"))
        holder->startBuffering(streamId);
    else if (state == QLatin1String("buffered"))
        holder->stopBuffering(streamId);
}

void reportPublishState(bool started, const QString &engineType, const QString &streamId)
{
    const QSharedPointer<PublishStateHolder> holder
            = ReportStateManager::instance()->getPublishStateHolder(engineType, streamId);
    if (!holder)
        return;
    if (started)
        holder->startPublish();
    else
        holder->stopPublish();
}
