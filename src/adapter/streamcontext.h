#pragma once

#include <QString>

// The kind of a user's stream, as bits (1 camera video, 2 audio, 4 screen).
enum StreamType : int {};

// The engine-neutral media interface; only its shared static values so far.
class StreamContext
{
public:
    static inline QString userId;
    static inline int maxStreamNum = 0;
};
