#include "mediaconnectstateholder.h"

#include "report/modules/reportavkeyevent.h"
#include "report/modules/reportcommonlog.h"
#include "report/reporttap.h"

#include <QMutexLocker>

namespace {

constexpr int kLoopPeriodMs = 30000;
constexpr int kLoopCount = 3;
constexpr qint64 kFrozenMs = 60000;

} // namespace

MediaConnectStateHolder::MediaConnectStateHolder(FilterClock clock)
    : m_filter(clock)
{}

bool MediaConnectStateHolder::passes(const QString &key)
{
    QMutexLocker locker(&m_lock);
    return m_filter.judgeCanSend(key, kLoopPeriodMs, kLoopCount, kFrozenMs);
}

void MediaConnectStateHolder::onDisconnect()
{
    ReportTap::notify(QStringLiteral("MediaConnectStateHolder::onDisconnect"), {});
    if (!passes(QStringLiteral("onDisconnect")))
        return;
    ReportAVKeyEvent::reportKeyEvent(QStringLiteral("av_disconnect"),
                                     QStringLiteral("1000"),
                                     QString(),
                                     m_engineType,
                                     QString());
}

void MediaConnectStateHolder::onReconnect()
{
    ReportTap::notify(QStringLiteral("MediaConnectStateHolder::onReconnect"), {});
    if (!passes(QStringLiteral("onReconnect")))
        return;
    ReportAVKeyEvent::reportKeyEventRet(QStringLiteral("av_join_ret"),
                                        QStringLiteral("1000"),
                                        QStringLiteral("av_join_ret"),
                                        0,
                                        QStringLiteral("rejoin"),
                                        m_engineType);
}

void MediaConnectStateHolder::onDeviceError(const QString &code, const QString &message)
{
    ReportTap::notify(QStringLiteral("MediaConnectStateHolder::onDeviceError"), {code, message});
    if (!passes(QStringLiteral("onDeviceError-%1-%2").arg(code, message)))
        return;
    ReportCommonLog::mediaError(code, message, m_engineType, code);
}

void MediaConnectStateHolder::reset()
{
    ReportTap::notify(QStringLiteral("MediaConnectStateHolder::reset"), {});
    QMutexLocker locker(&m_lock);
    m_filter.reset();
}
