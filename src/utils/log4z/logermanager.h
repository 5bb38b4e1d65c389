#pragma once

// The manager behind ILog4zManager. Only the manager's own sources and the
// tests include this; everyone else goes through ILog4zManager::getInstance().

#include "log4z.h"
#include "log4zplatform.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zsummer {
namespace log4z {

constexpr const char *LOG4Z_DEFAULT_PATH = "./log/";
constexpr int LOG4Z_DEFAULT_LEVEL = LOG_LEVEL_DEBUG;
constexpr unsigned LOG4Z_DEFAULT_LIMITSIZE = 100; // MiB
constexpr std::size_t LOG4Z_FREE_LIST_MAX = 200;
constexpr std::size_t LOG4Z_QUEUE_SLOW_DOWN = 20000;

// Removes a leading UTF-8 byte-order mark, then carriage returns, line feeds,
// tabs and blanks from both ends: how logger keys and configuration lines are
// read.
std::string trimLogKey(const std::string &text);

// One section of a configuration text, with the defaults of a new section.
struct LoggerConfig
{
    std::string key;
    std::string name;
    std::string path = LOG4Z_DEFAULT_PATH;
    int level = LOG4Z_DEFAULT_LEVEL;
    bool display = true;
    bool outfile = true;
    bool monthdir = false;
    bool fileline = true;
    bool enable = true;
    int limitsize = int(LOG4Z_DEFAULT_LIMITSIZE);
    int reserve = 0;
};

// The sections of a configuration text by key, byte-wise ascending; prints the
// warnings on duplicate sections and on attributes outside a section.
std::map<std::string, LoggerConfig> parseLogConfig(const std::string &text);

class LogerManager : public ThreadHelper, public ILog4zManager
{
public:
    // Microseconds since the epoch. Records, roll-over, the reserve time and
    // the auto-update interval all follow it, so tests can move time.
    using Clock = int64_t (*)();

    explicit LogerManager(Clock clock = nullptr);
    ~LogerManager() override;

    bool config(const char *path) override;
    bool configFromString(const char *text) override;
    int createLogger(const char *key) override;
    bool start() override;
    bool stop() override;
    int findLogger(const char *key) override;
    bool prePushLog(int id, int level) override;
    bool pushLog(LogData *record, const char *file, int line) override;
    bool enableLogger(int id, bool enable) override;
    bool setLoggerName(int id, const char *name) override;
    bool setLoggerPath(int id, const char *path) override;
    bool setLoggerLevel(int id, int level) override;
    bool setLoggerFileLine(int id, bool enable) override;
    bool setLoggerDisplay(int id, bool enable) override;
    bool setLoggerOutFile(int id, bool enable) override;
    bool setLoggerLimitsize(int id, unsigned int megabytes) override;
    bool setLoggerMonthdir(int id, bool enable) override;
    bool setLoggerReserveTime(int id, long seconds) override;
    bool setAutoUpdate(int seconds) override;
    bool updateConfig() override;
    bool isLoggerEnable(int id) override;
    unsigned long long getStatusWrittenRecords() override;
    unsigned long long getStatusWrittenBytes() override;
    unsigned long long getStatusPushedRecords() override;
    unsigned long long getStatusPoppedRecords() override;
    unsigned int getStatusActiveLoggers() override;
    LogData *makeLogData(int id, int level) override;
    void freeLogData(LogData *record) override;

    // How long a caller is held back, in milliseconds, while this many records
    // wait: nothing up to 20,000, then 1 ms per 200 more, at most 100.
    static int admissionDelayMs(std::size_t queueLength);

private:
    struct FileCloser
    {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };

