#pragma once

// g_inner_inst_id, which the start-up check fills.
#include "modules/metricpost/innerinstitution.h"

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

// The start-up and shut-down log lines, shared by main's sequence and its helpers.
Q_DECLARE_LOGGING_CATEGORY(lcMain)

class QApplication;

// The running executable's full path, which a restart starts again. Set by
// start-up.
extern QString applicationFilePath;

// The program's Qt message handler: every message goes to the client log
// while it runs; critical and fatal messages, and every message before the
// log runs, also go to standard error. Any thread.
void qDebugMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &message);
// One message in Qt's format (QT_MESSAGE_PATTERN) on standard error.
void writeToStandardError(QtMsgType type,
                          const QMessageLogContext &context,
                          const QString &message);

// Start-up and shut-down services, GUI thread unless said otherwise.

// Creates and starts the client log; the exit listener stops it.
void initLog();
// The media-engine log under "<data location>/sdklog/".
void iniLog4z();
void unInitLog4z();

// Whether another copy runs; if so, this copy's arguments went to it.
bool judgeProcessRunning(QApplication *app, int &argc, char **argv);

// Whether a plain argument after the program name ends with text (case
// matters). Launch URLs never count: a web page chooses their text.
bool needStartNetworkProxy(int argc, char **argv, const QString &text);
// Routes all HTTP of the process through the debugging proxy 127.0.0.1:8888.
void setupFiddlerProxy();

// Installs the crash-report handler writing into "<data location>/Vek_dmp".
void setExceptionUnhandler();
// Told by the crash handler, on its own thread, where a report went; flushes
// the client log.
bool minidumpCB(const char *dumpPath, const char *minidumpId, void *context, bool succeeded);

// Loads the text, dimension and background tables and sets the font for the
// context's language. Always true.
bool loadUISettings(QApplication *app);
void setApplicationFont(bool english);
// The application's style sheet: the base look (":/qss/scripts/main.qss")
// followed by the new look (":/qss/scripts/new_ui.qss"), which wins where the
// two differ.
QString applicationStyleSheet();

// Logs the client version and decides the detail and debug-level switches.
void recordClientVersionToLog();
// Logs the machine facts.
void outputSystemInfo();
// Starts a new, detached copy of the program.
void restartApplication();
