#include "log4z.h"

#include "logermanager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zsummer {
namespace log4z {

namespace {

// Two digits per step: a general formatted print is too slow for every header.
constexpr char kDigitPairs[] = "00010203040506070809"
                               "10111213141516171819"
                               "20212223242526272829"
                               "30313233343536373839"
                               "40414243444546474849"
                               "50515253545556575859"
                               "60616263646566676869"
                               "70717273747576777879"
                               "80818283848586878889"
                               "90919293949596979899";

constexpr int kNumberRoom = 64;
constexpr int kMaxDigits = 20;

} // namespace

Log4zStream::Log4zStream(char *buffer, int capacity)
    : m_buffer(buffer)
    , m_capacity(std::max(capacity, 0))
{}

Log4zStream &Log4zStream::writeChar(char ch)
{
    if (room() >= 2)
        m_buffer[m_cursor++] = ch;
    return *this;
}

Log4zStream &Log4zStream::writeString(const char *text, std::size_t length)
{
    const int count = int(std::min<std::size_t>(length, std::size_t(room())));
    std::memcpy(m_buffer + m_cursor, text, std::size_t(count));
    m_cursor += count;
    return *this;
}

Log4zStream &Log4zStream::writeString(const char *text)
{
    return text ? writeString(text, std::strlen(text)) : *this;
}

Log4zStream &Log4zStream::writeULongLong(unsigned long long value, int width)
{
    if (room() <= kNumberRoom)
        return *this;
    char digits[kMaxDigits];
    int first = kMaxDigits;
    while (value >= 100) {
        const unsigned pair = unsigned(value % 100) * 2;
        value /= 100;
        digits[--first] = kDigitPairs[pair + 1];
        digits[--first] = kDigitPairs[pair];
    }
    if (value >= 10) {
        const unsigned pair = unsigned(value) * 2;
        digits[--first] = kDigitPairs[pair + 1];
        digits[--first] = kDigitPairs[pair];
    } else {
        digits[--first] = char('0' + value);
    }
    const int count = kMaxDigits - first;
    // The room check above covers any padding a field of ours asks for.
    for (int pad = std::min(width, kNumberRoom - kMaxDigits) - count; pad > 0; --pad)
        m_buffer[m_cursor++] = '0';
    std::memcpy(m_buffer + m_cursor, digits + first, std::size_t(count));
    m_cursor += count;
    return *this;
}

Log4zStream &Log4zStream::writeLongLong(long long value, int width)
{
    if (value >= 0)
        return writeULongLong((unsigned long long)value, width);
    if (room() <= kNumberRoom + 1) // the sign and the number, or nothing
        return *this;
    writeChar('-');
    return writeULongLong(0ull - (unsigned long long)value, width - 1);
}

ILog4zManager *ILog4zManager::getInstance()
{
    // Never destroyed: threads the process does not end itself (a media
    // library's streaming threads, when Qt exits on a lost display) log until
    // the very end, past the destruction of static objects. The program stops
    // its writer before it exits (unInitLog4z).
    static LogerManager *const manager = new LogerManager;
    return manager;
}

bool logFormat(ILog4zManager *manager,
               int id,
               int level,
               const char *file,
               int line,
               const char *format,
               ...)
{
    if (!manager || !manager->prePushLog(id, level))
        return false;
    LogData *record = manager->makeLogData(id, level);
    const int room = LOG4Z_LOG_BUF_SIZE - record->contentLen;
    va_list arguments;
    va_start(arguments, format);
    const int printed = std::vsnprintf(
            record->content + record->contentLen, std::size_t(room), format, arguments);
    va_end(arguments);
    record->contentLen += std::clamp(printed, 0, room);
    return manager->pushLog(record, file, line);
}

bool logText(
        ILog4zManager *manager, int id, int level, const char *file, int line, const char *text)
{
    if (!manager || !manager->prePushLog(id, level))
        return false;
    LogData *record = manager->makeLogData(id, level);
    Log4zStream stream(record->content + record->contentLen,
                       LOG4Z_LOG_BUF_SIZE - record->contentLen);
    // A text is cut to the room left, even the last byte: pushLog makes room
    // for the line break.
    stream.writeString(text);
    record->contentLen += stream.length();
    return manager->pushLog(record, file, line);
}

} // namespace log4z
} // namespace zsummer
