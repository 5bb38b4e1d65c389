#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include "exception_handler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace google_breakpad {

namespace {

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
// How long the crashing thread waits for a callback before it dies anyway: a
// callback may block on a lock the crashed thread held.
const int kCallbackWaitMs = 5000;
const size_t kAltStackBytes = 64 * 1024;
const int kMaxFrames = 64;

const char kRunFilter = 'f';
const char kRunCallback = 'c';

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    }
    return "unknown";
}

// Text output to a file descriptor with async-signal-safe calls only.
class SignalSafeWriter
{
public:
    explicit SignalSafeWriter(int fd)
        : m_fd(fd)
    {}

    bool ok() const { return m_ok; }

    SignalSafeWriter &text(const char *text) { return bytes(text, std::strlen(text)); }

    SignalSafeWriter &bytes(const char *data, size_t length)
    {
        while (m_ok && length > 0) {
            const ssize_t written = ::write(m_fd, data, length);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_ok = false;
                break;
            }
            data += written;
            length -= size_t(written);
        }
        return *this;
    }

    SignalSafeWriter &hex(uintptr_t value)
    {
        char digits[2 + 2 * sizeof(value)];
        size_t at = sizeof(digits);
        do {
            digits[--at] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        digits[--at] = 'x';
        digits[--at] = '0';
        return bytes(digits + at, sizeof(digits) - at);
    }

    SignalSafeWriter &number(long value)
    {
        char digits[24];
        size_t at = sizeof(digits);
        const bool negative = value < 0;
        unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value)
                                           : static_cast<unsigned long>(value);
        do {
            digits[--at] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative)
            digits[--at] = '-';
        return bytes(digits + at, sizeof(digits) - at);
    }

    // Copies the whole of another file, such as /proc/self/maps.
    SignalSafeWriter &fileContents(const char *path)
    {
        const int source = ::open(path, O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return text("(unreadable)\n");
        char buffer[4096];
        ssize_t got;
        while (m_ok && (got = ::read(source, buffer, sizeof(buffer))) != 0) {
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            bytes(buffer, size_t(got));
        }
        ::close(source);
        return *this;
    }

private:
    int m_fd;
    bool m_ok = true;
};

// A fresh id for the report's file name, made before any crash.
std::string makeDumpId()
{
    unsigned char random[16] = {};
    const int source = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    const bool haveRandom = source >= 0 && ::read(source, random, sizeof(random)) == sizeof(random);
    if (source >= 0)
        ::close(source);
    if (!haveRandom) {
        const uint64_t seed = (uint64_t(::getpid()) << 32) ^ uint64_t(::time(nullptr));
        std::memcpy(random, &seed, sizeof(seed));
    }
    std::string id;
    for (size_t i = 0; i < sizeof(random); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += "0123456789abcdef"[random[i] >> 4];
        id += "0123456789abcdef"[random[i] & 0xf];
    }
    return id;
}

} // namespace

struct ExceptionHandler::Private
{
    std::string dumpPath;
    std::string dumpId;
    std::string reportPath;
    FilterCallback filter = nullptr;
    MinidumpCallback callback = nullptr;
    void *context = nullptr;

    bool installed = false;
    struct sigaction previousActions[kSignalCount] = {};
    std::vector<char> altStack;
    stack_t previousAltStack = {};
    bool altStackSet = false;

    // The crashing thread writes a request to wake, the watcher answers on done.
    int wake[2] = {-1, -1};
    int done[2] = {-1, -1};
    std::thread watcher;
    bool succeeded = false;

    void install();
    void uninstall();
    void startWatcher();
    void stopWatcher();
    void watch();
    // Signal handler side.
    bool askWatcher(char request);
    bool writeReport(int signal, const siginfo_t *info, void *ucontext);
    void restorePreviousActions();

    static void handleSignal(int signal, siginfo_t *info, void *ucontext);
};

namespace {
std::atomic<ExceptionHandler::Private *> g_active{nullptr};
std::atomic<bool> g_handling{false};
} // namespace

void ExceptionHandler::Private::install()
{
    altStack.resize(kAltStackBytes > size_t(SIGSTKSZ) ? kAltStackBytes : size_t(SIGSTKSZ));
    stack_t stack = {};
    stack.ss_sp = altStack.data();
    stack.ss_size = altStack.size();
    // A stack overflow leaves no room for the handler on the thread's own stack.
    altStackSet = ::sigaltstack(&stack, &previousAltStack) == 0;

    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_sigaction = &Private::handleSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &action, &previousActions[i]);
    g_active.store(this);
    installed = true;
}

