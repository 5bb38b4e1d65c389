#pragma once

#include "adapter/streamcontext.h"

#include <QString>

class User;

// One remote stream as the class board plays it: whose it is, its address,
// what it carries and where the board shows it.
struct PlayerEntry
{
    User *user = nullptr;
    QString streamUrl;
    StreamType streamType = StreamType_None;
    StreamPlayMode playMode = StreamPlayMode_None;
};
