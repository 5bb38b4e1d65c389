#include "recorder.h"

#include <QCoreApplication>

// reroviruro -krf -datapath <folder>
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("reroviruro"));

    const QStringList arguments = QCoreApplication::arguments();
    const int dataPathAt = arguments.indexOf(QStringLiteral("-datapath")) + 1;
    if (dataPathAt <= 0 || dataPathAt >= arguments.size() || arguments.at(dataPathAt).isEmpty()) {
        qCritical("usage: reroviruro -krf -datapath <folder>");
        return 2;
    }
    Recorder recorder(arguments.at(dataPathAt));
    if (!recorder.listen())
        return 1;
    return QCoreApplication::exec();
}
