#pragma once

#include <QObject>

/*
 * The one store of the student ranking, filled from the hub's rank signals
 * once initialize() has run. Here only the calls the class board and the main
 * window make; the store and its page come with the ranking's own work.
 */
class StudentRankDatas : public QObject
{
    Q_OBJECT

public:
    // Starts taking the hub's rank updates.
    void initialize() {}
    // Empties the store and stops the updates.
    void reset() {}
};

// The one store, made on first use and never deleted.
inline StudentRankDatas *getStudentRankDatas()
{
    static StudentRankDatas *datas = new StudentRankDatas;
    return datas;
}
