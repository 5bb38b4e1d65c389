#include "vlcqt/vlcinstance.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QVector>

#include <vlc/vlc.h>

#include <cstdarg>
#include <cstdio>

namespace {
Q_LOGGING_CATEGORY(lcVlc, "classdesk.vlc")

// libVLC's log hook, called on its threads.
void forwardMessage(void *data, int level, const libvlc_log_t *, const char *format, va_list args)
{
    const auto least = *static_cast<const Vlc::LogLevel *>(data);
    if (level < least)
        return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    if (level >= LIBVLC_ERROR)
        qCWarning(lcVlc, "%s", text);
    else
        qCDebug(lcVlc, "%s", text);
}

} // namespace

VlcInstance::VlcInstance(const QStringList &args, QObject *parent)
    : QObject(parent)
{
    QVector<QByteArray> encoded;
    for (const QString &arg : args)
        encoded << arg.toLocal8Bit();
    QVector<const char *> argv;
    for (const QByteArray &arg : encoded)
        argv << arg.constData();
    m_core = libvlc_new(argv.size(), argv.constData());
    if (!m_core)
        qCWarning(lcVlc) << "libVLC did not start with" << args;
}

VlcInstance::~VlcInstance()
{
    if (m_core) {
        libvlc_log_unset(m_core);
        libvlc_release(m_core);
    }
}

void VlcInstance::setLogLevel(Vlc::LogLevel level)
{
    if (!m_core)
        return;
    // The hook reads the level on libVLC's threads: change it only while
    // no hook is set.
    libvlc_log_unset(m_core);
    m_logLevel = level;
    if (level < Vlc::DisabledLevel)
        libvlc_log_set(m_core, forwardMessage, &m_logLevel);
    else
        libvlc_log_set(
                m_core, [](void *, int, const libvlc_log_t *, const char *, va_list) {}, nullptr);
}
