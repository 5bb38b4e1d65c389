#pragma once

// QX_ENGINE_LOG, the media-engine log of the maker engine's parts.
#include "adapter/vekadapter/vekenginelog.h"

#include <QLoggingCategory>

// The client log of the maker engine's stream context, captures and players.
Q_DECLARE_LOGGING_CATEGORY(lcQx)
