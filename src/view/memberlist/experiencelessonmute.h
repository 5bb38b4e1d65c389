#pragma once

#include "model/statelocalsaver.h"

#include <QString>

/*
 * Whether the whole class is muted in chat in an experience lesson, where no
 * chat message leaves the client: the member-list bridge writes it when the
 * teacher mutes or unmutes, the member-list view reads it after each page
 * load to show the same state again. Kept in memory for the current class.
 */
namespace ExperienceLessonMute {

inline const QString kKey = QStringLiteral("experienceLessonAllMuted");

inline void save(bool allMuted)
{
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        saver->saveDataInMemory(
                kKey, allMuted ? QStringLiteral("true") : QStringLiteral("false"), true);
}

// False (sending allowed) until the teacher has muted the class.
inline bool isAllMuted()
{
    const StateLocalSaver *saver = StateLocalSaver::instance();
    return saver && saver->getDataInMemory(kKey) == QLatin1String("true");
}

} // namespace ExperienceLessonMute
