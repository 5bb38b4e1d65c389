#include "logcapture.h"

#include "utils/credentialmask.h"

#include <QMutexLocker>

namespace {
// Threads log while a capture comes and goes: the handler reads the current
// capture under this lock, so that it never appends to one being destroyed.
QBasicMutex g_currentLock;
LogCapture *g_current = nullptr;
} // namespace

LogCapture::LogCapture()
{
    {
        QMutexLocker locker(&g_currentLock);
        Q_ASSERT(!g_current);
        g_current = this;
    }
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    // The earlier handler goes back only while ours is still installed: QtTest
    // puts its own predecessor back when its run ends, and a capture that
    // outlives the run must not bring back QtTest's handler, which aborts once
    // its loggers are closed. The default handler stands in while we look.
    const QtMessageHandler installed = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(installed == &LogCapture::handler ? m_previous : installed);
    QMutexLocker locker(&g_currentLock);
    g_current = nullptr;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker currentLocker(&g_currentLock);
    if (!g_current)
        return;
    QMutexLocker locker(&g_current->m_mutex);
    // What the client's log would hold of it.
    g_current->m_messages.append(maskForeignLogMessage(context.category, message));
    g_current->m_types.append(type);
}

QStringList LogCapture::messages() const
{
    QMutexLocker locker(&m_mutex);
    return m_messages;
}

int LogCapture::count(const QString &fragment) const
{
    QMutexLocker locker(&m_mutex);
    int found = 0;
    for (const QString &message : m_messages)
        found += message.contains(fragment) ? 1 : 0;
    return found;
}

int LogCapture::count(const QString &fragment, QtMsgType type) const
{
    QMutexLocker locker(&m_mutex);
    int found = 0;
    for (int i = 0; i < m_messages.size(); ++i)
        found += m_types.at(i) == type && m_messages.at(i).contains(fragment) ? 1 : 0;
    return found;
}

void LogCapture::clear()
{
    QMutexLocker locker(&m_mutex);
    m_messages.clear();
    m_types.clear();
}
