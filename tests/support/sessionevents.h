#pragma once

#include <mediacore.h>

#include <QMutex>
#include <QStringList>

/*
 * A media core session's events as lines a test waits on ("opened 0",
 * "published <id> 0", "playing <id> 0", "first frame <id>", "removed <id>"),
 * taken from the session's threads.
 */
struct SessionEvents
{
    QMutex mutex;
    QStringList lines;

    MediaCore::Events events()
    {
        MediaCore::Events events;
        events.opened = [this](MediaCore::Code code) {
            add(QStringLiteral("opened %1").arg(code));
        };
        events.published = [this](const QString &id, MediaCore::Code code, const QString &) {
            add(QStringLiteral("published %1 %2").arg(id).arg(code));
        };
        events.playing = [this](const QString &id, MediaCore::Code code, const QString &) {
            add(QStringLiteral("playing %1 %2").arg(id).arg(code));
        };
        events.firstFrame = [this](const QString &id) {
            add(QStringLiteral("first frame %1").arg(id));
        };
        events.removed = [this](const QString &id) {
            add(QStringLiteral("removed %1").arg(id));
        };
        return events;
    }
    void add(const QString &line)
    {
        QMutexLocker locker(&mutex);
        lines.append(line);
    }
    bool has(const QString &line)
    {
        QMutexLocker locker(&mutex);
        return lines.contains(line);
    }
};
