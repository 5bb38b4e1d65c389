#include "log4ztesthelpers.h"

#include "testenvironment.h"
#include "utils/log4z/logermanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

StdoutCapture::StdoutCapture(Target target)
{
    std::fflush(stdout);
    m_savedStdout = dup(STDOUT_FILENO);
    int writeEnd = -1;
    if (target == Target::Terminal) {
        int terminal = -1;
        if (openpty(&m_readEnd, &terminal, nullptr, nullptr, nullptr) != 0)
            qFatal("no pseudo-terminal");
        termios raw;
        tcgetattr(terminal, &raw);
        cfmakeraw(&raw); // no "\n" to "\r\n" translation on the way
        tcsetattr(terminal, TCSANOW, &raw);
        writeEnd = terminal;
    } else {
        char name[] = "/tmp/log4z-stdout-XXXXXX";
        writeEnd = mkstemp(name);
        m_readEnd = open(name, O_RDONLY);
        unlink(name);
    }
    dup2(writeEnd, STDOUT_FILENO);
    close(writeEnd);
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QByteArray StdoutCapture::finish()
{
    if (m_savedStdout < 0)
        return m_output;
    std::fflush(stdout);
    dup2(m_savedStdout, STDOUT_FILENO);
    close(m_savedStdout);
    m_savedStdout = -1;
    // The writing side is closed now, so the read ends at what was printed.
    fcntl(m_readEnd, F_SETFL, fcntl(m_readEnd, F_GETFL) | O_NONBLOCK);
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(m_readEnd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        m_output.append(buffer, int(count));
    }
    close(m_readEnd);
    m_readEnd = -1;
    return m_output;
}

namespace Log4zTest {

namespace {
std::atomic<int64_t> g_microseconds{0};
}

int64_t clock()
{
    return g_microseconds.load();
}

void setLocalTime(const QDateTime &local)
{
    g_microseconds = local.toMSecsSinceEpoch() * 1000;
}

void advanceSeconds(int seconds)
{
    g_microseconds += int64_t(seconds) * 1000000;
}

QDateTime at(const QString &localTime)
{
    return QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

bool startAndWait(zsummer::log4z::LogerManager &manager)
{
    // The writer's start lines: the banner and one for each enabled logger.
    const unsigned long long startLines
            = manager.getStatusPushedRecords() + 1 + manager.getStatusActiveLoggers();
    manager.start();
    return QTest::qWaitFor([&] { return manager.getStatusPushedRecords() >= startLines; });
}

QString processName()
{
    // The kernel keeps 15 characters of a program's name.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15);
}

QString pidText()
{
    return QStringLiteral("%1").arg(QCoreApplication::applicationPid(), 6, 10, QLatin1Char('0'));
}

QString fileName(const QString &logger, const QString &stamp, int index)
{
    return QStringLiteral("%1_%2_%3_%4_%5.log")
            .arg(processName(),
                 logger,
                 stamp,
                 pidText(),
                 QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')));
}

QList<QByteArray> readLines(const QString &path)
{
    QList<QByteArray> lines;
    const QByteArray content = TestEnvironment::readFile(path);
    int begin = 0;
    for (int end = content.indexOf("\r\n"); end >= 0; end = content.indexOf("\r\n", begin)) {
        lines.append(content.mid(begin, end + 2 - begin));
        begin = end + 2;
    }
    return lines;
}

QStringList logFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

bool isOpenInProcess(const QString &path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    const QFileInfoList descriptors
            = QDir(QStringLiteral("/proc/self/fd"))
                      .entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &descriptor : descriptors) {
        if (descriptor.symLinkTarget() == wanted)
            return true;
    }
    return false;
}

} // namespace Log4zTest
