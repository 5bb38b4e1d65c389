#include "logbridge.h"

#include "utils/clientlog/FileLogRecorder.h"
#include "utils/clientlog/FileWriter.h"
#include "utils/clientlog/LogRecorder.h"
#include "utils/clientlog/linechunks.h"
#include "utils/clientlog/linequeues.h"
#include "utils/clientlog/logtls.h"
#include "utils/utility.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// uninit() waits this long for the log thread; the destructor waits for good.
constexpr unsigned long kLogBridgeThreadStopWaitMs = 2000;
// Under steady logging the file is flushed at most this often.
constexpr qint64 kMinFlushIntervalMs = 1000;
// The crash handler waits this long for the file's lock: a crashed thread may
// hold it for good.
constexpr std::chrono::milliseconds kCrashLockWait{1000};

// The log writer's own sources, recognised by their file names.
const QLatin1String kRecorderSources[] = {QLatin1String("FileLogRecorder.cpp"),
                                          QLatin1String("FileWriter.cpp"),
                                          QLatin1String("LogRecorder.cpp")};

// The length as text of UTF-8 bytes: one unit for each character, two for
// one outside the basic plane.
int utf16Length(const char *bytes, int size)
{
    int units = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = uchar(bytes[i]);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

// The text in UTF-8 as QString::toUtf8() writes it, a surrogate without its
// pair as '?', at out; returns the end. Needs three bytes per unit.
char *appendUtf8(char *out, const QString &text)
{
    const ushort *unit = text.utf16();
    const ushort *const end = unit + text.size();
#ifdef __SSE2__
    // Log text is mostly ASCII: sixteen units at a time while it is, in one
    // store rather than sixteen.
    const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
    while (end - unit >= 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(unit + 8));
        const __m128i outside = _mm_and_si128(_mm_or_si128(low, high), nonAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(low, high));
        unit += 16;
        out += 16;
    }
#endif
    for (; unit != end; ++unit) {
        const uint u = *unit;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
            const uint c = QChar::surrogateToUcs4(ushort(u), *++unit);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// The calling thread's id in decimal, formed once per thread: it goes in
// front of every line the thread logs.
struct ThreadIdText
{
    char text[20];
    int size = 0;
};

const ThreadIdText &logBridgeThreadIdText()
{
    thread_local const ThreadIdText id CLASSDESK_LOG_TLS = [] {
        ThreadIdText formed;
        const auto threadId = reinterpret_cast<quintptr>(QThread::currentThreadId());
        formed.size = int(std::to_chars(formed.text, std::end(formed.text), threadId).ptr
                          - formed.text);
        return formed;
    }();
    return id;
}

// The level's name in the file; null for a kind of message the file leaves out.
const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    case QtInfoMsg:
        return "INFO";
    }
    return nullptr;
}

} // namespace

// One block per line, from the logging thread's chunk: the bytes for the file
// follow the structure.
struct LogBridge::QueuedLine : LineQueues::Line
{
    QtMsgType type = QtDebugMsg;
    // The whole line in UTF-8, line feed included, or for an encrypted file
    // its record (FileWriter::sealRecord()): the size of the bytes; -1 for a
    // line that could not be sealed.
    int size = 0;
    // The line's length as text.
    int utf16Length = 0;
    bool sealed = false;
    // Critical lines only: the message, for the error report.
    QString message;

    char *bytes() { return reinterpret_cast<char *>(this + 1); }
};

namespace {

// Set on the log thread as it starts. Read for every line: cheaper than
// asking Qt for the current thread and the bridge's.
thread_local bool t_onLogThread CLASSDESK_LOG_TLS = false;

// Posted to the bridge to wake its thread: the bridge writes the lines queued
// before any event it receives.
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());

/*
 * The calls inside deliver() and flushForCrash(), which the destructor waits
 * out. Counted per thread on cache lines of their own: with one counter,
 * threads logging at once would fight over it three times a line.
 */
struct alignas(64) DeliveryCount
{
    std::atomic<int> inside{0};
};
constexpr int kDeliveryCounts = 16;
DeliveryCount s_deliveryCounts[kDeliveryCounts];

std::atomic<int> &deliveryCountOfThisThread()
{
    static std::atomic<unsigned> nextCount{0};
    thread_local std::atomic<int> &count CLASSDESK_LOG_TLS
            = s_deliveryCounts[nextCount.fetch_add(1, std::memory_order_relaxed) % kDeliveryCounts]
                      .inside;
    return count;
}

bool anyDeliveryInside()
{
    for (const DeliveryCount &count : s_deliveryCounts) {
        if (count.inside.load() != 0)
            return true;
    }
    return false;
}

