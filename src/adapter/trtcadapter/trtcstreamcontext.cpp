#include "trtcstreamcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTRtc, "classdesk.stream.trtc")

void TRtcStreamContext::initialize(const QString &)
{
    qCWarning(lcTRtc) << "TRtcStreamContext::initialize: the TRTC engine is not available";
    emit signalObject()->signal_initializeFailed();
}
