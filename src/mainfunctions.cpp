#include "mainfunctions.h"

#include "utils/clientlog/logbridge.h"

QString g_inner_inst_id;

void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogBridge::deliver(type, context, message);
}
