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
    // text: size bytes of prefix and message in UTF-8; utf16Length: their
    // length as text.
    void record(const char *level, const char *text, int size, int utf16Length);
    // Hands the lines recorded since the last call to the operating system.
    void writeOut();
    void flush();
    void uninit();

private:
    std::unique_ptr<FileLogRecorder> m_fileRecorder;
    bool m_initialised = false;
};
