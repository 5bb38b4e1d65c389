#pragma once

#include <QObject>
#include <QString>

#include <functional>

// How each engine is started: the engines' own static starts, unless a test
// puts an engine of its own behind the choice.
struct StreamEngineStarts
{
    std::function<void(const QString &config)> zego;
    std::function<void(const QString &config)> trtc;
    std::function<void()> qx;
};

/*
 * Chooses the real-time media engine of the class from the parameter table,
 * builds its configuration text, starts it, re-configures it when the class
 * room is joined again, and switches engines when a later choice names another
 * service, waiting until the old engine has finished shutting down.
 *
 * It owns no engine: the engines make themselves the current StreamContext and
 * report their start and shut-down through StreamContext::streamContextSignal,
 * possibly from their own threads (delivered here queued). GUI thread only.
 *
 * The configuration texts carry credentials: they are never logged.
 */
class StreamContextManager : public QObject
{
    Q_OBJECT

public:
    StreamContextManager();

    // The one manager; deleted when the process ends.
    static StreamContextManager *manager;
    // The one manager, created on first use.
    static StreamContextManager *instance();

    // Replaces how the engines are started.
    void setEngineStarts(StreamEngineStarts starts);

    QString makeZegoConfigJson() const;
    QString makeTRtcConfigJson() const;
    QString makeRtcConfigJson() const;
    void initializeZegoStreamContext();
    void initializeTRtcStreamContext();

    // The service of the engine last started ("zego", "trtc", "qx", "rtc" or
    // any other name); empty while none runs, while a switch waits for the old
    // engine, and after a failed start. Others read it to learn which engine runs.
    QString currentStreamService;

public slots:
    // Start-up preparation: registers the engine value types for queued
    // delivery and listens for failed starts. Starts no engine.
    void initializeStreamContext();
    // Chooses the service, stores it in the context, and starts, re-configures
    // or switches the engine; returns the chosen service. A rejoin chooses the
    // same way as a first join.
    QString updateStreamContext(bool rejoin = false);
    // Stops the current engine and drops a switch still waiting.
    void uninitializeStreamContext();
    // Starts the service a switch waited for; connected only while it waits.
    void delayInitializeStreamContext();
    void streamContextInitializeFailed();

public:
    // Starts the engine of the service (the device test starts one outside a
    // class this way). An empty service starts nothing.
    void initializeStreamContext(const QString &service);

private:
    QString chooseService() const;
    // Hands the running engine the configuration of the unchanged service;
    // true when the engine asks to be restarted for it.
    bool reconfigureNeedsRestart(const QString &service);
    void startOrSwitchTo(const QString &service);
    void dropPendingSwitch();
    // The co-host engine's credentials apply to the ZEGO configuration.
    bool usesCoHostEngine() const;

    QString m_pendingStreamService;
    StreamEngineStarts m_engineStarts;
};
