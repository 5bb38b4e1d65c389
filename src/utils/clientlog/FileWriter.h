#pragma once

#include "utils/clientlog/encryptor.h"

#include <QIODevice>
#include <QString>
#include <QVector>

#include <memory>

class QFile;

/*
 * Writes one file: UTF-8 text lines, or length-prefixed records encrypted by
 * the process's Encryptor (a 4-byte big-endian length, then the cipher text).
 * Every written text ends with a line feed.
 *
 * writeToFile() hands each text line to the operating system at once. A
 * writer of many lines appends them with appendLine() and hands them over
 * together with writeOut(); records go through the file's buffer either way
 * and reach the operating system at the counted flush, flush() or when the
 * buffer fills. A writer
 * whose lines come from many threads lets each thread seal its own records
 * (sealRecord()) and appends them with appendSealedRecord().
 *
 * No lock of its own: each owner serialises its calls. Never logs through Qt,
 * since the client log writes through it.
 */
class FileWriter
{
public:
    // Longest text (UTF-16 units) and longest cipher text (bytes) of a record.
    static constexpr int MaxRecordLength = 0x100000;
    // A record's length in front of its cipher text.
    static constexpr int RecordHeaderBytes = 4;
    // What sealRecord() needs besides the text.
    static constexpr int RecordRoomBytes = RecordHeaderBytes + Encryptor::PaddingRoomBytes;

    // Encrypts the textSize bytes of UTF-8 that follow the first
    // RecordHeaderBytes of record where they are, and writes the cipher
    // text's length in front: the record as the file holds it. record has
    // room for textSize + RecordRoomBytes. Returns the record's size, or -1
    // when the process has no cipher. Any thread.
    static int sealRecord(char *record, int textSize);

    FileWriter();
    ~FileWriter();

    // Opens the path write-only, emptying it. On an open writer: true, and
    // the first file stays.
    bool init(const QString &path, bool binary);
    void writeToFile(const QString &line);
    // line: size bytes of UTF-8; utf16Length: its length as text, which the
    // record limit counts.
    void appendLine(const char *line, int size, int utf16Length);
    // A record from sealRecord() of a line whose length as text is
    // utf16Length; for a file opened binary.
    void appendSealedRecord(const char *record, int size, int utf16Length);
    // Lines or records appended since the last write, in one write.
    void writeOut();
    bool flush();
    // Empties the file; later writes start at its beginning.
    void clearAll();
    void uninit();

private:
    bool openFile(QIODevice::OpenMode extraMode = {});
    bool flushFile();
    void appendText(const char *line, int size);
    void writeRecord(const QByteArray &text, int utf16Length);
    void countWrite();
    void cutBackToLastWholeRecord();

    bool m_open = false;
    bool m_binary = false;
    int m_writeCount = 0;
    std::unique_ptr<QFile> m_file;
    // Lines or records not yet handed to the file.
    QByteArray m_pendingText;
    // The record being sealed, for lines that come unsealed.
    QByteArray m_record;
    // Record boundaries since the last flush that reached the disk; a failed
    // write cuts the file back to the last of them that is wholly on disk.
    QVector<qint64> m_boundaries;
};