// Counts the call as inside while it lives.
class DeliveryScope
{
public:
    DeliveryScope()
        : m_count(deliveryCountOfThisThread())
    {
        m_count.fetch_add(1);
        // Pairs with the destroyer clearing the instance before its
        // destructor looks at the counts: either this call sees no instance,
        // or the destructor sees this call.
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    ~DeliveryScope() { m_count.fetch_sub(1); }
    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

private:
    std::atomic<int> &m_count;
};

std::atomic<LogBridge::ErrorReporter> &logBridgeDefaultReporter()
{
    static std::atomic<LogBridge::ErrorReporter> reporter{nullptr};
    return reporter;
}

} // namespace

void LogBridge::setDefaultErrorReporter(ErrorReporter reporter)
{
    logBridgeDefaultReporter().store(reporter);
}

LogBridge::LogBridge()
    : m_reportError(logBridgeDefaultReporter().load())
    , m_reader(&LogBridge::releaseLines)
{}

LogBridge::~LogBridge()
{
    uninit();
    // Never delete a running thread: a stuck one is waited for here.
    if (m_logThread)
        m_logThread->wait();
    while (anyDeliveryInside())
        QThread::yieldCurrentThread();
    m_reader.discardAll();
}

void LogBridge::init()
{
    if (m_initialised || m_logThread)
        return;
    auto recorder = std::make_unique<LogRecorder>();
    recorder->init(logFileName(QLocale::system(), QDateTime::currentDateTime()));
    {
        const std::lock_guard<std::recursive_timed_mutex> locker(m_lock);
        m_sealLines = recorder->isEncrypted();
        m_recorder = std::move(recorder);
    }
    m_logThread = std::make_unique<QThread>();
    m_logThread->setObjectName(QStringLiteral("classdesk.log"));
    connect(
            m_logThread.get(),
            &QThread::started,
            this,
            [] { t_onLogThread = true; },
            Qt::DirectConnection);
    moveToThread(m_logThread.get());
    m_logThread->start(QThread::InheritPriority);
    m_initialised = true;
}

