#include "peerprogram.h"

#include <QProcessEnvironment>

PeerProgram::~PeerProgram()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool PeerProgram::start(const QString &program, const QMap<QString, QString> &environment)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    m_process.setProcessEnvironment(variables);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QStringLiteral("--peer")});
    return m_process.waitForStarted();
}

bool PeerProgram::said(const QByteArray &line)
{
    m_output += m_process.readAllStandardOutput();
    return m_output.startsWith(line + '\n') || m_output.contains('\n' + line + '\n');
}

bool PeerProgram::finish(int timeoutMs)
{
    m_process.closeWriteChannel();
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit
           && m_process.exitCode() == 0;
}
