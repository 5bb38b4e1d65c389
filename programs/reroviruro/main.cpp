#include "recorder.h"

#include <QCoreApplication>
#include <QFileInfo>

// reroviruro -krf -datapath <folder>
// trtcrecorder -krf -datapath <folder> -hostName <name> -hostHandle <window>
//     -sdkAppId <id> -signKey <signature> -userId <id> -appId <id> -bizId <id>
// The same program serves both links: launched under the TRTC recorder's
// name it speaks the TRTC link. It records the rectangle of the start
// message to a file; in place of the stream it would publish it holds a
// connection to the record server, whose loss and return it reports. The
// TRTC credentials are for that publishing, which it does not do.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool trtc = QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                      == QLatin1String("trtcrecorder");
    QCoreApplication::setApplicationName(trtc ? QStringLiteral("trtcrecorder")
                                              : QStringLiteral("reroviruro"));

    const QStringList arguments = QCoreApplication::arguments();
    const int dataPathAt = arguments.indexOf(QStringLiteral("-datapath")) + 1;
    if (dataPathAt <= 0 || dataPathAt >= arguments.size() || arguments.at(dataPathAt).isEmpty()) {
        qCritical("usage: reroviruro -krf -datapath <folder>");
        return 2;
    }
    Recorder recorder(arguments.at(dataPathAt),
                      trtc ? QStringLiteral("trtc") : QStringLiteral("qx"));
    if (!recorder.listen())
        return 1;
    return QCoreApplication::exec();
}
