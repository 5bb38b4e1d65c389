#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class FileLogRecorder;

// The client log recorder the log bridge owns: one file per run. Never logs
// through Qt.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();

    // Opens the file under "logs/"; a file that cannot be opened drops every
    // line silently.
    void init(const QString &fileName);
    // line: size bytes of a whole line in UTF-8 (FileLogRecorder::record);
    // utf16Length: its length as text.
    void record(const char *line, int size, int utf16Length);
    // A line sealed by FileWriter::sealRecord(), for an encrypted file.
    void recordSealed(const char *record, int size, int utf16Length);
    // Whether lines go to the file as encrypted records.
    bool isEncrypted() const;
    // Hands the lines recorded since the last call to the operating system.
    void writeOut();
    void flush();
    void uninit();

private:
    std::unique_ptr<FileLogRecorder> m_fileRecorder;
    bool m_initialised = false;
};
