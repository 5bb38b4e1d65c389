#pragma once

#include <QtGlobal>

// The program's Qt message handler: every message goes to the client log
// while the log bridge exists, and is dropped otherwise. Any thread.
void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);
