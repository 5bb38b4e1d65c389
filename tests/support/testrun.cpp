// Runs one test program in a folder of its own run, and ends whatever the run
// started when the test ends, however it ends.
//
//     classdesk_testrun <test root> <command> [arguments...]
//
// Two runs of one test at once (a second ctest, a developer's run beside CI)
// each get a fresh folder under the test's root, holding the run's home and
// temporary folder; the test's own fixtures (bin/, Resources/ beside the
// program) stay where the build put them. A folder of a run that passed is
// removed; one that failed is kept, and named on standard error.
//
// A test that fails, crashes or is killed leaves its class server, broker,
// media server and clients behind: they were its children, and a child whose
// parent dies goes on running under init. Here a keeper process starts the
// test and stays the parent of everything the run starts (a child
// subreaper); every process of the run also carries the run's folder in
// CLASSDESK_TEST_RUN. Once the test ends, all of them are killed (stopped
// ones too). The keeper sits in a process group of its own, so that a kill
// of the test's group (CTest's time-out) spares it, and it ends the test
// when this program is killed; this program, a subreaper too, ends what a
// killed keeper left.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kRunVariable[] = "CLASSDESK_TEST_RUN";

const int kForwardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The child a signal to this process is passed on to.
pid_t s_child = 0;

void forwardToChild(int signal)
{
    if (s_child > 0)
        ::kill(s_child, signal);
}

// The keeper's parent ended: so does the test.
void endChild(int)
{
    if (s_child > 0)
        ::kill(s_child, SIGKILL);
}

void setVariable(const char *name, const std::string &value)
{
    ::setenv(name, value.c_str(), 1);
}

// The run's folder, its home and temporary folder, and the environment that
// points the test there.
bool prepareRunFolder(const std::string &testRoot, std::string &run)
{
    std::error_code error;
    std::filesystem::create_directories(testRoot, error);
    std::string pattern = testRoot + "/run-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr,
                     "testrun: cannot make a run folder under %s: %s\n",
                     testRoot.c_str(),
                     std::strerror(errno));
        return false;
    }
    run = pattern;
    const std::string home = run + "/home";
    std::filesystem::create_directories(home, error);
    std::filesystem::create_directories(run + "/tmp", error);
    if (error) {
        std::fprintf(stderr, "testrun: cannot fill %s: %s\n", run.c_str(), error.message().c_str());
        return false;
    }
    setVariable(kRunVariable, run);
    setVariable("CLASSDESK_TEST_ROOT", run);
    setVariable("HOME", home);
    setVariable("TMPDIR", run + "/tmp");
    setVariable("XDG_DATA_HOME", home + "/.local/share");
    setVariable("XDG_CONFIG_HOME", home + "/.config");
    setVariable("XDG_CACHE_HOME", home + "/.cache");
    return true;
}

// A file of a process under /proc, or what of it could be read: a process
// that ends while it is read fails the read (ESRCH), which a stream would
// throw as an exception.
std::string procFile(pid_t pid, const char *name)
{
    std::string content;
    const std::string path = "/proc/" + std::to_string(pid) + '/' + name;
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return content;
    char buffer[4096];
    ssize_t got;
    while ((got = read(file, buffer, sizeof buffer)) > 0)
        content.append(buffer, std::size_t(got));
    close(file);
    return content;
}

