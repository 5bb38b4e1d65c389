#include "FileLogRecorder.h"

#include "utils/clientlog/FileWriter.h"
#include "utils/json.h"
#include "utils/standardpath/standardpath.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kLineBytes = 1024;
constexpr int kKeptLineBytes = 64 * 1024;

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
    m_open = m_writer->init(logDir + fileName, needEncrypt());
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

void FileLogRecorder::record(const char *level, const char *text, int size, int utf16Length)
{
    const std::lock_guard<std::recursive_mutex> locker(m_lock);
    if (!m_open)
        return;
    const QByteArray &time = timeText();
    // A reserved array keeps its memory when emptied.
    if (m_line.capacity() > kKeptLineBytes)
        m_line = QByteArray();
    m_line.reserve(kLineBytes);
    m_line.resize(0);
    m_line.append('[').append(level).append("][").append(time).append(']').append(text, size);
    // The level and the time are ASCII: one unit per byte.
    int lineLength = m_line.size() - size + utf16Length;
    // Ended here, where the memory is already reserved, so the writer does
    // not copy the line to end it.
    if (!m_line.endsWith('\n')) {
        m_line.append('\n');
        ++lineLength;
    }
    m_writer->appendLine(m_line, lineLength);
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

// Formatting the time is the dearest part of a line: redo it once a second.
const QByteArray &FileLogRecorder::timeText()
{
    const qint64 nowSecs = QDateTime::currentSecsSinceEpoch();
    if (nowSecs != m_timeTextSecs) {
        m_timeTextSecs = nowSecs;
        m_timeText = QDateTime::fromSecsSinceEpoch(nowSecs).toString(Qt::ISODate).toLatin1();
    }
    return m_timeText;
}
