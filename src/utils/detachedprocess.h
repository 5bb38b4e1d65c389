#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class QObject;

/*
 * Programs the client starts and does not wait for (the log reporter, the
 * client itself on a restart). They are started without copying this
 * process's memory map: a forked copy of a program the size of the client
 * takes a large part of a second under load, which the user waits through
 * at exit. The started program is a child of this process until it ends or
 * this process does; reap() collects one that has ended. A started program
 * inherits only the standard streams.
 */
namespace DetachedProcess {

// False when the program cannot be started; its process id through pid.
bool start(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);
// Collects the child when it has ended; never waits.
void reap(qint64 pid);
// Collects the child once it ends, looking again now and then on context's
// event loop while context lives; never waits. For children that run on
// their own for as long as they like.
void reapWhenEnded(qint64 pid, QObject *context);
// Waits, at most boundMs, for a child that was told to end (killed), and
// collects it; false when it still runs.
bool waitForEnd(qint64 pid, int boundMs);

} // namespace DetachedProcess
