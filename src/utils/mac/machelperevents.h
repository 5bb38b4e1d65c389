#pragma once

#include <QObject>

/*
 * Announces that the system's default speaker changed, while
 * machelper::listenSystemSpeaker listens. The platform helper sits below the
 * signal hub, which passes it on as signal_systemSpeakerChange. Emitted on
 * the sound server's thread.
 */
class SystemSpeakerAnnouncer : public QObject
{
    Q_OBJECT

public:
    static SystemSpeakerAnnouncer *instance();

signals:
    void systemSpeakerChanged();

private:
    SystemSpeakerAnnouncer() = default;
};
