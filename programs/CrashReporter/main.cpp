#include "reporter.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("CrashReporter"));

    Reporter reporter(QCoreApplication::arguments().mid(1));
    if (!reporter.start())
        return 0;
    return QCoreApplication::exec();
}
