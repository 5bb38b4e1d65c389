#include "detachedprocess.h"

#include <QFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// Seldom enough to cost nothing, soon enough that no ended child lingers.
constexpr int kReapPollMs = 1000;

// True once the child is collected, or is no child of this process.
bool collected(qint64 pid)
{
    const pid_t result = ::waitpid(pid_t(pid), nullptr, WNOHANG);
    return result == pid_t(pid) || (result < 0 && errno == ECHILD);
}

} // namespace

namespace DetachedProcess {

bool start(const QString &program, const QStringList &arguments, qint64 *pid)
{
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The child starts with no signal blocked, and with the signals this
    // process ignores (a full pipe, a file-size limit) back at their defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // It inherits nothing but its standard streams: libraries in this
    // process leave descriptors open across exec (the web engine's channels
    // to its helper processes among them, which end only once every copy is
    // closed), and a child that runs on would keep them, and the files and
    // sockets behind them, alive after this process has ended.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t child = 0;
    const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    if (pid)
        *pid = child;
    return true;
}

void reap(qint64 pid)
{
    if (pid > 0)
        ::waitpid(pid_t(pid), nullptr, WNOHANG);
}

void reapWhenEnded(qint64 pid, QObject *context)
{
    if (pid <= 0 || !context || collected(pid))
        return;
    auto *poll = new QTimer(context);
    poll->setInterval(kReapPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, pid] {
        if (collected(pid))
            poll->deleteLater();
    });
    poll->start();
}

bool waitForEnd(qint64 pid, int boundMs)
{
    if (pid <= 0)
        return true;
    // A killed process is gone within a few scheduler ticks; polled, since a
    // child that is not this process's after all must not hold it up.
    const timespec tick = {0, 1000 * 1000};
    for (int waited = 0; waited <= boundMs; ++waited) {
        if (collected(pid))
            return true;
        nanosleep(&tick, nullptr);
    }
    return false;
}

} // namespace DetachedProcess