void LogBridge::uninit()
{
    writeQueuedLines();
    {
        const std::lock_guard<std::recursive_timed_mutex> locker(m_lock);
        if (m_recorder) {
            m_recorder->uninit();
            m_recorder.reset();
        }
        m_initialised = false;
    }
    if (m_logThread && m_logThread->isRunning()) {
        m_logThread->quit();
        m_logThread->wait(kLogBridgeThreadStopWaitMs);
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
    written->tryAcquire(1, int(kLogBridgeThreadStopWaitMs));
}

bool LogBridge::dealLogMessage(QtMsgType type,
                               const QMessageLogContext &context,
                               const QString &message)
{
    if (!m_initialised)
        return false;
    if (gShowDetailLog && isExclude(fromUtf8Str(context.file)))
        return true;
    QueuedLinePtr line = formLine(type, context, message, m_sealLines);
    if (!t_onLogThread) {
        queueLine(std::move(line));
        return true;
    }
    // The log thread's own lines, a report's included, are written before it
    // goes on: a report in progress then knows them as its own.
    const std::lock_guard<std::recursive_timed_mutex> locker(m_lock);
    writeLine(*line);
    if (m_recorder)
        m_recorder->writeOut();
    // Else the coming batch flushes.
    if (!m_wakePending.load(std::memory_order_relaxed))
        flushWhenQueueEmpty();
    return true;
}

LogBridge::QueuedLinePtr LogBridge::formLine(QtMsgType type,
                                             const QMessageLogContext &context,
                                             const QString &message,
                                             bool seal)
{
    const char *file = context.file ? context.file : "";
    const char *slash = std::strrchr(file, '/');
    const char *fileName = slash ? slash + 1 : file;
    // The prefix's numbers take 32 bytes at most, a unit of text 3.
    const size_t capacity = FileLogRecorder::kLineHeadBytes + std::strlen(fileName) + 40
                            + 3 * size_t(message.size()) + 1
                            + (seal ? FileWriter::RecordRoomBytes : 0);
    QueuedLinePtr line(new (LineChunks::allocate(sizeof(QueuedLine) + capacity)) QueuedLine);
    line->type = type;
    line->sealed = seal;
    if (type == QtCriticalMsg)
        line->message = message;
    const char *level = levelName(type);
    // A record's length goes in front of the text once it is encrypted.
    char *const text = line->bytes() + (seal ? FileWriter::RecordHeaderBytes : 0);
    char *const headEnd = FileLogRecorder::writeLineHead(text, level ? level : "");
    char *const prefixEnd = writePrefix(headEnd, fileName, context.line);
    char *end = appendUtf8(prefixEnd, message);
    // The level and the time are ASCII: one unit per byte.
    int units
            = int(headEnd - text) + utf16Length(headEnd, int(prefixEnd - headEnd)) + message.size();
    if (end[-1] != '\n') {
        *end++ = '\n';
        ++units;
    }
    line->size = int(end - text);
    line->utf16Length = units;
    // Encrypting here spreads the cipher's work over the threads that log.
    if (seal)
        line->size = FileWriter::sealRecord(line->bytes(), line->size);
    LineChunks::shrinkLatest(line.get(), sizeof(QueuedLine) + size_t(qMax(line->size, 0)));
    return line;
}

char *LogBridge::writePrefix(char *out, const char *file, int line)
{
    if (!file)
        file = "";
    const char *slash = std::strrchr(file, '/');
    const char *fileName = slash ? slash + 1 : file;
    const size_t fileNameSize = std::strlen(fileName);
    *out++ = '[';
    out = std::copy_n(fileName, fileNameSize, out);
    *out++ = ' ';
    out = std::to_chars(out, out + 11, line).ptr;
    *out++ = ']';
    *out++ = '[';
    const ThreadIdText &threadId = logBridgeThreadIdText();
    out = std::copy_n(threadId.text, threadId.size, out);
    *out++ = ']';
    return out;
}

void LogBridge::QueuedLineDeleter::operator()(QueuedLine *line) const
{
    line->~QueuedLine();
    LineChunks::release(line);
}

// Any thread but the log thread. The wake-up flag is only read while a
// wake-up is pending, which it is whenever lines come faster than the log
// thread writes them.
void LogBridge::queueLine(QueuedLinePtr line)
{
    LineQueues::queue(line.release());
    if (!m_wakePending.load(std::memory_order_seq_cst))
        wakeLogThread();
}

void LogBridge::wakeLogThread()
{
    if (!m_wakePending.exchange(true, std::memory_order_seq_cst))
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
}

void LogBridge::releaseLines(LineQueues::Line *const *lines, std::size_t count)
{
    LineChunks::Releaser released;
    for (std::size_t i = 0; i < count; ++i) {
        auto *line = static_cast<QueuedLine *>(lines[i]);
        line->~QueuedLine();
        released.release(line);
    }
}

bool LogBridge::event(QEvent *event)
{
    if (m_logThread && QThread::currentThread() == m_logThread.get())
        writeQueuedBatch();
    return event->type() == kWakeEvent || QObject::event(event);
}

// On the log thread: writes what was queued before the batch began, oldest
// first. Lines queued meanwhile wake the thread again: each batch is an event
// of its own, and timers and reports run in between.
void LogBridge::writeQueuedBatch()
{
    const std::lock_guard<std::recursive_timed_mutex> locker(m_lock);
    // Before the batch begins: a line queued after this look wakes the thread
    // anew, unless the batch takes it.
    m_wakePending.store(false, std::memory_order_seq_cst);
    for (LineQueues::Line *line : m_reader.take())
        writeLine(*static_cast<QueuedLine *>(line));
    m_reader.release();
    if (m_recorder)
        m_recorder->writeOut();
    if (m_reader.leftLines())
        wakeLogThread();
    else
        flushWhenQueueEmpty();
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
    const DeliveryScope inside;
    LogBridge *bridge = instance();
    return bridge && bridge->dealLogMessage(type, context, message);
}

void LogBridge::flushForCrash()
{
    const DeliveryScope inside;
    if (LogBridge *bridge = instance()) {
        bridge->writeQueuedLines();
        if (bridge->m_lock.try_lock_for(kCrashLockWait)) {
            if (bridge->m_recorder)
                bridge->m_recorder->flush();
            bridge->m_lock.unlock();
        }
    }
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
    const QByteArray fileName = file.toUtf8();
    QByteArray prefix(fileName.size() + 40, Qt::Uninitialized);
    const char *end = writePrefix(prefix.data(), fileName.constData(), line);
    return QString::fromUtf8(prefix.constData(), int(end - prefix.constData()));
}

void LogBridge::setErrorReporter(ErrorReporter reporter)
{
    m_reportError = reporter;
}

void LogBridge::writeLine(QueuedLine &line)
{
    if (!m_recorder || !m_initialised || !levelName(line.type))
        return;
    if (line.type == QtInfoMsg && !gShowDetailLog)
        return;
    if (line.type == QtCriticalMsg && !m_reporting)
        reportErrorNextEvent(line.message);
    if (!line.sealed)
        m_recorder->record(line.bytes(), line.size, line.utf16Length);
    else if (line.size >= 0)
        m_recorder->recordSealed(line.bytes(), line.size, line.utf16Length);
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
        const std::lock_guard<std::recursive_timed_mutex> locker(m_lock);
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
    if (!m_reportError)
        return;
    const QScopedValueRollback<bool> reporting(m_reporting, true);
    m_reportError(QStringLiteral("common"), QStringLiteral("1"), text, QString());
}
