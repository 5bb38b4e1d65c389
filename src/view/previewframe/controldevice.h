#pragma once

#include <QObject>
#include <QString>

/*
 * Acts on a participant by user id the way the seat control bar does by
 * seat, for web pages: switches a microphone or camera to its other state,
 * or rewards a comma-separated list of users. It keeps no state; callers
 * make one for a call and let it go. Only a teacher or an assistant may act:
 * a call from any other current user is refused and logged. GUI thread only.
 */
class ControlDevice : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Not while it would unmute during a screen share with the computer's
    // sound: a page cannot give a participant the word over that sound.
    void toggleMic(const QString &userId);
    void toggleCamera(const QString &userId);
    // For pages that ask for a state rather than a switch: toggles only when
    // the device is in the other state now. A user the device controller
    // does not know counts as switched on.
    void setMicOn(const QString &userId, bool on);
    void setCameraOn(const QString &userId, bool on);
    // Empty parts of userIds stay in the list; flag goes to the reward
    // service unchanged. Reported whatever the reward's result.
    void reward(const QString &userIds, int amount, bool flag);
};
