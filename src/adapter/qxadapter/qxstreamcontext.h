#pragma once

#include "adapter/streamcontext.h"

/*
 * The engine on the maker's media framework. Only its start exists in this
 * build: the framework is not part of it yet, so every start fails.
 */
class QxStreamContext : public StreamContext
{
    Q_OBJECT

public:
    // Starts the engine, which needs no configuration; the outcome arrives as
    // signal_initializeSuccessed() or signal_initializeFailed(). Does nothing
    // while an engine runs.
    static void initialize();

    // The player of RTMP streams beside another engine (same-city classes),
    // stored in StreamContext::rtmpContext; false when it cannot be made,
    // which is always so while the framework is missing.
    static bool initializeAsRtmpContext();
    static void uninitializeRtmpContext();
};
