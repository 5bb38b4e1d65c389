#include "logbridge.h"

#include "report/modules/reportcommonlog.h"
#include "utils/clientlog/LogRecorder.h"
#include "utils/utility.h"

#include <QDateTime>
#include <QLocale>
#include <QMutexLocker>
#include <QScopedValueRollback>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// uninit() waits this long for the log thread; the destructor waits for good.
constexpr unsigned long kThreadStopWaitMs = 2000;
// Under steady logging the file is flushed at most this often.
constexpr qint64 kMinFlushIntervalMs = 1000;
// The crash handler waits this long for the file's lock: a crashed thread may
// hold it for good.
constexpr int kCrashLockWaitMs = 1000;

// The log writer's own sources, recognised by their file names.
const QLatin1String kRecorderSources[] = {QLatin1String("FileLogRecorder.cpp"),
                                          QLatin1String("FileWriter.cpp"),
                                          QLatin1String("LogRecorder.cpp")};

} // namespace

std::atomic<int> LogBridge::s_deliveriesInside{0};

LogBridge::LogBridge()
    : m_reportError(&ReportCommonLog::error)
{}

LogBridge::~LogBridge()
{
    uninit();
    // Never delete a running thread: a stuck one is waited for here.
    if (m_logThread)
        m_logThread->wait();
    while (s_deliveriesInside.load() != 0)
        QThread::yieldCurrentThread();
}

void LogBridge::init()
{
    if (m_initialised || m_logThread)
        return;
    auto recorder = std::make_unique<LogRecorder>();
    recorder->init(logFileName(QLocale::system(), QDateTime::currentDateTime()));
    {
        QMutexLocker locker(&m_lock);
        m_recorder = std::move(recorder);
    }
    m_logThread = std::make_unique<QThread>();
    m_logThread->setObjectName(QStringLiteral("classdesk.log"));
    moveToThread(m_logThread.get());
    // Automatic: queued from other threads, at once on the log thread itself.
    connect(this, &LogBridge::signal_logmsg, this, &LogBridge::slot_onLogmsg);
    m_logThread->start(QThread::InheritPriority);
    m_initialised = true;
}

void LogBridge::uninit()
{
    writeQueuedLines();
    {
        QMutexLocker locker(&m_lock);
        if (m_recorder) {
            m_recorder->uninit();
            m_recorder.reset();
        }
        m_initialised = false;
        disconnect(this, &LogBridge::signal_logmsg, this, &LogBridge::slot_onLogmsg);
    }
    if (m_logThread && m_logThread->isRunning()) {
        m_logThread->quit();
        m_logThread->wait(kThreadStopWaitMs);
    }
}

void LogBridge::writeQueuedLines()
{
    // The last lines before a stop usually say why the program ends: let the
    // log thread write what is queued for it before the file closes. A stuck
    // log thread costs at most the wait the stop allows it.
    if (!m_initialised || !m_logThread || !m_logThread->isRunning()
        || QThread::currentThread() == m_logThread.get())
        return;
    auto written = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
            this, [written] { written->release(); }, Qt::QueuedConnection);
    written->tryAcquire(1, int(kThreadStopWaitMs));
}

bool LogBridge::dealLogMessage(QtMsgType type,
                               const QMessageLogContext &context,
                               const QString &message)
{
    if (!m_initialised)
        return false;
    const QString file = fromUtf8Str(context.file);
    if (isExclude(file))
        return true;
    m_queuedLines.fetch_add(1);
    emit signal_logmsg(type, message, makePrefix(file, context.line));
    return true;
}

bool LogBridge::isExclude(const QString &file)
{
    if (!gShowDetailLog)
        return false;
    for (const QLatin1String &source : kRecorderSources) {
        if (file.contains(source)) {
            reportErrorNextEvent(QStringLiteral("can-not-use-qdebug-in-record-module"));
            return true;
        }
    }
    return false;
}

void LogBridge::reportErrorNextEvent(const QString &text)
{
    QMetaObject::invokeMethod(
            this, [this, text] { reportError(text); }, Qt::QueuedConnection);
}

