#pragma once

#include <memory>
#include <string>

namespace google_breakpad {

/*
 * Writes a crash report when the process dies of a fatal signal (SIGSEGV,
 * SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP): a text file "<id>.dmp" in the
 * dump folder with the signal, the faulting address, a backtrace of the
 * crashing thread and the process's memory map. The report is written from
 * the signal handler with async-signal-safe calls only; the process then dies
 * of the same signal as it would have without the handler.
 *
 * The callbacks run on a watcher thread of the handler's own, while the
 * crashing thread waits (at most a few seconds), so they may log. Only the
 * latest installed handler is active; deleting it puts back the signal
 * actions it replaced.
 */
class ExceptionHandler
{
public:
    // Asked before the report is written; false writes none.
    using FilterCallback = bool (*)(void *context);
    // Told where the report went: the dump folder and the report's id (its
    // file name without ".dmp"); succeeded says whether it was written.
    using MinidumpCallback
            = bool (*)(const char *dumpPath, const char *minidumpId, void *context, bool succeeded);

    // portName names an out-of-process dump server; only in-process dumping
    // exists here, so it must be null.
    ExceptionHandler(const std::string &dumpPath,
                     FilterCallback filter,
                     MinidumpCallback callback,
                     void *callbackContext,
                     bool installHandler,
                     const char *portName);
    ~ExceptionHandler();

    ExceptionHandler(const ExceptionHandler &) = delete;
    ExceptionHandler &operator=(const ExceptionHandler &) = delete;

    const std::string &dumpPath() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace google_breakpad
