#pragma once

#include "model/channelmsgdefine/immessagebase.h"

#include <QString>

/*
 * The "muteAudio" and "muteVideo" messages: one client switches another's
 * microphone or camera. Flat records without a command: the mute state sits
 * beside the envelope keys, and the ordering header is always written, even
 * when it was never filled. The actor is the user being switched; the sender
 * is named only in the header. Plain values for one function on one thread.
 */
class MuteAudioMsg : public ByPassMsgBase
{
public:
    // Compact JSON, keys sorted, the flags as integers.
    QString toJsonStr() const;

    QString api;
    QString actorId;
    QString version;
    int muted = 0;
    int forAll = 0;
};

class MuteVideoMsg : public ByPassMsgBase
{
public:
    QString toJsonStr() const;

    QString api;
    QString actorId;
    QString version;
    int muted = 0;
};
