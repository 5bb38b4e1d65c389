#pragma once

#include "adapter/streamcontext.h"

/*
 * The engine on Tencent's TRTC kit. Only its start exists in this build: the
 * kit is not part of it yet, so every start fails.
 */
class TRtcStreamContext : public StreamContext
{
    Q_OBJECT

public:
    // Starts the engine from its configuration JSON ("appId", "userId",
    // "userSig", "fps", "bitrate", "width", "height"); the outcome arrives as
    // signal_initializeSuccessed() or signal_initializeFailed(). The text
    // carries a credential: never log it.
    static void initialize(const QString &config);
};