void ExceptionHandler::Private::uninstall()
{
    if (!installed)
        return;
    Private *self = this;
    g_active.compare_exchange_strong(self, nullptr);
    restorePreviousActions();
    if (altStackSet)
        ::sigaltstack(&previousAltStack, nullptr);
    installed = false;
}

void ExceptionHandler::Private::restorePreviousActions()
{
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &previousActions[i], nullptr);
}

void ExceptionHandler::Private::startWatcher()
{
    if (::pipe2(wake, O_CLOEXEC) != 0 || ::pipe2(done, O_CLOEXEC) != 0)
        return;
    // The watcher never takes the fatal signals meant for the process, so it
    // stays free to answer the thread that crashed.
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (int signal : kFatalSignals)
        sigaddset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    watcher = std::thread([this] { watch(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void ExceptionHandler::Private::stopWatcher()
{
    if (wake[1] >= 0)
        ::close(wake[1]); // the watcher reads end of file and returns
    if (watcher.joinable())
        watcher.join();
    for (int fd : {wake[0], done[0], done[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void ExceptionHandler::Private::watch()
{
    char request;
    while (::read(wake[0], &request, 1) == 1) {
        bool answer = false;
        if (request == kRunFilter)
            answer = filter(context);
        else if (request == kRunCallback)
            answer = callback(dumpPath.c_str(), dumpId.c_str(), context, succeeded);
        const char reply = answer ? 1 : 0;
        if (::write(done[1], &reply, 1) != 1)
            return;
    }
}

bool ExceptionHandler::Private::askWatcher(char request)
{
    if (wake[1] < 0 || ::write(wake[1], &request, 1) != 1)
        return false;
    pollfd answer = {done[0], POLLIN, 0};
    if (::poll(&answer, 1, kCallbackWaitMs) != 1)
        return false;
    char reply = 0;
    return ::read(done[0], &reply, 1) == 1 && reply != 0;
}

bool ExceptionHandler::Private::writeReport(int signal, const siginfo_t *info, void *ucontext)
{
    const int fd = ::open(reportPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    SignalSafeWriter out(fd);
    out.text("crash report\nsignal: ").number(signal).text(" (").text(signalName(signal));
    out.text(")\ncode: ").number(info ? info->si_code : 0);
    out.text("\naddress: ").hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
    out.text("\npid: ").number(::getpid());
    out.text("\nthread: ").number(long(::syscall(SYS_gettid)));
    out.text("\nbacktrace:\n");

    unw_cursor_t cursor;
    if (unw_init_local2(&cursor, static_cast<unw_context_t *>(ucontext), UNW_INIT_SIGNAL_FRAME)
        == 0) {
        int frame = 0;
        do {
            unw_word_t ip = 0;
            if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0)
                break;
            out.text("#").number(frame).text(" ").hex(uintptr_t(ip)).text("\n");
        } while (++frame < kMaxFrames && unw_step(&cursor) > 0);
    }
    out.text("memory map:\n").fileContents("/proc/self/maps");
    const bool written = out.ok();
    ::close(fd);
    return written;
}

void ExceptionHandler::Private::handleSignal(int signal, siginfo_t *info, void *ucontext)
{
    Private *self = g_active.load();
    if (g_handling.exchange(true) || !self) {
        // A crash inside the handler itself, or no handler left: die plainly.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    if (!self->filter || self->askWatcher(kRunFilter)) {
        self->succeeded = self->writeReport(signal, info, ucontext);
        if (self->callback)
            self->askWatcher(kRunCallback);
    }
    // The process dies of the signal as it would have without us: a fault
    // re-executes its instruction under the earlier action, a sent signal is
    // raised again and delivered when the handler returns.
    self->restorePreviousActions();
    struct sigaction current = {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        ::signal(signal, SIG_DFL);
    ::raise(signal);
}

ExceptionHandler::ExceptionHandler(const std::string &dumpPath,
                                   FilterCallback filter,
                                   MinidumpCallback callback,
                                   void *callbackContext,
                                   bool installHandler,
                                   const char *portName)
    : d(std::make_unique<Private>())
{
    (void)portName; // in-process dumping only
    d->dumpPath = dumpPath;
    d->dumpId = makeDumpId();
    d->reportPath = dumpPath + "/" + d->dumpId + ".dmp";
    d->filter = filter;
    d->callback = callback;
    d->context = callbackContext;
    if (filter || callback)
        d->startWatcher();
    if (installHandler)
        d->install();
}

ExceptionHandler::~ExceptionHandler()
{
    d->uninstall();
    d->stopWatcher();
}

const std::string &ExceptionHandler::dumpPath() const
{
    return d->dumpPath;
}

} // namespace google_breakpad
