#include "childprocess.h"

#include <QProcess>

#include <csignal>

namespace ChildProcess {

void stop(QProcess &process, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    const pid_t pid = pid_t(process.processId());
    ::kill(pid, SIGTERM);
    if (!process.waitForFinished(waitMs)) {
        ::kill(pid, SIGKILL);
        process.waitForFinished(waitMs);
    }
}

} // namespace ChildProcess