bool carriesMark(pid_t pid, const std::string &mark)
{
    const std::string entries = procFile(pid, "environ");
    std::size_t start = 0;
    while (start < entries.size()) {
        const std::size_t end = entries.find('\0', start);
        if (entries.compare(start, (end == std::string::npos ? entries.size() : end) - start, mark)
            == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

pid_t parentOf(pid_t pid)
{
    const std::string line = procFile(pid, "stat");
    // "pid (name) state ppid ...": the name may hold anything but ends at
    // the last parenthesis.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 4 >= line.size())
        return 0;
    return pid_t(std::atol(line.c_str() + close + 4));
}

// The processes of the run: those carrying its mark, and this process's
// descendants (a program that cleared its environment is one of them too).
std::vector<pid_t> runProcesses(const std::string &mark)
{
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    const pid_t self = ::getpid();
    while (const dirent *entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atol(entry->d_name));
        if (pid <= 0 || pid == self)
            continue;
        bool ours = carriesMark(pid, mark);
        for (pid_t up = parentOf(pid); !ours && up > 1; up = parentOf(up))
            ours = up == self;
        if (ours)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

void reapChildren()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

// Kills the run's processes until none is left (a dying parent may start no
// more, but one being forked as the scan ran is caught by the next pass).
int endRunProcesses(const std::string &mark)
{
    int ended = 0;
    for (int pass = 0; pass < 50; ++pass) {
        reapChildren();
        const std::vector<pid_t> left = runProcesses(mark);
        if (left.empty())
            break;
        for (pid_t pid : left) {
            if (::kill(pid, SIGKILL) == 0 && pass == 0)
                ++ended;
        }
        ::usleep(100 * 1000);
    }
    reapChildren();
    return ended;
}

void passSignalsTo(pid_t child)
{
    s_child = child;
    struct sigaction forward = {};
    forward.sa_handler = forwardToChild;
    sigemptyset(&forward.sa_mask);
    for (int signal : kForwardedSignals)
        ::sigaction(signal, &forward, nullptr);
}

// Waits for the child, reaping the orphans that come to this subreaper on the
// way; its wait status.
int waitFor(pid_t child)
{
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended == child)
            return status;
        if (ended < 0 && errno != EINTR)
            return W_EXITCODE(127, 0);
    }
}

// Ends the way the child ended: with its exit code, or by its signal.
[[noreturn]] void endAs(int status)
{
    if (WIFSIGNALED(status)) {
        // The test's own core, if any, is the one to read.
        const rlimit noCore = {0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(WTERMSIG(status), SIG_DFL);
        ::raise(WTERMSIG(status));
    }
    std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

void reportLeft(int left)
{
    if (left > 0)
        std::fprintf(stderr, "testrun: ended %d process(es) the test left running\n", left);
}

// The keeper: starts the test in the runner's process group, and once the
// test ends (or the runner does) ends the run's processes.
[[noreturn]] void keep(char **command, pid_t runner, const std::string &mark)
{
    const pid_t testGroup = ::getpgrp();
    ::setpgid(0, 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    struct sigaction orphaned = {};
    orphaned.sa_handler = endChild;
    sigemptyset(&orphaned.sa_mask);
    ::sigaction(SIGUSR1, &orphaned, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGUSR1);
    const pid_t test = ::fork();
    if (test == 0) {
        ::setpgid(0, testGroup);
        ::signal(SIGUSR1, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, 0);
        ::execvp(command[0], command);
        std::fprintf(stderr, "testrun: cannot run %s: %s\n", command[0], std::strerror(errno));
        ::_exit(127);
    }
    if (test < 0) {
        std::perror("testrun: fork");
        ::_exit(2);
    }
    passSignalsTo(test);
    // The runner may have ended before its death was asked to be told.
    if (::getppid() != runner)
        ::kill(test, SIGKILL);
    const int status = waitFor(test);
    reportLeft(endRunProcesses(mark));
    endAs(status);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <test root> <command> [arguments...]\n", argv[0]);
        return 2;
    }
    std::string run;
    if (!prepareRunFolder(argv[1], run))
        return 2;
    const std::string mark = std::string(kRunVariable) + '=' + run;
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const pid_t runner = ::getpid();
    const pid_t keeper = ::fork();
    if (keeper == 0)
        keep(argv + 2, runner, mark);
    if (keeper < 0) {
        std::perror("testrun: fork");
        return 2;
    }
    passSignalsTo(keeper);
    const int status = waitFor(keeper);
    reportLeft(endRunProcesses(mark));

    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code error;
    if (passed)
        std::filesystem::remove_all(run, error);
    else
        std::fprintf(stderr, "testrun: the run's folder is kept: %s\n", run.c_str());
    endAs(status);
}
