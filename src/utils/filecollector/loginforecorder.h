#pragma once

#include "utils/safesingleton.h"

#include <QString>

#include <memory>

class FileWriter;

/*
 * Keeps the upload-info file: the JSON text of the latest upload parameters,
 * beside the client logs. Left behind by a run that did not exit cleanly, it
 * tells the next start that logs are waiting. GUI thread.
 */
class LogInfoRecorder : public ns_utils::SafeSingleton<LogInfoRecorder>
{
public:
    LogInfoRecorder();
    ~LogInfoRecorder();

    // Opens (and empties) the file; true at once, path unchanged, when
    // already open.
    bool init(const QString &path);
    // Replaces the file's content with the text; false when not open.
    bool saveInfo(const QString &text);
    void unInit();

private:
    std::shared_ptr<FileWriter> m_writer;
    QString m_path;
    bool m_initialised = false;
};
