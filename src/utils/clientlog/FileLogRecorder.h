#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>

class FileWriter;

/*
 * The client log file of one run, in "logs/" under the application data
 * folder. Whether it is encrypted is decided once, when it opens, from
 * "app.ini". Each line is "[LEVEL][local ISO time]" + prefix + message, formed by the
 * thread that logs it.
 *
 * record() and writeOut() run on the log thread; init() and uninit() on the threads that
 * start and stop the log. Never logs through Qt.
 */
class FileLogRecorder
{
public:
    FileLogRecorder();
    ~FileLogRecorder();

    // True when the file is open (at once when it already was).
    bool init(const QString &fileName);
    // False (plain text) only for a test installation with file level "1" or
    // an "app.ini" that is not a JSON object.
    static bool needEncrypt();
    static bool CheckAndCreateLogDir(const QString &path);
    // "[LEVEL][local ISO time]" for a line logged now, at out; returns the
    // end. Takes kLineHeadBytes at most. Any thread.
    static constexpr int kLineHeadBytes = 64;
    static char *writeLineHead(char *out, const char *level);
    // line: size bytes of a whole line in UTF-8 (head, prefix, message and a
    // line feed); utf16Length: its length as text.
    void record(const char *line, int size, int utf16Length);
    // A line sealed by FileWriter::sealRecord(), for an encrypted file.
    void recordSealed(const char *record, int size, int utf16Length);
    // Whether the open file holds encrypted records.
    bool isEncrypted() const { return m_encrypted; }
    // Hands the lines recorded since the last call to the operating system.
    void writeOut();
    void flush();
    void uninit();

private:
    // A standard mutex rather than Qt's: thread sanitizer builds see it.
    std::recursive_mutex m_lock;
    bool m_open = false;
    bool m_encrypted = false;
    std::unique_ptr<FileWriter> m_writer;
};
