#pragma once

#include <QObject>

/*
 * What the local client knows of one other participant's camera and
 * microphone: their status (StreamDeviceStatus values) and the mutes decided
 * for them. Kept by the device controller per user id; plain fields, no
 * signals.
 */
class UserDevice : public QObject
{
public:
    int videoStatus = 1;
    int audioStatus = 1;
    bool videoMuted = false;
    bool audioMuted = false;
    // The microphone mute came from muting everybody.
    bool audioMutedForAll = false;
    // No decision has set the microphone mute yet: the next one is a change
    // whatever it says.
    bool audioMuteUnsettled = true;
    // No camera decision has changed the record yet.
    bool videoMuteUnsettled = true;
};
