#pragma once

#include "utils/log4z/log4z.h"

#include <QLoggingCategory>

// The client log of the TRTC engine's parts.
Q_DECLARE_LOGGING_CATEGORY(lcTRtc)

// One line of the media-engine log, printf style: before or after every kit
// call ("TRTC set ...") and for the engine's own steps. Never a credential.
#define TRTC_ENGINE_LOG(...)                                                                       \
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID, zsummer::log4z::LOG_LEVEL_INFO, __VA_ARGS__)
#define TRTC_ENGINE_ERROR(...)                                                                     \
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID, zsummer::log4z::LOG_LEVEL_ERROR, __VA_ARGS__)
