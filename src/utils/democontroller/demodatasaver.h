#pragma once

#include <QString>

/*
 * Keeps the class record of a demonstration run beside the program, so that
 * simulated students can join the class a teacher's client joined. Only with
 * the demonstration-data switch on. GUI thread.
 */
class DemoDataSaver
{
public:
    // Writes the record, as the start page passed it, to "classentry.txt"
    // when the switch is on and the current user is a teacher.
    static void saveClassInfoIfSet(const QString &classJson);
    // The saved record when the switch is on; empty otherwise.
    static QString getClassInfoIfSet();
    // The file of that name in the program's folder.
    static QString getLocalFilePath(const QString &name);
};
