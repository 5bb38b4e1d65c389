#include "uidriving.h"

#include "programrun.h"

#include <QProcess>

bool driveUi(const QString &command,
             qint64 clientPid,
             const QString &text,
             QByteArray *output,
             int boundMs)
{
    QProcess driver;
    driver.setProcessChannelMode(output ? QProcess::ForwardedErrorChannel
                                        : QProcess::ForwardedChannels);
    // The system's interpreter: the accessibility bindings are its package.
    driver.start("/usr/bin/python3",
                 {qEnvironmentVariable("CLASSDESK_UIDRIVER"),
                  command,
                  QString::number(clientPid),
                  text,
                  "--timeout",
                  QString::number(boundMs / 1000)});
    // The driver waits for the client itself; this bounds the driver.
    const bool done = ProgramRun::finished(&driver, 2 * boundMs)
                      && driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0;
    if (output)
        *output = driver.readAllStandardOutput();
    return done;
}
