#pragma once

class QProcess;

namespace ChildProcess {

// Ends a child the server started, by the process id it was started with:
// asked to end (SIGTERM), then killed when it has not ended within waitMs.
void stop(QProcess &process, int waitMs);

} // namespace ChildProcess
