#include "pingdataloger.h"

#include "utils/pingchecker/pingchecker.h"
#include "utils/standardpath/standardpath.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QThread>

Q_LOGGING_CATEGORY(lcPingLog, "classdesk.ping")

namespace {

// How long uninit waits for the worker thread; one still busy then ends on
// its own and deletes itself.
constexpr int threadStopWaitMs = 500;
constexpr int linesPerLaterEntry = 4;

} // namespace

PingLogerThreadTask::PingLogerThreadTask(QObject *parent)
    : QObject(parent)
{}

PingLogerThreadTask::~PingLogerThreadTask()
{
    uninit();
}

bool PingLogerThreadTask::initFile(const QString &fileName)
{
    if (m_initialized) {
        qCInfo(lcPingLog) << "PingLogerThreadTask::initFile:already init";
        return true;
    }
    QString dataFolder;
    StandardPath::getAppDataDir(dataFolder);
    const QString folder = dataFolder + QLatin1String("/logs/");
    if (!CheckAndCreateLogDir(folder)) {
        qCWarning(lcPingLog).noquote()
                << "PingLogerThreadTask::initFile:create dir failed:" << folder;
        return false;
    }
    m_initialized = m_writer.init(folder + fileName, false);
    return m_initialized;
}

void PingLogerThreadTask::uninit()
{
    m_writer.uninit();
    m_initialized = false;
}

QString PingLogerThreadTask::formatPingData(const QString &pingData)
{
    if (pingData.isEmpty())
        return QString();
    if (m_firstOutput) {
        m_firstOutput = false;
        return pingData;
    }
    // The summary sits in the last lines of a ping program's output.
    const QStringList lines = pingData.split(QStringLiteral("\r\n"));
    QString summary;
    int taken = 0;
    for (auto line = lines.crbegin(); line != lines.crend() && taken < linesPerLaterEntry; ++line) {
        if (line->isEmpty())
            continue;
        summary += *line;
        ++taken;
    }
    if (summary.isEmpty())
        return QString();
    return QStringLiteral("[%1]%2").arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                                        summary);
}

bool PingLogerThreadTask::CheckAndCreateLogDir(const QString &path)
{
    return QDir(path).exists() || QDir().mkpath(path);
}

void PingLogerThreadTask::slot_onRecordPingData(const QString &pingData)
{
    if (!m_initialized) {
        qCWarning(lcPingLog) << "PingLogerThreadTask::slot_onRecordPingData:not init yet";
        return;
    }
    m_writer.writeToFile(formatPingData(pingData));
}

PingDataLoger::PingDataLoger(QObject *parent)
    : QObject(parent)
{}

PingDataLoger::~PingDataLoger()
{
    uninit();
}

void PingDataLoger::init(const QString &fileName, const QString &hostName)
{
    if (fileName.isEmpty() || hostName.isEmpty()) {
        qCWarning(lcPingLog) << "PingDataLoger::init:filename or hostname is empty,return";
        return;
    }
    if (m_initialized)
        return;
    m_thread = new QThread;
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_task = new PingLogerThreadTask;
    m_checker = new PingChecker(this);
    connect(m_checker,
            &PingChecker::signal_pingResult,
            m_task,
            &PingLogerThreadTask::slot_onRecordPingData);
    m_task->initFile(fileName);
    m_thread->start(QThread::LowPriority);
    m_task->moveToThread(m_thread);
    m_checker->setPingHost(hostName);
    m_checker->startPingLoop();
    m_initialized = true;
}

void PingDataLoger::uninit()
{
    if (!m_initialized)
        return;
    disconnect(m_checker, nullptr, m_task, nullptr);
    m_checker->stopPingLoop();
    m_checker->deleteLater();
    // Deleted on its own thread, at the latest as that thread ends; its
    // destructor closes the file there, after the last write.
    m_task->deleteLater();
    if (m_thread) {
        m_thread->quit();
        m_thread->wait(threadStopWaitMs);
    }
    m_initialized = false;
}

void testSavePingLog()
{
    auto *loger = new PingDataLoger(QCoreApplication::instance());
    loger->init(QStringLiteral("pinglog.txt"), PingChecker::defaultHost());
}
