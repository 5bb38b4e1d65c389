#pragma once

#include <QObject>

/*
 * Announces the two update events the rest of the client acts on: a critical
 * update found (the user must update) and a critical update refused or
 * failed (the program must quit). The updater's delegate sits below the
 * signal hub, which passes them on as signal_mustUpdate and
 * signal_cancelCriticalUpdateToQuit. GUI thread.
 */
class UpdateAnnouncer : public QObject
{
    Q_OBJECT

public:
    static UpdateAnnouncer *instance();

signals:
    void mustUpdate();
    void cancelCriticalUpdateToQuit();

private:
    UpdateAnnouncer() = default;
};
