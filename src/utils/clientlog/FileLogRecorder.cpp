#include "FileLogRecorder.h"

#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/logtls.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

// Formatting the time is the dearest part of a line: each thread redoes it
// once a second. Trivially destroyed, so lines logged as a thread ends still
// find it.
struct TimeText
{
    qint64 secs = -1;
    int size = 0;
    char text[FileLogRecorder::kLineHeadBytes - sizeof("[CRITICAL][]")];
};
thread_local TimeText t_timeText CLASSDESK_LOG_TLS;

// The lines show whole seconds: the kernel's coarse clock (its last tick, read
// without a hardware counter) is exact enough for them at a fraction of the
// cost.
qint64 secondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec);
}

const TimeText &timeTextNow()
{
    const qint64 nowSecs = secondsNow();
    if (nowSecs != t_timeText.secs) {
        const QByteArray text
                = QDateTime::fromSecsSinceEpoch(nowSecs).toString(Qt::ISODate).toLatin1();
        t_timeText.secs = nowSecs;
        t_timeText.size = std::min(text.size(), int(sizeof t_timeText.text));
        std::memcpy(t_timeText.text, text.constData(), size_t(t_timeText.size));
    }
    return t_timeText;
}

} // namespace

FileLogRecorder::FileLogRecorder()
    : m_writer(std::make_unique<FileWriter>())
{}

FileLogRecorder::~FileLogRecorder()
{
    uninit();
}

bool FileLogRecorder::init(const QString &fileName)
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (m_open)
        return true;
    if (!m_writer)
        return false;
    QString dataDir;
    StandardPath::getAppDataDir(dataDir);
    const QString logDir = dataDir + QStringLiteral("/logs/");
    if (!CheckAndCreateLogDir(logDir))
        return false;
    // The upload collector gathers batches there; it copes when it is missing.
    CheckAndCreateLogDir(logDir + QStringLiteral("zip/"));
    m_encrypted = needEncrypt();
    m_open = m_writer->init(logDir + fileName, m_encrypted);
    return m_open;
}

bool FileLogRecorder::needEncrypt()
{
    QFile file(StandardPath::getResourcePath() + QStringLiteral("/app.ini"));
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(content.constData()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject config = document.object();
    const bool testInstallation
            = Json::getValueString(config.value(getEnvStr())) == QLatin1String("test")
              && Json::getValueString(config.value(getFileLevelStr())) == QLatin1String("1");
    return !testInstallation;
}

bool FileLogRecorder::CheckAndCreateLogDir(const QString &path)
{
    return QDir(path).exists() || QDir().mkpath(path);
}

char *FileLogRecorder::writeLineHead(char *out, const char *level)
{
    const TimeText &time = timeTextNow();
    *out++ = '[';
    out = std::copy_n(level, std::strlen(level), out);
    *out++ = ']';
    *out++ = '[';
    out = std::copy_n(time.text, time.size, out);
    *out++ = ']';
    return out;
}

void FileLogRecorder::record(const char *line, int size, int utf16Length)
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (m_open)
        m_writer->appendLine(line, size, utf16Length);
}

void FileLogRecorder::recordSealed(const char *record, int size, int utf16Length)
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (m_open)
        m_writer->appendSealedRecord(record, size, utf16Length);
}

void FileLogRecorder::writeOut()
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (m_open)
        m_writer->writeOut();
}

void FileLogRecorder::flush()
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (m_writer)
        m_writer->flush();
}

void FileLogRecorder::uninit()
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (!m_open)
        return;
    m_writer->uninit();
    m_writer.reset();
    m_open = false;
}
