#pragma once

#include "immessagebase.h"

#include <QString>

/*
 * The requests that turn one participant's microphone or camera off or on:
 * flat JSON with the ordering header, keys in ascending order.
 */
class MuteAudioMsg : public ByPassMsgBase
{
public:
    QString toJsonStr() const;

    QString api = QStringLiteral("muteAudio");
    QString actorId;
    QString version = QStringLiteral("1.0");
    int muted = 0;
    int forAll = 0;
};

class MuteVideoMsg : public ByPassMsgBase
{
public:
    QString toJsonStr() const;

    QString api = QStringLiteral("muteVideo");
    QString actorId;
    QString version = QStringLiteral("1.0");
    int muted = 0;
};
