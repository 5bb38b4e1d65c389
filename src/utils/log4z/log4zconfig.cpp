// The configuration text of the media-engine log: one section per logger, one
// attribute per line.

#include "logermanager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zsummer {
namespace log4z {

namespace {

constexpr const char *kBlanks = "\r\n\t ";
constexpr const char *kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadPiece = 1024;

std::string trimmed(const std::string &text, const char *characters, std::size_t from = 0)
{
    const std::size_t begin = text.find_first_not_of(characters, from);
    if (begin == std::string::npos)
        return std::string();
    const std::size_t end = text.find_last_not_of(characters);
    return text.substr(begin, end - begin + 1);
}

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) {
        return char(std::tolower(ch));
    });
    return text;
}

bool configFlag(const std::string &value)
{
    const std::string word = lowered(value);
    return word != "false" && word != "0";
}

void setConfigLevel(const std::string &value, int *level)
{
    static const std::pair<const char *, int> words[] = {
            {"trace", LOG_LEVEL_TRACE},
            {"all", LOG_LEVEL_TRACE},
            {"debug", LOG_LEVEL_DEBUG},
            {"info", LOG_LEVEL_INFO},
            {"warn", LOG_LEVEL_WARN},
            {"warning", LOG_LEVEL_WARN},
            {"error", LOG_LEVEL_ERROR},
            {"alarm", LOG_LEVEL_ALARM},
            {"fatal", LOG_LEVEL_FATAL},
    };
    const std::string word = lowered(value);
    for (const auto &[name, number] : words) {
        if (word == name) {
            *level = number;
            return;
        }
    }
}

void setConfigAttribute(LoggerConfig &section, const std::string &key, const std::string &value)
{
    const std::string attribute = lowered(key);
    if (attribute == "path")
        section.path = value;
    else if (attribute == "name")
        section.name = value;
    else if (attribute == "level")
        setConfigLevel(value, &section.level);
    else if (attribute == "display")
        section.display = configFlag(value);
    else if (attribute == "outfile")
        section.outfile = configFlag(value);
    else if (attribute == "monthdir")
        section.monthdir = configFlag(value);
    else if (attribute == "fileline")
        section.fileline = configFlag(value);
    else if (attribute == "enable")
        section.enable = configFlag(value);
    else if (attribute == "limitsize")
        section.limitsize = std::atoi(value.c_str());
    else if (attribute == "reserve")
        section.reserve = std::atoi(value.c_str());
}

void printFileProblem(const char *format, const std::string &first, const std::string &second = {})
{
    std::printf(" !!! !!! !!! !!!\r\n");
    std::printf(format, first.c_str(), second.c_str());
    std::printf(" !!! !!! !!! !!!\r\n");
}

} // namespace

std::string trimLogKey(const std::string &text)
{
    const bool marked = text.compare(0, 3, kByteOrderMark) == 0;
    return trimmed(text, kBlanks, marked ? 3 : 0);
}

std::map<std::string, LoggerConfig> parseLogConfig(const std::string &text)
{
    std::map<std::string, LoggerConfig> sections;
    LoggerConfig *current = nullptr;
    std::string currentKey;
    int lineNumber = 0;
    // Every carriage return and every line feed ends a line of its own.
    for (std::size_t begin = 0; begin <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        ++lineNumber;

        const std::size_t equals = line.find('=');
        const std::string key = trimLogKey(line.substr(0, equals));
        const std::string value
                = equals == std::string::npos ? std::string() : trimLogKey(line.substr(equals + 1));
        if (key.empty() || key[0] == '#')
            continue;
        if (key[0] == '[') {
            currentKey = trimmed(key, "[]\r\n\t ");
            if (lowered(currentKey) == "main")
                currentKey = LOG4Z_MAIN_LOGGER_KEY;
            const auto found = sections.find(currentKey);
            if (found != sections.end()) {
                std::printf("log4z configure warning: duplicate logger key:[%s] at line: %d \r\n",
                            currentKey.c_str(),
                            lineNumber);
                current = &found->second;
                continue;
            }
            LoggerConfig section;
            section.key = currentKey;
            section.name = currentKey;
            current = &sections.emplace(currentKey, section).first->second;
            continue;
        }
        if (!current) {
            std::printf("log4z configure warning: not found current logger name:[%s] at line:%d, "
                        "key=%s, value=%s \r\n",
                        currentKey.c_str(),
                        lineNumber,
                        key.c_str(),
                        value.c_str());
            continue;
        }
        setConfigAttribute(*current, key, value);
    }
    return sections;
}

bool LogerManager::configFromStringImpl(std::string text, bool updateOnly)
{
    // An unchanged text (by byte sum) costs nothing more than this.
    uint32_t sum = 0;
    for (const unsigned char byte : text)
        sum += byte;
    const int checksum = int(sum);
    if (checksum == m_checksum)
        return true;
    m_checksum = checksum;

    for (const auto &[key, section] : parseLogConfig(text)) {
        int id = findLogger(key.c_str());
        if (id == LOG4Z_INVALID_LOGGER_ID) {
            if (updateOnly)
                continue;
            id = createLogger(key.c_str());
            if (id == LOG4Z_INVALID_LOGGER_ID)
                continue;
        }
        enableLogger(id, section.enable);
        setLoggerName(id, section.name.c_str());
        setLoggerPath(id, section.path.c_str());
        setLoggerLevel(id, section.level);
        setLoggerFileLine(id, section.fileline);
        setLoggerDisplay(id, section.display);
        setLoggerOutFile(id, section.outfile);
        setLoggerLimitsize(id, unsigned(section.limitsize));
        setLoggerMonthdir(id, section.monthdir);
        setLoggerReserveTime(id, section.reserve);
    }
    return true;
}

bool LogerManager::readConfigFile(const std::string &path, std::string *text) const
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string content;
    char piece[kReadPiece];
    std::size_t count;
    while ((count = std::fread(piece, 1, sizeof piece, file)) > 0)
        content.append(piece, count);
    std::fclose(file);
    *text = content.substr(0, content.find('\0'));
    return true;
}

bool LogerManager::configFromString(const char *text)
{
    AutoLock lock(m_configLock);
    return configFromStringImpl(text ? text : "", false);
}

bool LogerManager::config(const char *path)
{
    if (!path)
        return false;
    AutoLock lock(m_configLock);
    if (!m_configFile.empty()) {
        printFileProblem(" !!! !!! log4z configure error: too many calls to Config. the old config "
                         "file=%s,  the new config file=%s !!! !!! \r\n",
                         m_configFile,
                         path);
        return false;
    }
    m_configFile = path;
    std::string text;
    if (!readConfigFile(m_configFile, &text)) {
        printFileProblem(" !!! !!! log4z load config file error. filename=%s  !!! !!! \r\n",
                         m_configFile);
        return false;
    }
    configFromStringImpl(text, false);
    return true;
}

bool LogerManager::updateConfig()
{
    AutoLock lock(m_configLock);
    if (m_configFile.empty())
        return false;
    std::string text;
    if (!readConfigFile(m_configFile, &text)) {
        printFileProblem(" !!! !!! log4z load config file error. filename=%s  !!! !!! \r\n",
                         m_configFile);
        return false;
    }
    configFromStringImpl(text, true);
    return true;
}

} // namespace log4z
} // namespace zsummer
