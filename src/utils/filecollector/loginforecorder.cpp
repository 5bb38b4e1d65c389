#include "loginforecorder.h"

#include "utils/clientlog/FileWriter.h"

LogInfoRecorder::LogInfoRecorder()
    : SafeSingleton(true)
    , m_writer(std::make_shared<FileWriter>())
{}

LogInfoRecorder::~LogInfoRecorder() = default;

bool LogInfoRecorder::init(const QString &path)
{
    if (m_initialised)
        return true;
    m_path = path;
    m_initialised = m_writer->init(path, false);
    return m_initialised;
}

bool LogInfoRecorder::saveInfo(const QString &text)
{
    if (!m_initialised)
        return false;
    m_writer->clearAll();
    m_writer->writeToFile(text);
    m_writer->flush();
    return true;
}

void LogInfoRecorder::unInit()
{
    if (!m_initialised)
        return;
    m_writer->uninit();
    m_initialised = false;
}
