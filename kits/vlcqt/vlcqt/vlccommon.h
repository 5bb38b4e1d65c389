#pragma once

#include <QStringList>

namespace Vlc {

// The player's states, in libVLC's order.
enum State {
    Idle = 0,
    Opening,
    Buffering,
    Playing,
    Paused,
    Stopped,
    Ended,
    Error,
};

// The least level of libVLC's messages that reach the Qt log.
enum LogLevel {
    DebugLevel = 0,
    NoticeLevel = 2,
    WarningLevel = 3,
    ErrorLevel = 4,
    DisabledLevel = 5,
};

} // namespace Vlc

namespace VlcCommon {

/*
 * The arguments a libVLC instance starts with: the library's quiet defaults
 * (no interface, no media library, no title over the video), then the words
 * of the environment variable "VLC_ARGS", then those of "CLASSDESK_VLC_ARGS",
 * the outputs a machine needs ("--aout=dummy --vout=dummy" where there is no
 * sound device or screen).
 */
QStringList args();

} // namespace VlcCommon
