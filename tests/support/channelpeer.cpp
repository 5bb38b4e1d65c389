#include "channelpeer.h"

#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>

namespace {
const int waitMs = 10000;
}

ChannelPeer::ChannelPeer(QObject *parent)
    : ChannelPeer("CLASSDESK_CHANNELPEER", parent)
{}

ChannelPeer::ChannelPeer(const char *programVariable, QObject *parent)
    : QObject(parent)
    , m_programVariable(programVariable)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ChannelPeer::readEvents);
}

ChannelPeer::~ChannelPeer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the input releases the channel and ends the program.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(waitMs))
        kill();
}

bool ChannelPeer::start(const QStringList &environment)
{
    const QString program = qEnvironmentVariable(m_programVariable);
    if (program.isEmpty()) {
        qWarning("%s is not set", m_programVariable);
        return false;
    }
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    for (const QString &entry : environment)
        processEnvironment.insert(entry.section('=', 0, 0), entry.section('=', 1));
    m_process.setProcessEnvironment(processEnvironment);
    m_process.start(program, QStringList());
    QSignalSpy ready(this, &ChannelPeer::eventReceived);
    if (!m_process.waitForStarted(waitMs))
        return false;
    return count("ready") > 0 || ready.wait(waitMs);
}

void ChannelPeer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    m_process.waitForFinished(waitMs);
}

void ChannelPeer::enterRoom(const QString &enterText)
{
    command({{"op", "enter"}, {"text", enterText}});
}

bool ChannelPeer::startInRoom(const QString &enterText, int timeoutMs)
{
    if (!start())
        return false;
    enterRoom(enterText);
    return QTest::qWaitFor([this] { return count("loginResponse") > 0; }, timeoutMs);
}

bool ChannelPeer::startInClass(QJsonObject enter, int timeoutMs)
{
    const QString home = TestEnvironment::freshDir(enter.value("userId").toString());
    if (!start({"CLASSDESK_TEST_ROOT=" + home, "HOME=" + home}))
        return false;
    enter.insert("op", "enter");
    command(enter);
    return QTest::qWaitFor([this] { return count("entered") > 0; }, timeoutMs)
           && argsOf("entered").constFirst() == QStringList{"true"};
}

void ChannelPeer::leaveRoom()
{
    command({{"op", "leave"}});
}

void ChannelPeer::sendStream(const QString &type,
                             const QString &content,
                             const QString &target,
                             bool keyFlag,
                             bool dropIfOffline)
{
    command({{"op", "send"},
             {"type", type},
             {"content", content},
             {"target", target},
             {"key", keyFlag},
             {"drop", dropIfOffline}});
}

void ChannelPeer::sendLowQualityMessage(const QString &type,
                                        const QString &content,
                                        const QString &target)
{
    command({{"op", "low"}, {"type", type}, {"content", content}, {"target", target}});
}

void ChannelPeer::sendReward(const QString &type, const QString &content, const QString &target)
{
    command({{"op", "reward"}, {"type", type}, {"content", content}, {"target", target}});
}

void ChannelPeer::command(const QJsonObject &command)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

QList<QStringList> ChannelPeer::argsOf(const QString &name) const
{
    QList<QStringList> found;
    for (const Event &event : m_events) {
        if (event.name == name)
            found.append(event.args);
    }
    return found;
}

void ChannelPeer::readEvents()
{
    m_partial += m_process.readAllStandardOutput();
    int end = 0;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        const QJsonObject line = QJsonDocument::fromJson(m_partial.left(end)).object();
        m_partial.remove(0, end + 1);
        Event event{line.value("cb").toString(), {}};
        for (const QJsonValue &arg : line.value("args").toArray())
            event.args.append(arg.toString());
        m_events.append(event);
        emit eventReceived(event.name);
    }
}
