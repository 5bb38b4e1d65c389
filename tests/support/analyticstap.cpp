#include "analyticstap.h"

#include "clientcontext.h"
#include "modules/metricpost/metricpostmanager.h"

bool AnalyticsTap::start()
{
    if (!m_sink.listen())
        return false;
    m_sink.route(QStringLiteral("/sa"), 200, "{}");
    // The manager reads its address once, at the start.
    ClientContext analytics;
    ClientContext::clientContext = &analytics;
    analytics.setParameter(QStringLiteral("metricpostServerUrl"),
                           m_sink.url(QStringLiteral("/sa")).toString());
    MetricpostManager::instance()->init();
    ClientContext::clientContext = nullptr;
    qRegisterMetaType<Properties>();
    m_events = std::make_unique<QSignalSpy>(MetricpostManager::instance(),
                                            &MetricpostManager::signal_inner_metricpostWithMap);
    m_plainEvents = std::make_unique<QSignalSpy>(MetricpostManager::instance(),
                                                 &MetricpostManager::signal_inner_metricpost);
    return true;
}

void AnalyticsTap::stop()
{
    m_events.reset();
    m_plainEvents.reset();
    MetricpostManager::instance()->unInit();
}

void AnalyticsTap::clear()
{
    m_events->clear();
    m_plainEvents->clear();
}

AnalyticsTap::Properties AnalyticsTap::lastEvent(const QString &name) const
{
    for (int i = m_events->count() - 1; i >= 0; --i)
        if (m_events->at(i).at(0).toString() == name)
            return m_events->at(i).at(1).value<Properties>();
    return {{QStringLiteral("missing"), name}};
}
