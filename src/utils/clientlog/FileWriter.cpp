#include "FileWriter.h"

#include "utils/clientlog/abnormallogreports.h"
#include "utils/clientlog/encryptor.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cstring>

namespace {

// A counted flush follows every this many writes plus one.
constexpr int kWritesBetweenFlushes = 200;
// Room for the text lines of a batch.
constexpr int kPendingBytes = 64 * 1024;
constexpr int kKeptPendingBytes = 1024 * 1024;

void reportAbnormal(const char *text)
{
    emit AbnormalLogReports::instance()->reported(QString::fromLatin1(text));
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
    // UTF-8 whatever the locale: readers decode UTF-8.
    const QByteArray bytes = line.toUtf8();
    appendLine(bytes.constData(), bytes.size(), line.size());
    writeOut();
}

void FileWriter::appendLine(const char *line, int size, int utf16Length)
{
    // A closed device would make Qt log a warning, which would come back here.
    if (!m_open || !m_file->isOpen())
        return;
    if (size > 0 && line[size - 1] == '\n') {
        if (m_binary)
            writeRecord(QByteArray::fromRawData(line, size), utf16Length);
        else
            appendText(line, size);
        return;
    }
    const QByteArray ended = QByteArray(line, size) + '\n';
    if (m_binary)
        writeRecord(ended, utf16Length + 1);
    else
        appendText(ended.constData(), ended.size());
}

void FileWriter::writeOut()
{
    // Also while closing: uninit() writes what is pending.
    if (m_pendingText.isEmpty() || !m_file || !m_file->isOpen())
        return;
    const bool whole = m_file->write(m_pendingText) == m_pendingText.size();
    // The memory is kept for the next batch, unless a rare long one grew it.
    if (m_pendingText.capacity() > kKeptPendingBytes)
        m_pendingText = QByteArray();
    m_pendingText.reserve(kPendingBytes);
    m_pendingText.resize(0);
    // A record cut short would make a reader misread every later one.
    if (!whole && m_binary) {
        reportAbnormal("log-write-not-enough-length");
        cutBackToLastWholeRecord();
    }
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
    m_pendingText.clear();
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
    // Text lines are gathered here and written whole: no second buffer.
    if (!m_binary)
        mode |= QIODevice::Text | QIODevice::Unbuffered;
    if (!m_file->open(mode))
        return false;
    m_boundaries = {m_file->pos()};
    return true;
}

bool FileWriter::flushFile()
{
    writeOut();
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

void FileWriter::appendText(const char *line, int size)
{
    m_pendingText.append(line, size);
    countWrite();
}

int FileWriter::sealRecord(char *record, int textSize)
{
    // Start-up creates the cipher before any encrypted log opens.
    const Encryptor *encryptor = Encryptor::instance();
    if (!encryptor)
        return -1;
    // A failing cipher leaves an empty record: the line is lost, not the file.
    const int cipherSize = qMax(encryptor->encryptInPlace(record + RecordHeaderBytes, textSize), 0);
    qToBigEndian<qint32>(cipherSize, record);
    return RecordHeaderBytes + cipherSize;
}

void FileWriter::writeRecord(const QByteArray &text, int utf16Length)
{
    // Reused from record to record, unless a rare long one grew it.
    if (m_record.capacity() > kKeptPendingBytes)
        m_record = QByteArray();
    m_record.resize(text.size() + RecordRoomBytes);
    std::memcpy(m_record.data() + RecordHeaderBytes, text.constData(), size_t(text.size()));
    const int size = sealRecord(m_record.data(), text.size());
    if (size >= 0)
        appendSealedRecord(m_record.constData(), size, utf16Length);
}

void FileWriter::appendSealedRecord(const char *record, int size, int utf16Length)
{
    if (!m_open || !m_file->isOpen())
        return;
    if (utf16Length > MaxRecordLength) {
        reportAbnormal("string-to-long-length");
        return;
    }
    if (size - RecordHeaderBytes > MaxRecordLength) {
        reportAbnormal("aesEncryptQString-to-long-length");
        return;
    }
    // Gathered with the batch's other records: the file's buffer gets them in
    // one write.
    m_pendingText.append(record, size);
    m_boundaries.append(m_file->pos() + m_pendingText.size());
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