    // Callers read the atomic fields without a lock; everything else is the
    // writer thread's while it runs (attribute changes reach it through the
    // queue) and the setters' while it does not.
    struct LoggerEntry
    {
        std::string key;
        std::string name;
        std::string path = LOG4Z_DEFAULT_PATH;
        std::atomic<int> level{LOG4Z_DEFAULT_LEVEL};
        bool display = true;
        bool outfile = true;
        bool monthdir = false;
        unsigned limitsize = LOG4Z_DEFAULT_LIMITSIZE;
        std::atomic<bool> enabled{false};
        std::atomic<bool> fileline{true};
        int64_t reserveTime = 0;
        int64_t fileCreationTime = 0;
        int64_t dayStart = 0;
        unsigned fileIndex = 0;
        uint64_t fileSize = 0;
        std::unique_ptr<std::FILE, FileCloser> file;
        std::deque<std::pair<int64_t, std::string>> history;
    };

    bool isValidId(int id) const
    {
        return id >= 0 && id <= m_lastId.load(std::memory_order_acquire);
    }
    bool admits(int id, int level) const;
    int64_t nowMicroseconds() const;
    bool hotChange(int id, LogDataType type, int value, const std::string &text);
    bool onHotChange(int id, LogDataType type, int value, const std::string &text);
    void enqueue(LogData *record);
    void wakeWriter();
    void releaseFreeList();
    void discardQueued();

    // The writer thread.
    void run() override;
    void markRunning();
    void logStartLines();
    void logLine(int level, const std::string &text, int line);
    void writeRecord(LogData *record, unsigned *unflushed);
    void flushOrCloseIdleLoggers(unsigned *unflushed);
    bool popLog(LogData *&record);
    void waitForRecords(int timeoutMs);
    // How long an idle writer may sleep before the next configuration check;
    // -1 for no limit.
    static int configCheckWaitMs(int intervalSeconds, int64_t sinceCheckSeconds);
    bool openLogger(LogData *record);
    bool closeLogger(int id);
    void forgetExpiredFiles(LoggerEntry &entry, const std::string &path);
    void showColorText(const char *text, int level);
    void printManagerMessage(const char *text);

    bool readConfigFile(const std::string &path, std::string *text) const;
    bool configFromStringImpl(std::string text, bool updateOnly);

    const Clock m_clock;
    const bool m_colorConsole;

    std::atomic<bool> m_running{false};
    SemHelper m_startSemaphore;
    std::atomic<int> m_autoUpdateSeconds{0};
    std::atomic<int> m_checksum{0};
    std::string m_pid;
    std::string m_processName;
    std::string m_configFile;

    // Orders start, stop and the attribute changes against each other, so a
    // change is either applied at once (no writer thread) or queued to a writer
    // thread that will still see it.
    LockHelper m_lifeLock;
    bool m_threadActive = false;
    bool m_stopRequested = false;

    // Serialises the configuration readers, which share the checksum and path.
    LockHelper m_configLock;

    LockHelper m_tableLock;
    std::map<std::string, int> m_ids;
    std::atomic<int> m_lastId{0};
    LoggerEntry m_loggers[LOG4Z_LOGGER_MAX];

    // The shared queue, the free list and the writer's own state sit in blocks
    // of their own, so callers and the writer do not share cache lines.
    alignas(256) LockHelper m_queueLock;
    ConditionHelper m_queueCondition;
    // Under the queue lock: the writer waits on the condition.
    bool m_writerWaiting = false;
    std::vector<LogData *> m_queue;
    std::atomic<std::size_t> m_queueLength{0};
    std::atomic<unsigned long long> m_pushedRecords{0};

    alignas(256) LockHelper m_freeListLock;
    std::vector<LogData *> m_freeList;
    std::atomic<std::size_t> m_freeListSize{0};

    // Swapped whole with m_queue; both vectors keep their capacity, so a steady
    // flow of lines allocates nothing.
    alignas(256) std::vector<LogData *> m_writerQueue;
    std::size_t m_writerQueuePos = 0;
    std::atomic<unsigned long long> m_poppedRecords{0};
    std::atomic<unsigned long long> m_writtenRecords{0};
    std::atomic<unsigned long long> m_writtenBytes{0};
};

} // namespace log4z
} // namespace zsummer