bool LogBridge::deliver(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_deliveriesInside.fetch_add(1);
    // Pairs with the destroyer clearing the instance before its destructor
    // counts the calls inside: either this call sees no instance, or the
    // destructor sees this call.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    LogBridge *bridge = instance();
    const bool taken = bridge && bridge->dealLogMessage(type, context, message);
    s_deliveriesInside.fetch_sub(1);
    return taken;
}

void LogBridge::flushForCrash()
{
    s_deliveriesInside.fetch_add(1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (LogBridge *bridge = instance()) {
        bridge->writeQueuedLines();
        if (bridge->m_lock.tryLock(kCrashLockWaitMs)) {
            if (bridge->m_recorder)
                bridge->m_recorder->flush();
            bridge->m_lock.unlock();
        }
    }
    s_deliveriesInside.fetch_sub(1);
}

QString LogBridge::logFileName(const QLocale &locale, const QDateTime &startTime)
{
    const bool readable
            = locale.language() == QLocale::English || locale.language() == QLocale::Chinese;
    const QString time
            = readable ? QLocale::c().toString(startTime, QStringLiteral("yyyy_MM_dd_hh_mm_ss"))
                       : QString::number(startTime.toMSecsSinceEpoch());
    return QStringLiteral("ovc_") + time + QStringLiteral(".txt");
}

QString LogBridge::makePrefix(const QString &file, int line)
{
    const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
    return QStringLiteral("[%1 %2][%3]")
            .arg(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1),
                 QString::number(line),
                 QString::number(threadId));
}

void LogBridge::setErrorReporter(ErrorReporter reporter)
{
    m_reportError = reporter;
}

void LogBridge::slot_onLogmsg(int type, QString message, const QString &prefix)
{
    QMutexLocker locker(&m_lock);
    writeLine(type, message, prefix);
    if (m_queuedLines.fetch_sub(1) == 1)
        flushWhenQueueEmpty();
}

void LogBridge::writeLine(int type, const QString &message, const QString &prefix)
{
    if (!m_recorder || !m_initialised)
        return;
    static const QString debug = QStringLiteral("DEBUG");
    static const QString warning = QStringLiteral("WARNING");
    static const QString critical = QStringLiteral("CRITICAL");
    static const QString fatal = QStringLiteral("FATAL");
    static const QString info = QStringLiteral("INFO");
    const QString *level = nullptr;
    switch (type) {
    case QtDebugMsg:
        level = &debug;
        break;
    case QtWarningMsg:
        level = &warning;
        break;
    case QtCriticalMsg:
        if (!m_reporting)
            reportErrorNextEvent(message);
        level = &critical;
        break;
    case QtFatalMsg:
        level = &fatal;
        break;
    case QtInfoMsg:
        if (!gShowDetailLog)
            return;
        level = &info;
        break;
    default:
        return;
    }
    m_recorder->record(*level, message, prefix);
    m_unflushed = true;
}

// The log thread has caught up: what it wrote goes to the file now, unless the
// last flush was less than a second ago; then it goes when that second is up.
void LogBridge::flushWhenQueueEmpty()
{
    if (!m_unflushed || m_flushPending)
        return;
    const qint64 sinceFlush = m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : kMinFlushIntervalMs;
    if (sinceFlush >= kMinFlushIntervalMs) {
        flushNow();
        return;
    }
    m_flushPending = true;
    QTimer::singleShot(kMinFlushIntervalMs - sinceFlush, this, [this] {
        QMutexLocker locker(&m_lock);
        m_flushPending = false;
        if (m_unflushed)
            flushNow();
    });
}

void LogBridge::flushNow()
{
    if (m_recorder)
        m_recorder->flush();
    m_unflushed = false;
    m_sinceFlush.start();
}

// On the log thread. A report that itself logs a critical line must not start
// another report: that would loop for as long as the program runs.
void LogBridge::reportError(const QString &text)
{
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    m_reportError(QStringLiteral("common"), QStringLiteral("1"), text, QString());
}
