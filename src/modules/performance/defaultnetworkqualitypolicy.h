#pragma once

#include "modules/performance/networkqualitypolicy.h"

#include <QMetaObject>
#include <QString>

/*
 * Every period (30 s), the network is bad when more than a share of the
 * channel delays exceed the bad delay, or more than a share of the engine's
 * upstream reports exceed the bad loss rate; the frame-rate verdict is only
 * logged. Samples arrive only while started. Also announces the system's
 * online state on the signal hub, from construction on. GUI thread.
 */
class DefaultNetworkQualityPolicy : public NetworkQualityPolicy
{
    Q_OBJECT

public:
    explicit DefaultNetworkQualityPolicy(int periodMs = 30000, QObject *parent = nullptr);

    void start() override;
    void stop() override;
    void pushImDelay(int delayMs) override;
    void initReferenceParams() override;

public slots:
    void onStreamQosUpdated(const QString &streamId, const QString &qosJson);
    void onNetworkStateChanged(bool online);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void clearCounters();

    int m_periodMs;
    int m_timerId = -1;
    QMetaObject::Connection m_qosConnection;
    int m_badDelayMs = 1500;
    int m_badDelayCount = 0;
    int m_delaySamples = 0;
    int m_upFpsSum = 0;
    int m_fpsSamples = 0;
    int m_refFpsSum = 0;
    int m_badLossCount = 0;
    int m_lossSamples = 0;
    int m_badLostRate = 20;
    float m_badFpsRatio = 0.25f;
    float m_badDelayRatio = 0.3f;
    float m_badLostRateRatio = 0.3f;
};
