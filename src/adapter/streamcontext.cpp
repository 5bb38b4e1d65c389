#include "streamcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStreamContext, "classdesk.stream")

StreamContext::~StreamContext() = default;

StreamContextSignal *StreamContext::signalObject()
{
    if (!streamContextSignal)
        streamContextSignal = new StreamContextSignal;
    return streamContextSignal;
}

QString StreamContext::getStreamPublishUrl(const QString &userId, StreamType type)
{
    return streamContext ? streamContext->_getStreamPublishUrl(userId, type) : QString();
}

void StreamContext::uninitialize()
{
    qCDebug(lcStreamContext).noquote()
            << "stream context uninitialing?" << (initialized ? "true" : "false");
    if (!initialized)
        return;
    if (!uninitializing && streamContext) {
        streamContext->_uninitialize();
        // Engines that finish at once end here.
        if (!initialized)
            return;
    }
    if (uninitializing)
        return;
    if (rtmpContext)
        rtmpContext->_uninitialize();
}
