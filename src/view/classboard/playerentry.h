#pragma once

#include "adapter/captureadapter.h"
#include "model/classtypes.h"
#include "model/user.h"

#include <QPointer>
#include <QString>

#include <memory>

class PreviewVideoHolder;

// One remote stream as the class board plays it: whose it is, its address,
// what it carries, where the board shows it and the player that plays it.
struct PlayerEntry
{
    QPointer<User> user;
    QString actorId;
    QString actorType;
    QString streamUrl;
    StreamType streamType = StreamType_None;
    // The announced "playMode": 1 main content, 2 seat, 0 when absent.
    StreamPlayMode playMode = StreamPlayMode_None;
    int fillMode = 0;
    std::unique_ptr<PlayerAdapter> player;
    // The seat the container gave the stream; the container owns it.
    QPointer<PreviewVideoHolder> seatHolder;
};
