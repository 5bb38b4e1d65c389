#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

/*
 * Captures every Qt log message while it lives, from any thread, and hands
 * the earlier handler back when it goes, unless another has replaced it
 * meanwhile. One at a time.
 */
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();

    QStringList messages() const;
    int count(const QString &fragment) const;
    // Only the messages of that level.
    int count(const QString &fragment, QtMsgType type) const;
    bool contains(const QString &fragment) const { return count(fragment) > 0; }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    mutable QMutex m_mutex;
    QStringList m_messages;
    QList<QtMsgType> m_types;
    QtMessageHandler m_previous = nullptr;
};
