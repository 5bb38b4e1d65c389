#include "engineshutdown.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"

void finishEngineShutdown(StreamContext *engine)
{
    StreamContext::initialized = false;
    StreamContext::uninitializing = false;
    if (StreamContext::streamContext == engine)
        StreamContext::streamContext = nullptr;
    engine->deleteLater();
    if (StreamSession *session = StreamContext::streamSession) {
        session->close();
        session->deleteLater();
        StreamContext::streamSession = nullptr;
    }
    emit StreamContext::signalObject()->signal_uninitialized();
}
