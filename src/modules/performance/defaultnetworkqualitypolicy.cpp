#include "defaultnetworkqualitypolicy.h"

#include "adapter/streamcontext.h"
#include "clientcontextaccess.h"
#include "notificationcenter.h"
#include "utils/booltext.h"
#include "utils/json.h"

#include <QLoggingCategory>
#include <QTimerEvent>

// Qt's online-state watch is deprecated with its bearer management, and has no
// successor in Qt 5.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
#include <QNetworkConfigurationManager>

Q_LOGGING_CATEGORY(lcNetworkPolicy, "classdesk.performance")

namespace {

// Reads a parameter; empty text leaves the value as it is.
template<typename Convert>
void readParameter(const char *key, Convert convert)
{
    const QString text = appcontext::parameter(key);
    if (!text.isEmpty())
        convert(text);
}

} // namespace

DefaultNetworkQualityPolicy::DefaultNetworkQualityPolicy(int periodMs, QObject *parent)
    : NetworkQualityPolicy(parent)
    , m_periodMs(periodMs)
{
    auto *onlineWatch = new QNetworkConfigurationManager(this);
    connect(onlineWatch,
            &QNetworkConfigurationManager::onlineStateChanged,
            this,
            &DefaultNetworkQualityPolicy::onNetworkStateChanged);
}

void DefaultNetworkQualityPolicy::start()
{
    if (m_timerId < 0)
        m_timerId = startTimer(m_periodMs, Qt::CoarseTimer);
    disconnect(m_qosConnection);
    m_qosConnection = connect(StreamContext::signalObject(),
                              &StreamContextSignal::signal_streamQosUpdated,
                              this,
                              &DefaultNetworkQualityPolicy::onStreamQosUpdated);
}

void DefaultNetworkQualityPolicy::stop()
{
    disconnect(m_qosConnection);
    if (m_timerId >= 0) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    clearCounters();
}

void DefaultNetworkQualityPolicy::pushImDelay(int delayMs)
{
    if (m_timerId < 0)
        return;
    if (delayMs > m_badDelayMs)
        ++m_badDelayCount;
    ++m_delaySamples;
}

void DefaultNetworkQualityPolicy::initReferenceParams()
{
    readParameter("badDelay",
                  [this](const QString &text) { m_badDelayMs = qBound(50, text.toInt(), 5000); });
    readParameter("badFpsRatio",
                  [this](const QString &text) { m_badFpsRatio = qMin(text.toFloat(), 1.0f); });
    readParameter("badLostRate",
                  [this](const QString &text) { m_badLostRate = qMax(text.toInt(), 1); });
    readParameter("badDelayRatio",
                  [this](const QString &text) { m_badDelayRatio = qMin(text.toFloat(), 1.0f); });
    readParameter("badLostRateRatio",
                  [this](const QString &text) { m_badLostRateRatio = qMin(text.toFloat(), 1.0f); });
}

void DefaultNetworkQualityPolicy::onStreamQosUpdated(const QString &streamId,
                                                     const QString &qosJson)
{
    Json qos(qosJson);
    if (qosJson.contains(QLatin1String("upFps"))) {
        const int fps = qos.getInt(QStringLiteral("upFps"), 0);
        if (fps > 0) {
            m_upFpsSum += fps;
            ++m_fpsSamples;
            m_refFpsSum += StreamContext::getStreamRefUpFps(streamId);
        }
    }
    if (qosJson.contains(QLatin1String("upLostRate"))) {
        if (qos.getInt(QStringLiteral("upLostRate"), 0) > m_badLostRate)
            ++m_badLossCount;
        ++m_lossSamples;
    }
}

void DefaultNetworkQualityPolicy::onNetworkStateChanged(bool online)
{
    qCDebug(lcNetworkPolicy).noquote()
            << QStringLiteral("DefaultNetworkQualityPolicy::onNetworkStateChanged: connected=")
                       + QLatin1String(boolWord(online));
    emit NotificationCenter::instance()->signal_networkStateChanged(online);
}

void DefaultNetworkQualityPolicy::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    const bool fpsIsBad = m_fpsSamples >= 1 && m_refFpsSum >= 1
                          && float(m_upFpsSum) / float(m_refFpsSum) < m_badFpsRatio;
    const bool delayIsBad = m_delaySamples >= 1
                            && float(m_badDelayCount) / float(m_delaySamples) > m_badDelayRatio;
    const bool lostRateIsBad = m_lossSamples >= 1
                               && float(m_badLossCount) / float(m_lossSamples) > m_badLostRateRatio;
    NetworkQuality quality = NetworkQualityNormal;
    if (delayIsBad || lostRateIsBad) {
        qCDebug(lcNetworkPolicy).nospace().noquote()
                << "DefaultNetworkQualityPolicy::timerEvent: delayIsBad=" << boolWord(delayIsBad)
                << ", fpsIsBad=" << boolWord(fpsIsBad)
                << ", lostRateIsBad=" << boolWord(lostRateIsBad);
        quality = NetworkQualityBad;
    }
    emit signal_qualityUpdated(quality);
    clearCounters();
}

void DefaultNetworkQualityPolicy::clearCounters()
{
    m_badDelayCount = 0;
    m_delaySamples = 0;
    m_upFpsSum = 0;
    m_fpsSamples = 0;
    m_refFpsSum = 0;
    m_badLossCount = 0;
    m_lossSamples = 0;
}

QT_WARNING_POP
