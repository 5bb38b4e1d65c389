#include "zegostreamcontext.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcZego, "classdesk.stream.zego")

void ZegoStreamContext::initialize(const QString &)
{
    qCWarning(lcZego) << "ZegoStreamContext::initialize: the ZEGO engine is not available";
    emit signalObject()->signal_initializeFailed();
}
