#pragma once

#include <QObject>

/*
 * Announces what the platform helper hears of the system. The helper sits
 * below the signal hub and the application context, which act on these:
 * the hub passes systemSpeakerChanged on as signal_systemSpeakerChange, and
 * the context leaves its class room (or reloads the schedule page) on
 * screenUnlocked.
 */
class MacHelperEvents : public QObject
{
    Q_OBJECT

public:
    static MacHelperEvents *instance();

signals:
    // The default speaker changed, while machelper::listenSystemSpeaker
    // listens. On the sound server's thread.
    void systemSpeakerChanged();
    // The screen was unlocked after a lock, while
    // machelper::addNotificationForUnlockScreen listens. GUI thread.
    void screenUnlocked();

private:
    MacHelperEvents() = default;
};
