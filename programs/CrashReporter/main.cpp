#include "reporter.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Started detached, it must not hold the client's terminal or pipes open
    // while it runs on.
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            ::dup2(nothing, stream);
        if (nothing > STDERR_FILENO)
            ::close(nothing);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CrashReporter"));

    Reporter reporter(QCoreApplication::arguments().mid(1));
    if (!reporter.start())
        return 0;
    return QCoreApplication::exec();
}
