#include "FileWriter.h"

#include <QFile>
#include <QTextStream>

FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    uninit();
}

bool FileWriter::init(const QString &path, bool binary)
{
    if (m_open)
        return true;
    if (binary)
        return false;
    m_file = std::make_shared<QFile>(path);
    m_open = m_file->open(QIODevice::WriteOnly | QIODevice::Text);
    return m_open;
}

void FileWriter::writeToFile(const QString &line)
{
    if (!m_open)
        return;
    QTextStream stream(m_file.get());
    stream.setCodec("UTF-8");
    stream << line;
    if (!line.endsWith(QLatin1Char('\n')))
        stream << '\n';
    stream.flush();
}

bool FileWriter::flush()
{
    return m_open && m_file->flush();
}

void FileWriter::uninit()
{
    if (!m_open)
        return;
    m_open = false;
    m_file->flush();
    m_file->close();
    m_file.reset();
}
