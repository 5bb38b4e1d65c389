#pragma once

#include <QObject>

/*
 * Saves the blackboard pages of a class. Not built yet: the main window makes
 * the saver at start-up, and init() starts nothing. GUI thread.
 */
class BlackBoardSaveManager : public QObject
{
    Q_OBJECT

public:
    // The single instance, made on first use.
    static BlackBoardSaveManager *Instance();
    // Prepares the saver; nothing to prepare yet.
    void init() {}
    // Deletes the single instance when it exists.
    static void Destroy();

private:
    static BlackBoardSaveManager *s_instance;
};
