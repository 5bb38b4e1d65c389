#include "reporter.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Started detached, it must not hold the client's terminal or pipes open
    // while it runs on.
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CrashReporter"));

    Reporter reporter(QCoreApplication::arguments().mid(1));
    if (!reporter.start())
        return 0;
    return QCoreApplication::exec();
}
