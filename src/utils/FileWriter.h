#pragma once

#include <QString>

#include <memory>

class QFile;

/*
 * Writer of one file. Least form of the client log's writer: plain text
 * lines only; the encrypted record mode belongs to the client log.
 * One owner serialises its calls.
 */
class FileWriter
{
public:
    FileWriter();
    ~FileWriter();

    // Opens the file write-only, emptying it; true at once when already open.
    // The encrypted mode (binary) is refused here.
    bool init(const QString &path, bool binary);
    // One line, ended with a line feed when it has none; UTF-8.
    void writeToFile(const QString &line);
    bool flush();
    // Empties the file; later lines start at its beginning.
    void clearAll();
    void uninit();

private:
    bool m_open = false;
    std::shared_ptr<QFile> m_file;
};
