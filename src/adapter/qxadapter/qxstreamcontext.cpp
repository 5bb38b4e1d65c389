#include "qxstreamcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcQx, "classdesk.stream.qx")

void QxStreamContext::initialize()
{
    if (initialized && streamContext)
        return;
    qCDebug(lcQx) << "QxStreamContext::initialize";
    qCWarning(lcQx) << "QxStreamContext::initialize: the maker's media engine is not available";
    qCWarning(lcQx) << "--initialize failed";
    emit signalObject()->signal_initializeFailed();
}

bool QxStreamContext::initializeAsRtmpContext()
{
    qCWarning(lcQx) << "QxStreamContext::initializeAsRtmpContext: the maker's media engine is "
                       "not available";
    return false;
}

void QxStreamContext::uninitializeRtmpContext() {}
