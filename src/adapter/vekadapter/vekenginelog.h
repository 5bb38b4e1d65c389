#pragma once

#include "utils/log4z/log4z.h"

#include <QLoggingCategory>

// The client log of the maker engine's parts.
Q_DECLARE_LOGGING_CATEGORY(lcVek)

// One line of the media-engine log, printf style: before or after every
// framework call ("QX set ...") and for every callback. Never a credential.
#define QX_ENGINE_LOG(...)                                                                         \
    LOG4Z_FORMAT(zsummer::log4z::LOG4Z_MAIN_LOGGER_ID, zsummer::log4z::LOG_LEVEL_INFO, __VA_ARGS__)
