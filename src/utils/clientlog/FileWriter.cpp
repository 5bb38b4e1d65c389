#include "FileWriter.h"

#include "notificationcenter.h"
#include "utils/clientlog/encryptor.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// A counted flush follows every this many writes plus one.
constexpr int kWritesBetweenFlushes = 200;

void reportAbnormal(const char *text)
{
    emit NotificationCenter::instance()->signal_abnormal_log_report(QString::fromLatin1(text));
}

} // namespace

FileWriter::FileWriter() = default;

FileWriter::~FileWriter()
{
    uninit();
}

bool FileWriter::init(const QString &path, bool binary)
{
    if (m_open)
        return true;
    m_binary = binary;
    m_file = std::make_unique<QFile>(path);
    m_open = openFile();
    return m_open;
}

void FileWriter::writeToFile(const QString &line)
{
    // A closed device would make Qt log a warning, which would come back here.
    if (!m_open || !m_file->isOpen())
        return;
    if (m_binary)
        writeRecord(line.endsWith(QLatin1Char('\n')) ? line : line + QLatin1Char('\n'));
    else
        writeText(line);
}

bool FileWriter::flush()
{
    return m_open && m_file->isOpen() && flushFile();
}

void FileWriter::clearAll()
{
    if (!m_open)
        return;
    m_file->close();
    // A failure leaves the file closed: later writes do nothing.
    openFile();
}

void FileWriter::uninit()
{
    if (!m_open)
        return;
    m_open = false;
    // Still in the file's mode: a failed last flush cuts back to whole records.
    if (m_file->isOpen())
        flushFile();
    m_binary = false;
    m_file.reset();
}

bool FileWriter::openFile(QIODevice::OpenMode extraMode)
{
    QIODevice::OpenMode mode = QIODevice::WriteOnly | extraMode;
    if (!m_binary)
        mode |= QIODevice::Text;
    if (!m_file->open(mode))
        return false;
    m_boundaries = {m_file->pos()};
    return true;
}

bool FileWriter::flushFile()
{
    if (m_file->flush()) {
        m_boundaries = {m_file->pos()};
        return true;
    }
    // Buffered records that did not all reach the disk (a full disk, a
    // file-size limit) leave a record cut short, as a short write does.
    if (m_binary) {
        reportAbnormal("log-write-not-enough-length");
        cutBackToLastWholeRecord();
    }
    return false;
}

void FileWriter::writeText(const QString &line)
{
    // UTF-8 whatever the locale: readers decode UTF-8. Each line reaches the
    // operating system at once.
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    m_file->write(bytes);
    m_file->flush();
    countWrite();
}

void FileWriter::writeRecord(const QString &text)
{
    if (text.size() > MaxRecordLength) {
        reportAbnormal("string-to-long-length");
        return;
    }
    // Start-up creates the cipher before any encrypted log opens.
    const Encryptor *encryptor = Encryptor::instance();
    if (!encryptor)
        return;
    const QByteArray data = encryptor->aesEncryptQString(text);
    if (data.size() > MaxRecordLength) {
        reportAbnormal("aesEncryptQString-to-long-length");
        return;
    }
    QByteArray record(sizeof(qint32), Qt::Uninitialized);
    qToBigEndian<qint32>(data.size(), record.data());
    record.append(data);
    if (m_file->write(record) == record.size()) {
        m_boundaries.append(m_file->pos());
    } else {
        reportAbnormal("log-write-not-enough-length");
        cutBackToLastWholeRecord();
    }
    countWrite();
}

void FileWriter::countWrite()
{
    if (m_writeCount++ < kWritesBetweenFlushes)
        return;
    flushFile();
    m_writeCount = 0;
}

// A record cut short would make a reader misread every later one: drop what
// the device still holds, cut the file back to the last record that is wholly
// on disk, and go on appending after it.
void FileWriter::cutBackToLastWholeRecord()
{
    const QString path = m_file->fileName();
    m_file->close();
    const qint64 sizeOnDisk = QFileInfo(path).size();
    qint64 cut = m_boundaries.constFirst();
    for (const qint64 boundary : qAsConst(m_boundaries)) {
        if (boundary <= sizeOnDisk)
            cut = boundary;
    }
    QFile::resize(path, cut);
    openFile(QIODevice::Append);
}
