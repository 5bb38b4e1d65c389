#pragma once

#include <QObject>

/*
 * Saves the blackboard pages of a class. Not built yet: nothing creates the
 * saver, so Destroy() finds nothing to free. GUI thread.
 */
class BlackBoardSaveManager : public QObject
{
    Q_OBJECT

public:
    // Deletes the single instance when it exists.
    static void Destroy();

private:
    static BlackBoardSaveManager *s_instance;
};
