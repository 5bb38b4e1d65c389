#pragma once

#include "utils/safesingleton.h"

#include <QMutex>
#include <QSet>
#include <QString>

/*
 * Reports once per user and class-room visit that the user's audio arrived.
 * Reached through ns_utils::SafeSingleton<AudioComeReporter>::instance(). Any
 * thread.
 */
class AudioComeReporter : public ns_utils::SafeSingleton<AudioComeReporter>
{
    friend class ns_utils::SafeSingleton<AudioComeReporter>;

public:
    // Both forget the users reported so far.
    void enterRoom();
    void leaveRoom();
    void userAudioCome(const QString &userId);

private:
    AudioComeReporter();

    QMutex m_lock;
    QSet<QString> m_reportedUsers;
};
