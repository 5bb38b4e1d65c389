#pragma once

#include <QObject>

/*
 * Clears out old blackboard caches. The teacher's board caches the pages of
 * a class under "blackboard_writing/<class id>/..." in the data folder; once
 * a class folder has not been read for more than the expiry, init() deletes
 * it. One instance per program, made on first use; GUI thread.
 */
class BlackBoardSaveManager : public QObject
{
    Q_OBJECT

public:
    // The single instance, made on first use.
    static BlackBoardSaveManager *Instance();
    // Deletes the class folders last read more than the expiry's days ago.
    // Only the first level is looked at; plain files there stay.
    void init();
    // Deletes the single instance when it exists.
    static void Destroy();

    int expiryDays() const { return m_expiryDays; }

private:
    BlackBoardSaveManager();

    static BlackBoardSaveManager *s_instance;
    int m_expiryDays;
};
