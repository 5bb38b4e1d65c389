#pragma once

#include <QEventLoop>
#include <QObject>

/*
 * The one way the client waits on the GUI thread for something to happen
 * while events run: until a signal comes, its sender goes, a bound passes, or
 * the program starts to exit. Every such wait has a bound, so a peer that
 * never answers cannot hold the thread for ever. GUI thread.
 */
namespace eventwait {

// Whether the program's exit ends a wait: a wait for an answer stops, a wait
// that lets queued messages go out (a leave) goes on to its bound.
enum class AtExit { Stop, GoOn };

// Runs `loop` until something quits it, `boundMs` pass or (AtExit::Stop) the
// program exits.
void run(QEventLoop &loop, int boundMs, AtExit atExit = AtExit::Stop);

// Runs events for `ms` milliseconds.
inline void runFor(int ms, AtExit atExit = AtExit::Stop)
{
    QEventLoop loop;
    run(loop, ms, atExit);
}

// Runs events until `sender` emits `signal` (true), or until it goes,
// `boundMs` pass or the program exits (false).
template<typename Sender, typename Signal>
bool until(Sender *sender, Signal signal, int boundMs)
{
    QEventLoop loop;
    bool came = false;
    QObject::connect(sender, signal, &loop, [&came, &loop] {
        came = true;
        loop.quit();
    });
    QObject::connect(sender, &QObject::destroyed, &loop, &QEventLoop::quit);
    run(loop, boundMs);
    return came;
}

} // namespace eventwait
