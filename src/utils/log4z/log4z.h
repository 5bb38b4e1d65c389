#pragma once

#include <cstddef>
#include <cstdint>

/*
 * The media-engine log: the engine adapters log every call into an engine and
 * every engine callback here, apart from the client log. Records are taken from
 * any thread into one queue and written by the manager's own writer thread into
 * per-logger files that roll over by local day and by size.
 *
 * Logging one line (what logFormat() does):
 *   1. prePushLog(id, level); stop when false (it may also slow the caller down
 *      while the queue is long);
 *   2. makeLogData(id, level) gives a record whose content already holds the
 *      line's header;
 *   3. append the text at contentLen, within LOG4Z_LOG_BUF_SIZE;
 *   4. pushLog(record, __FILE__, __LINE__) hands the record over for good.
 */
namespace zsummer {
namespace log4z {

constexpr int LOG4Z_LOGGER_MAX = 20;
constexpr int LOG4Z_LOG_BUF_SIZE = 8192;
constexpr int LOG4Z_INVALID_LOGGER_ID = -1;
constexpr int LOG4Z_MAIN_LOGGER_ID = 0;
constexpr const char *LOG4Z_MAIN_LOGGER_KEY = "Main";

enum ENUM_LOG_LEVEL {
    LOG_LEVEL_TRACE = 0,
    LOG_LEVEL_DEBUG,
    LOG_LEVEL_INFO,
    LOG_LEVEL_WARN,
    LOG_LEVEL_ERROR,
    LOG_LEVEL_ALARM,
    LOG_LEVEL_FATAL,
};

// What a record carries: an ordinary line, or an attribute change that the
// writer thread applies in queue order.
enum LogDataType {
    GeneralLog = 0,
    EnableLogger,
    LoggerName,
    LoggerPath,
    LoggerLevel,
    LoggerFileLine,
    LoggerDisplay,
    LoggerOutFile,
    LoggerLimitSize,
    LoggerMonthDir,
    LoggerReserveTime,
};

// One log record, a fixed-size block reused through the manager's free list.
struct LogData
{
    int id;
    int type;    // LogDataType
    int typeval; // new value of a numeric or boolean attribute change
    int level;
    int64_t time;     // seconds since the epoch
    uint32_t precise; // milliseconds within that second
    uint32_t threadID;
    int contentLen;
    char content[LOG4Z_LOG_BUF_SIZE];
};

/*
 * Appends to a fixed buffer and never past its end: a character only while at
 * least 2 bytes remain, a number only while more than 64 remain, a text cut to
 * the room left. Nothing is zero-terminated here.
 */
class Log4zStream
{
public:
    Log4zStream(char *buffer, int capacity);

    Log4zStream &writeChar(char ch);
    Log4zStream &writeString(const char *text, std::size_t length);
    Log4zStream &writeString(const char *text);
    // Zero-filled on the left to width digits; a longer number is written whole.
    Log4zStream &writeULongLong(unsigned long long value, int width = 0);
    Log4zStream &writeLongLong(long long value, int width = 0);

    int length() const { return m_cursor; }

private:
    int room() const { return m_capacity - m_cursor; }

    char *m_buffer;
    int m_capacity;
    int m_cursor = 0;
};

/*
 * The manager's interface; the order of the operations is that of the
 * virtual table. All loggers are addressed by id (0 to 19, 0 being "Main").
 */
class ILog4zManager
{
public:
    virtual ~ILog4zManager() = default;

    // The one manager of the process, created on first use, stopped and
    // destroyed at process exit.
    static ILog4zManager *getInstance();

    virtual bool config(const char *path) = 0;
    virtual bool configFromString(const char *text) = 0;
    virtual int createLogger(const char *key) = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual int findLogger(const char *key) = 0;
    virtual bool prePushLog(int id, int level) = 0;
    // Takes ownership of record, whether it is taken or not.
    virtual bool pushLog(LogData *record, const char *file, int line) = 0;
    virtual bool enableLogger(int id, bool enable) = 0;
    virtual bool setLoggerName(int id, const char *name) = 0;
    virtual bool setLoggerPath(int id, const char *path) = 0;
    virtual bool setLoggerLevel(int id, int level) = 0;
    virtual bool setLoggerFileLine(int id, bool enable) = 0;
    virtual bool setLoggerDisplay(int id, bool enable) = 0;
    virtual bool setLoggerOutFile(int id, bool enable) = 0;
    virtual bool setLoggerLimitsize(int id, unsigned int megabytes) = 0;
    virtual bool setLoggerMonthdir(int id, bool enable) = 0;
    virtual bool setLoggerReserveTime(int id, long seconds) = 0;
    virtual bool setAutoUpdate(int seconds) = 0;
    virtual bool updateConfig() = 0;
    virtual bool isLoggerEnable(int id) = 0;
    virtual unsigned long long getStatusWrittenRecords() = 0;
    virtual unsigned long long getStatusWrittenBytes() = 0;
    virtual unsigned long long getStatusPushedRecords() = 0;
    virtual unsigned long long getStatusPoppedRecords() = 0;
    virtual unsigned int getStatusActiveLoggers() = 0;
    virtual LogData *makeLogData(int id, int level) = 0;
    virtual void freeLogData(LogData *record) = 0;
};

// Logs one printf-formatted line through logger id (the steps above). The
// text is cut to the room the record has left.
bool logFormat(ILog4zManager *manager,
               int id,
               int level,
               const char *file,
               int line,
               const char *format,
               ...) __attribute__((format(printf, 6, 7)));
// Logs a fixed text, copying at most the room the record has left.
bool logText(
        ILog4zManager *manager, int id, int level, const char *file, int line, const char *text);

} // namespace log4z
} // namespace zsummer

// The engine adapters' way to log: LOG4Z_FORMAT(LOG4Z_MAIN_LOGGER_ID, LOG_LEVEL_INFO, "x=%d", x).
#define LOG4Z_FORMAT(id, level, ...)                                                               \
    ::zsummer::log4z::logFormat(::zsummer::log4z::ILog4zManager::getInstance(),                    \
                                id,                                                                \
                                level,                                                             \
                                __FILE__,                                                          \
                                __LINE__,                                                          \
                                __VA_ARGS__)
