#include "FileWriter.h"

#include <QFile>

namespace {
const QIODevice::OpenMode kPlainMode = QIODevice::WriteOnly | QIODevice::Text;
}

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
    m_open = m_file->open(kPlainMode);
    return m_open;
}

void FileWriter::writeToFile(const QString &line)
{
    if (!m_open)
        return;
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    m_file->write(bytes);
    m_file->flush();
}

bool FileWriter::flush()
{
    return m_open && m_file->flush();
}

void FileWriter::clearAll()
{
    if (!m_open)
        return;
    m_file->close();
    m_file->open(kPlainMode);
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
