#pragma once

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
    void record(const QString &level, const QString &message, const QString &prefix);
    void flush();
    void uninit();

private:
    std::unique_ptr<FileLogRecorder> m_fileRecorder;
    bool m_initialised = false;
};
