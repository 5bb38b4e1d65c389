#pragma once

#include <QString>

#include <memory>

class QFile;

// Writer of one file. Plain text only so far: each text becomes a line in
// UTF-8, reaching the operating system at once. Not locked: one owner at a
// time.
class FileWriter
{
public:
    FileWriter();
    ~FileWriter();

    // Opens the file write-only, emptying it. Encrypted record files
    // (binary) are not written here yet: refused with false.
    bool init(const QString &path, bool binary);
    // Writes the text and a line feed unless it ends with one.
    void writeToFile(const QString &line);
    bool flush();
    void uninit();

private:
    bool m_open = false;
    std::shared_ptr<QFile> m_file;
};
