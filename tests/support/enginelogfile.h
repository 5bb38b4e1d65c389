#pragma once

#include <QByteArray>

/*
 * The media-engine log (log4z) of a test, written into a fresh folder of the
 * test's own and read back at the end. The log cannot be started again once
 * stopped: read it in the last test function.
 */
namespace EngineLogFile {

// Starts the log, not shown on the console; false when it did not start.
bool start();
// Stops the log and returns everything it wrote.
QByteArray stopAndRead();

} // namespace EngineLogFile
