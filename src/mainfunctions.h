#pragma once

#include <QString>
#include <QtGlobal>

// The inner institution id, from the institution update information; empty
// until the start-up check has read it. GUI thread.
extern QString g_inner_inst_id;

// The program's Qt message handler: every message goes to the client log
// while the log bridge exists, and is dropped otherwise. Any thread.
void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);
