#include "mainfunctions.h"

#include "utils/clientlog/logbridge.h"

void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogBridge::deliver(type, context, message);
}
