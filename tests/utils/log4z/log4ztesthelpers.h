#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zsummer {
namespace log4z {
class LogerManager;
}
} // namespace zsummer

/*
 * Takes the process's standard output (file descriptor 1) while it lives: into
 * a temporary file, or into a pseudo-terminal so that the output sees a
 * terminal. QtTest prints on the same stream, so take the text with finish()
 * before comparing anything.
 */
class StdoutCapture
{
public:
    enum class Target { File, Terminal };

    explicit StdoutCapture(Target target = Target::File);
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Gives standard output back and returns what was printed meanwhile.
    QByteArray finish();

private:
    int m_savedStdout = -1;
    int m_readEnd = -1;
    QByteArray m_output;
};

namespace Log4zTest {

// The managers' clock in tests: microseconds since the epoch, moved by hand.
int64_t clock();
void setLocalTime(const QDateTime &local);
void advanceSeconds(int seconds);
QDateTime at(const QString &localTime); // "yyyy-MM-dd hh:mm:ss.zzz"

// Starts the writer thread and waits until it has queued its start lines
// (start() itself waits only 3 ms, which a loaded machine may outlast). The
// main logger must be enabled.
bool startAndWait(zsummer::log4z::LogerManager &manager);

QString processName();
QString pidText();
// "<process>_<logger>_<yyyyMMddhhmm>_<pid>_<index>.log"
QString fileName(const QString &logger, const QString &stamp, int index);

// The file's lines, each still ending in "\r\n".
QList<QByteArray> readLines(const QString &path);
QStringList logFiles(const QString &folder);
// Whether this process holds path open.
bool isOpenInProcess(const QString &path);

} // namespace Log4zTest
