#include "LogRecorder.h"

#include "utils/clientlog/FileLogRecorder.h"

LogRecorder::LogRecorder() = default;

LogRecorder::~LogRecorder()
{
    uninit();
}

void LogRecorder::init(const QString &fileName)
{
    if (m_initialised)
        return;
    m_fileRecorder = std::make_unique<FileLogRecorder>();
    m_fileRecorder->init(fileName);
    m_initialised = true;
}

void LogRecorder::record(const char *line, int size, int utf16Length)
{
    if (m_initialised)
        m_fileRecorder->record(line, size, utf16Length);
}

void LogRecorder::recordSealed(const char *record, int size, int utf16Length)
{
    if (m_initialised)
        m_fileRecorder->recordSealed(record, size, utf16Length);
}

bool LogRecorder::isEncrypted() const
{
    return m_initialised && m_fileRecorder->isEncrypted();
}

void LogRecorder::writeOut()
{
    if (m_initialised)
        m_fileRecorder->writeOut();
}

void LogRecorder::flush()
{
    if (m_initialised)
        m_fileRecorder->flush();
}

void LogRecorder::uninit()
{
    if (!m_initialised)
        return;
    m_fileRecorder->uninit();
    m_fileRecorder.reset();
    m_initialised = false;
}
