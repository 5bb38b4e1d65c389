#include "logermanager.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zsummer {
namespace log4z {

namespace {

constexpr const char *kLevelNames[]
        = {"LOG_TRACE", "LOG_DEBUG", "LOG_INFO", "LOG_WARN", "LOG_ERROR", "LOG_ALARM", "LOG_FATAL"};

constexpr const char *kColorReset = "\033[0m";
constexpr int kSecondsPerDay = 86400;
constexpr int kMaxContentBeforeLineBreak = LOG4Z_LOG_BUF_SIZE - 3; // CR, LF and a zero byte
// start() returns once the writer thread runs, or after this long at most.
constexpr int kStartWaitMicroseconds = 1000000;
constexpr std::size_t kReserveHistoryMin = 8;
constexpr mode_t kFolderMode = 0755;

const char *colorSequence(int level)
{
    switch (level) {
    case LOG_LEVEL_INFO:
        return "\033[34m\033[1m";
    case LOG_LEVEL_WARN:
        return "\033[33m";
    case LOG_LEVEL_ERROR:
        return "\033[31m";
    case LOG_LEVEL_ALARM:
        return "\033[32m";
    case LOG_LEVEL_FATAL:
        return "\033[35m";
    default:
        return nullptr;
    }
}

int64_t systemMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

tm logerManagerLocalTime(int64_t seconds)
{
    const time_t time = time_t(seconds);
    tm broken{};
    localtime_r(&time, &broken);
    return broken;
}

// The local midnight of the day holding seconds; date gets that day.
int64_t localMidnight(int64_t seconds, tm *date)
{
    tm midnight = logerManagerLocalTime(seconds);
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    midnight.tm_isdst = -1; // midnight may lie on the other side of a clock change
    const int64_t result = int64_t(mktime(&midnight));
    if (date)
        *date = midnight;
    return result;
}

// The last day a thread stamped, so that stamping needs no lock and converts
// local time once a day per thread.
struct DayCache
{
    int64_t midnight = INT64_MIN;
    int year = 0;
    int month = 0;
    int day = 0;
};
thread_local DayCache t_dayCache;

const DayCache &dayOf(int64_t seconds)
{
    DayCache &cache = t_dayCache;
    if (seconds < cache.midnight || seconds >= cache.midnight + kSecondsPerDay) {
        tm date;
        cache.midnight = localMidnight(seconds, &date);
        cache.year = date.tm_year + 1900;
        cache.month = date.tm_mon + 1;
        cache.day = date.tm_mday;
    }
    return cache;
}

bool isDirectory(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates every missing folder along path (slashes only), stopping at the
// first that fails.
void createFolders(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (folder.empty() || isDirectory(folder))
            continue;
        if (::mkdir(folder.c_str(), kFolderMode) != 0)
            return;
    }
}

std::string formatText(const char *format, const std::string &argument)
{
    std::string text(argument.size() + std::strlen(format) + 1, '\0');
    const int length = std::snprintf(&text[0], text.size(), format, argument.c_str());
    text.resize(std::size_t(std::max(length, 0)));
    return text;
}

} // namespace

LogerManager::LogerManager(Clock clock)
    : m_clock(clock ? clock : &systemMicroseconds)
    , m_colorConsole(isatty(STDOUT_FILENO) == 1)
{
    char pid[32];
    std::snprintf(pid, sizeof pid, "%06d", int(getpid()));
    m_pid = pid;
    m_processName = currentProcessName();
    m_ids[LOG4Z_MAIN_LOGGER_KEY] = LOG4Z_MAIN_LOGGER_ID;
    LoggerEntry &main = m_loggers[LOG4Z_MAIN_LOGGER_ID];
    main.key = LOG4Z_MAIN_LOGGER_KEY;
    main.name = LOG4Z_MAIN_LOGGER_KEY;
    main.enabled = true;
    m_freeList.reserve(LOG4Z_FREE_LIST_MAX);
}

LogerManager::~LogerManager()
{
    stop();
    discardQueued();
    releaseFreeList();
}

int64_t LogerManager::nowMicroseconds() const
{
    return m_clock();
}

int LogerManager::admissionDelayMs(std::size_t queueLength)
{
    if (queueLength <= LOG4Z_QUEUE_SLOW_DOWN)
        return 0;
    const unsigned long long over = (unsigned long long)queueLength * 100 - 2000000;
    return int(std::min<unsigned long long>(100, over / 20000));
}

bool LogerManager::admits(int id, int level) const
{
    return isValidId(id) && m_running.load(std::memory_order_acquire)
           && m_loggers[id].enabled.load(std::memory_order_relaxed)
           && level >= m_loggers[id].level.load(std::memory_order_relaxed);
}

bool LogerManager::prePushLog(int id, int level)
{
    if (!admits(id, level))
        return false;
    std::size_t waiting = m_queueLength.load(std::memory_order_relaxed);
    const int delay = admissionDelayMs(waiting);
    if (delay == 0 || std::rand() % 100 >= delay)
        return true;
    if (delay > 50) {
        AutoLock lock(m_queueLock);
        waiting = m_queue.size();
    }
    if (waiting <= LOG4Z_QUEUE_SLOW_DOWN)
        return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return true;
}

LogData *LogerManager::makeLogData(int id, int level)
{
    LogData *record = nullptr;
    // The size is only a hint: another thread may take the last record between
    // the check and the lock, so the list is checked again under it.
    if (m_freeListSize.load(std::memory_order_relaxed) > 0) {
        AutoLock lock(m_freeListLock);
        if (!m_freeList.empty()) {
            record = m_freeList.back();
            m_freeList.pop_back();
            m_freeListSize.store(m_freeList.size(), std::memory_order_relaxed);
        }
    }
    if (!record)
        record = new LogData;

    level = std::clamp(level, int(LOG_LEVEL_TRACE), int(LOG_LEVEL_FATAL));
    record->id = id;
    record->type = GeneralLog;
    record->typeval = 0;
    record->level = level;
    const int64_t now = nowMicroseconds();
    record->time = now / 1000000;
    record->precise = uint32_t(now % 1000000 / 1000);
    record->threadID = currentThreadId();

    const DayCache &day = dayOf(record->time);
    const int64_t elapsed = record->time - day.midnight;
    Log4zStream header(record->content, LOG4Z_LOG_BUF_SIZE);
    header.writeULongLong(unsigned(day.year), 4)
            .writeChar('-')
            .writeULongLong(unsigned(day.month), 2)
            .writeChar('-')
            .writeULongLong(unsigned(day.day), 2)
            .writeChar(' ')
            .writeULongLong((unsigned long long)(elapsed / 3600), 2)
            .writeChar(':')
            .writeULongLong((unsigned long long)(elapsed % 3600 / 60), 2)
            .writeChar(':')
            .writeULongLong((unsigned long long)(elapsed % 60), 2)
            .writeChar('.')
            .writeULongLong(record->precise, 3)
            .writeString(" [", 2)
            .writeULongLong(record->threadID, 4)
            .writeString("] ", 2)
            .writeString(kLevelNames[level])
            .writeChar(' ');
    record->contentLen = header.length();
    return record;
}

void LogerManager::freeLogData(LogData *record)
{
    if (!record)
        return;
    {
        AutoLock lock(m_freeListLock);
        if (m_freeList.size() < LOG4Z_FREE_LIST_MAX) {
            m_freeList.push_back(record);
            m_freeListSize.store(m_freeList.size(), std::memory_order_relaxed);
            return;
        }
    }
    delete record;
}

void LogerManager::releaseFreeList()
{
    std::vector<LogData *> records;
    {
        AutoLock lock(m_freeListLock);
        records.swap(m_freeList);
        m_freeListSize.store(0, std::memory_order_relaxed);
        m_freeList.reserve(LOG4Z_FREE_LIST_MAX);
    }
    for (LogData *record : records)
        delete record;
}

bool LogerManager::pushLog(LogData *record, const char *file, int line)
{
    if (!record)
        return false;
    if (!admits(record->id, record->level)) {
        freeLogData(record);
        return false;
    }
    record->contentLen = std::clamp(record->contentLen, 0, LOG4Z_LOG_BUF_SIZE);
    if (file && m_loggers[record->id].fileline.load(std::memory_order_relaxed)) {
        const char *baseName = file;
        for (const char *at = file; *at; ++at) {
            if (*at == '/' || *at == '\\')
                baseName = at + 1;
        }
        Log4zStream suffix(record->content + record->contentLen,
                           LOG4Z_LOG_BUF_SIZE - record->contentLen);
        suffix.writeChar(' ').writeString(baseName).writeChar(':').writeLongLong(line);
        record->contentLen += suffix.length();
    }
    record->contentLen = std::min(record->contentLen, kMaxContentBeforeLineBreak);
    char *end = record->content + record->contentLen;
    end[0] = '\r';
    end[1] = '\n';
    end[2] = '\0';
    record->contentLen += 2;
    enqueue(record);
    return true;
}

void LogerManager::enqueue(LogData *record)
{
    AutoLock lock(m_queueLock);
    m_queue.push_back(record);
    m_queueLength.store(m_queue.size(), std::memory_order_relaxed);
    if (record->type == GeneralLog) // attribute changes are not counted
        m_pushedRecords.fetch_add(1, std::memory_order_relaxed);
    if (m_writerWaiting)
        m_queueCondition.notifyOne();
}

void LogerManager::wakeWriter()
{
    AutoLock lock(m_queueLock);
    m_queueCondition.notifyOne();
}

void LogerManager::discardQueued()
{
    std::vector<LogData *> records;
    {
        AutoLock lock(m_queueLock);
        records.swap(m_queue);
        m_queueLength.store(0, std::memory_order_relaxed);
    }
    // Only what arrived after the writer thread's last look: lines are lost
    // (their loggers are closed), attribute changes still apply.
    for (LogData *record : records) {
        if (record->type != GeneralLog) {
            onHotChange(record->id,
                        LogDataType(record->type),
                        record->typeval,
                        std::string(record->content, std::size_t(record->contentLen)));
        }
        delete record;
    }
}

int LogerManager::createLogger(const char *key)
{
    if (!key)
        return LOG4Z_INVALID_LOGGER_ID;
    const std::string trimmed = trimLogKey(key);
    {
        AutoLock lock(m_tableLock);
        const auto found = m_ids.find(trimmed);
        if (found != m_ids.end() && found->second != LOG4Z_INVALID_LOGGER_ID)
            return found->second;
        const int lastId = m_lastId.load(std::memory_order_relaxed);
        if (lastId < LOG4Z_LOGGER_MAX - 1) {
            const int id = lastId + 1;
            m_ids[trimmed] = id;
            LoggerEntry &entry = m_loggers[id];
            entry.key = trimmed;
            entry.name = trimmed;
            entry.enabled = true;
            // Published last: whoever sees the id sees a complete entry.
            m_lastId.store(id, std::memory_order_release);
            return id;
        }
    }
    printManagerMessage("log4z: CreateLogger can not create|writeover, because loggerid need < "
                        "LOGGER_MAX! \r\n");
    return LOG4Z_INVALID_LOGGER_ID;
}

int LogerManager::findLogger(const char *key)
{
    if (!key)
        return LOG4Z_INVALID_LOGGER_ID;
    AutoLock lock(m_tableLock);
    const auto found = m_ids.find(key);
    return found == m_ids.end() ? LOG4Z_INVALID_LOGGER_ID : found->second;
}

bool LogerManager::start()
{
    {
        AutoLock lock(m_lifeLock);
        if (m_threadActive) {
            printManagerMessage("log4z already start \r\n");
            return false;
        }
        m_startSemaphore.create(0);
        if (!ThreadHelper::start())
            return false;
        m_threadActive = true;
        // Lines pushed from here on are queued for the writer, however late
        // its thread gets to run: none of the first lines is refused.
        m_running.store(true, std::memory_order_release);
    }
    return m_startSemaphore.wait(kStartWaitMicroseconds);
}

bool LogerManager::stop()
{
    {
        AutoLock lock(m_lifeLock);
        if (!m_threadActive || m_stopRequested)
            return false;
        m_stopRequested = true;
    }
    printManagerMessage("log4z stopping \r\n");
    m_running.store(false, std::memory_order_release);
    wakeWriter();
    ThreadHelper::wait();
    {
        AutoLock lock(m_lifeLock);
        discardQueued();
        m_threadActive = false;
        m_stopRequested = false;
    }
    releaseFreeList();
    return true;
}

bool LogerManager::hotChange(int id, LogDataType type, int value, const std::string &text)
{
    if (!isValidId(id) || text.size() > std::size_t(LOG4Z_LOG_BUF_SIZE - 1))
        return false;
    AutoLock lock(m_lifeLock);
    if (!m_threadActive)
        return onHotChange(id, type, value, text);
    LogData *record = makeLogData(id, LOG_LEVEL_DEBUG);
    record->type = type;
    record->typeval = value;
    std::memcpy(record->content, text.data(), text.size());
    record->content[text.size()] = '\0';
    record->contentLen = int(text.size());
    enqueue(record);
    return true;
}

bool LogerManager::onHotChange(int id, LogDataType type, int value, const std::string &text)
{
    if (!isValidId(id))
        return false;
    LoggerEntry &entry = m_loggers[id];
    switch (type) {
    case EnableLogger:
        entry.enabled = value != 0;
        return true;
    case LoggerName:
        entry.name = text;
        return true;
    case LoggerPath:
        entry.path = text;
        return true;
    case LoggerLevel:
        entry.level = value;
        return true;
    case LoggerFileLine:
        entry.fileline = value != 0;
        return true;
    case LoggerDisplay:
        entry.display = value != 0;
        return true;
    case LoggerOutFile:
        entry.outfile = value != 0;
        return true;
    case LoggerLimitSize:
        entry.limitsize = unsigned(value);
        return true;
    case LoggerMonthDir:
        entry.monthdir = value != 0;
        return true;
    case LoggerReserveTime:
        entry.reserveTime = value < 0 ? 0 : value;
        return true;
    case GeneralLog:
        break;
    }
    return false;
}

/*
 * Enabling and lowering the level act at once, so that lines pass from the
 * next call on; the same change is queued as well, so that it also lands after
 * any disabling or raising still in the queue rather than being undone by it.
 */
bool LogerManager::enableLogger(int id, bool enable)
{
    if (!isValidId(id))
        return false;
    if (enable)
        m_loggers[id].enabled = true;
    return hotChange(id, EnableLogger, enable, std::string());
}

bool LogerManager::setLoggerLevel(int id, int level)
{
    if (!isValidId(id))
        return false;
    if (level <= m_loggers[id].level.load())
        m_loggers[id].level = level;
    return hotChange(id, LoggerLevel, level, std::string());
}

bool LogerManager::setLoggerName(int id, const char *name)
{
    if (!name || !*name)
        return false;
    return hotChange(id, LoggerName, 0, name);
}

bool LogerManager::setLoggerPath(int id, const char *path)
{
    if (!path || !*path)
        return false;
    std::string folder(path);
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return hotChange(id, LoggerPath, 0, folder);
}

bool LogerManager::setLoggerFileLine(int id, bool enable)
{
    return hotChange(id, LoggerFileLine, enable, std::string());
}

bool LogerManager::setLoggerDisplay(int id, bool enable)
{
    return hotChange(id, LoggerDisplay, enable, std::string());
}

bool LogerManager::setLoggerOutFile(int id, bool enable)
{
    return hotChange(id, LoggerOutFile, enable, std::string());
}

bool LogerManager::setLoggerLimitsize(int id, unsigned int megabytes)
{
    if (megabytes == 0)
        megabytes = UINT_MAX;
    return hotChange(id, LoggerLimitSize, int(megabytes), std::string());
}

bool LogerManager::setLoggerMonthdir(int id, bool enable)
{
    return hotChange(id, LoggerMonthDir, enable, std::string());
}

bool LogerManager::setLoggerReserveTime(int id, long seconds)
{
    return hotChange(id, LoggerReserveTime, int(seconds), std::string());
}

bool LogerManager::setAutoUpdate(int seconds)
{
    m_autoUpdateSeconds = seconds;
    // A waiting writer goes by the interval it saw when it began to wait.
    wakeWriter();
    return true;
}

bool LogerManager::isLoggerEnable(int id)
{
    return isValidId(id) && m_loggers[id].enabled.load();
}

unsigned long long LogerManager::getStatusWrittenRecords()
{
    return m_writtenRecords.load(std::memory_order_relaxed);
}

unsigned long long LogerManager::getStatusWrittenBytes()
{
    return m_writtenBytes.load(std::memory_order_relaxed);
}

unsigned long long LogerManager::getStatusPushedRecords()
{
    return m_pushedRecords.load(std::memory_order_relaxed);
}

unsigned long long LogerManager::getStatusPoppedRecords()
{
    return m_poppedRecords.load(std::memory_order_relaxed);
}

unsigned int LogerManager::getStatusActiveLoggers()
{
    unsigned active = 0;
    const int lastId = m_lastId.load(std::memory_order_acquire);
    for (int id = 0; id <= lastId; ++id)
        active += m_loggers[id].enabled.load() ? 1 : 0;
    return active;
}

void LogerManager::showColorText(const char *text, int level)
{
    const char *color = m_colorConsole ? colorSequence(level) : nullptr;
    flockfile(stdout);
    if (color)
        std::fputs(color, stdout);
    std::fputs(text, stdout);
    if (color)
        std::fputs(kColorReset, stdout);
    funlockfile(stdout);
}

void LogerManager::printManagerMessage(const char *text)
{
    showColorText(text, LOG_LEVEL_FATAL);
}

// ---- The writer thread ----

void LogerManager::run()
{
    int64_t lastConfigCheck = nowMicroseconds() / 1000000;
    unsigned unflushed[LOG4Z_LOGGER_MAX] = {};
    markRunning();
    logStartLines();
    m_startSemaphore.post();

    LogData *record = nullptr;
    for (;;) {
        if (!popLog(record)) {
            flushOrCloseIdleLoggers(unflushed);
            if (!m_running.load(std::memory_order_acquire)
                && m_queueLength.load(std::memory_order_acquire) == 0)
                break;
            const int interval = m_autoUpdateSeconds.load(std::memory_order_relaxed);
            const int64_t now = nowMicroseconds() / 1000000;
            if (interval != 0 && now - lastConfigCheck > interval) {
                updateConfig();
                lastConfigCheck = now;
            }
            waitForRecords(configCheckWaitMs(interval, now - lastConfigCheck));
            continue;
        }
        if (!isValidId(record->id)) {
            freeLogData(record);
            continue;
        }
        if (record->type != GeneralLog) {
            onHotChange(record->id,
                        LogDataType(record->type),
                        record->typeval,
                        std::string(record->content, std::size_t(record->contentLen)));
            closeLogger(record->id);
            freeLogData(record);
            continue;
        }
        writeRecord(record, unflushed);
        freeLogData(record);
    }

    const int lastId = m_lastId.load(std::memory_order_acquire);
    for (int id = 0; id <= lastId; ++id) {
        m_loggers[id].enabled = false;
        closeLogger(id);
    }
}

void LogerManager::markRunning()
{
    // A stop() that came before the thread got here wins: the thread then
    // only idles once and ends.
    AutoLock lock(m_lifeLock);
    if (!m_stopRequested)
        m_running.store(true, std::memory_order_release);
}

void LogerManager::logStartLines()
{
    logText(this,
            LOG4Z_MAIN_LOGGER_ID,
            LOG_LEVEL_ALARM,
            __FILE__,
            __LINE__,
            "-----------------  log4z thread started!   ----------------------------");
    const int lastId = m_lastId.load(std::memory_order_acquire);
    for (int id = 0; id <= lastId; ++id) {
        const LoggerEntry &entry = m_loggers[id];
        if (!entry.enabled)
            continue;
        const std::string line = "logger id=" + std::to_string(id) + " key=" + entry.key
                                 + " name=" + entry.name + " path=" + entry.path
                                 + " level=" + std::to_string(entry.level.load())
                                 + " display=" + (entry.display ? "true" : "false");
        logText(this, LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_ALARM, __FILE__, __LINE__, line.c_str());
    }
}

// An idle writer sleeps until a record, a stop or the next configuration
// check: nothing wakes it without work.
void LogerManager::waitForRecords(int timeoutMs)
{
    AutoLock lock(m_queueLock);
    if (!m_queue.empty() || !m_running.load(std::memory_order_acquire))
        return;
    m_writerWaiting = true;
    m_queueCondition.wait(m_queueLock, timeoutMs);
    m_writerWaiting = false;
}

int LogerManager::configCheckWaitMs(int intervalSeconds, int64_t sinceCheckSeconds)
{
    // A negative interval checks at every idle turn, which a record brings.
    if (intervalSeconds <= 0)
        return -1;
    const int64_t dueIn = std::clamp<int64_t>(
            intervalSeconds + 1 - sinceCheckSeconds, 0, int64_t(intervalSeconds) + 1);
    return int(dueIn * 1000);
}

bool LogerManager::popLog(LogData *&record)
{
    if (m_writerQueuePos == m_writerQueue.size()) {
        m_writerQueue.clear();
        m_writerQueuePos = 0;
        if (m_queueLength.load(std::memory_order_relaxed) == 0)
            return false;
        AutoLock lock(m_queueLock);
        m_queue.swap(m_writerQueue);
        m_queueLength.store(0, std::memory_order_relaxed);
    }
    if (m_writerQueue.empty())
        return false;
    record = m_writerQueue[m_writerQueuePos++];
    return true;
}

void LogerManager::writeRecord(LogData *record, unsigned *unflushed)
{
    m_poppedRecords.fetch_add(1, std::memory_order_relaxed);
    LoggerEntry &entry = m_loggers[record->id];
    if (!entry.enabled || record->level < entry.level)
        return;
    if (entry.display)
        showColorText(record->content, record->level);
    const auto length = std::size_t(record->contentLen);
    if (entry.outfile) {
        if (!openLogger(record))
            return;
        if (length != 0 && entry.file
            && std::fwrite(record->content, 1, length, entry.file.get()) < length) {
            // A short write leaves the stream in doubt: the next line reopens.
            closeLogger(record->id);
        }
        entry.fileSize += length;
        ++unflushed[record->id];
    }
    m_writtenRecords.fetch_add(1, std::memory_order_relaxed);
    m_writtenBytes.fetch_add(length, std::memory_order_relaxed);
}

void LogerManager::flushOrCloseIdleLoggers(unsigned *unflushed)
{
    const int lastId = m_lastId.load(std::memory_order_acquire);
    for (int id = 0; id <= lastId; ++id) {
        LoggerEntry &entry = m_loggers[id];
        if (!entry.enabled) {
            closeLogger(id);
        } else if (unflushed[id] > 0) {
            if (entry.file)
                std::fflush(entry.file.get());
            unflushed[id] = 0;
        }
    }
}

bool LogerManager::openLogger(LogData *record)
{
    const int id = record->id;
    if (!isValidId(id)) {
        printManagerMessage("log4z: openLogger can not open, invalide logger id! \r\n");
        return false;
    }
    LoggerEntry &entry = m_loggers[id];
    if (!entry.enabled || !entry.outfile || record->level < entry.level)
        return false;

    const int64_t time = record->time;
    if (time < entry.dayStart || time > entry.dayStart + kSecondsPerDay - 1) {
        entry.fileIndex = 0;
        closeLogger(id);
    } else if (entry.fileSize > (uint64_t(entry.limitsize) << 20)) {
        ++entry.fileIndex;
        closeLogger(id);
    } else if (entry.file) {
        return true;
    }

    const tm local = logerManagerLocalTime(time);
    entry.fileCreationTime = time;
    entry.fileSize = 0;
    entry.dayStart = localMidnight(time, nullptr);

    // A backslash separates folders here as a slash does, for the folders
    // created and for the file opened in them alike.
    std::string folder = entry.path;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (entry.monthdir) {
        char month[32];
        std::snprintf(month, sizeof month, "%04d_%02d/", local.tm_year + 1900, local.tm_mon + 1);
        folder += month;
    }
    if (!isDirectory(folder))
        createFolders(folder);

    std::string name(entry.name.size() + m_processName.size() + m_pid.size() + 64, '\0');
    const int nameLength = std::snprintf(&name[0],
                                         name.size(),
                                         "%s_%s_%04d%02d%02d%02d%02d_%s_%03u.log",
                                         m_processName.c_str(),
                                         entry.name.c_str(),
                                         local.tm_year + 1900,
                                         local.tm_mon + 1,
                                         local.tm_mday,
                                         local.tm_hour,
                                         local.tm_min,
                                         m_pid.c_str(),
                                         entry.fileIndex);
    name.resize(std::size_t(std::max(nameLength, 0)));
    const std::string path = folder + name;

    entry.file.reset(std::fopen(path.c_str(), "ab"));
    long length = -1;
    if (entry.file && std::fseek(entry.file.get(), 0, SEEK_END) == 0)
        length = std::ftell(entry.file.get());
    if (length < 0) {
        entry.file.reset();
        printManagerMessage("!!!!!!!!!!!!!!!!!!!!!!!!!! \r\n");
        printManagerMessage(formatText("log4z: can not open log file %s. \r\n", path).c_str());
        printManagerMessage("!!!!!!!!!!!!!!!!!!!!!!!!!! \r\n");
        entry.outfile = false;
        return false;
    }
    entry.fileSize = uint64_t(length);
    if (entry.reserveTime > 0)
        forgetExpiredFiles(entry, path);
    return true;
}

void LogerManager::forgetExpiredFiles(LoggerEntry &entry, const std::string &path)
{
    const int64_t now = nowMicroseconds() / 1000000;
    auto &history = entry.history;
    if (history.size() >= kReserveHistoryMin) {
        while (!history.empty() && history.front().first < now - entry.reserveTime) {
            // The file just opened may be among the old ones (reopened after an
            // attribute change): it is forgotten, never deleted under the writer.
            if (history.front().second != path)
                std::remove(history.front().second.c_str());
            history.pop_front();
        }
    }
    if (history.empty() || history.back().second != path)
        history.emplace_back(now, path);
}

bool LogerManager::closeLogger(int id)
{
    if (!isValidId(id)) {
        printManagerMessage("log4z: closeLogger can not close, invalide logger id! \r\n");
        return false;
    }
    LoggerEntry &entry = m_loggers[id];
    if (!entry.file)
        return false;
    entry.file.reset();
    return true;
}

} // namespace log4z
} // namespace zsummer
