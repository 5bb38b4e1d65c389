#include "utils/eventwait.h"

#include "utils/utility.h"

#include <QTimer>

namespace eventwait {

namespace {

// How often a wait looks whether the program exits: a termination signal sets
// the state without waking the event loop.
const int kExitPollMs = 100;

} // namespace

void run(QEventLoop &loop, int boundMs, AtExit atExit)
{
    const bool stopAtExit = atExit == AtExit::Stop;
    if (stopAtExit && isExitingApp())
        return;
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer exitPoll;
    QObject::connect(&exitPoll, &QTimer::timeout, &loop, [&loop] {
        if (isExitingApp())
            loop.quit();
    });
    deadline.start(boundMs);
    if (stopAtExit)
        exitPoll.start(kExitPollMs);
    loop.exec();
}

} // namespace eventwait
