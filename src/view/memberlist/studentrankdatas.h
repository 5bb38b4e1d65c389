#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// One student's line of the ranking.
struct StudentRankData
{
    QString uid;
    QString uname;
    QString avatar;
    int reward = 0;
};

/*
 * The one store of the student ranking, filled from the hub's rank signals
 * once initialize() has run. A stored reward never goes down until reset():
 * late or repeated score messages cannot take stars away. GUI thread.
 */
class StudentRankDatas : public QObject
{
    Q_OBJECT

public:
    // Starts taking the hub's rank updates; a second call does nothing.
    void initialize();
    // Empties the store and stops the updates. Pages listening to
    // notifyRewardChanged stay connected.
    void reset();
    // The ranking for the page: {"list": [{uid, uname, avatar, reward}...]}
    // in user id order, indented, students the user manager knows only.
    QString toJsonStr() const;

    bool isInitialized() const { return m_initialized; }

public Q_SLOTS:
    void updateStudentRankData(QString uid, QString avatar, QString uname, int irewardNum);
    void updateStudentRankData(QString uid, int irewardNum);

Q_SIGNALS:
    // After every update, also one that changed nothing.
    void notifyRewardChanged();

private:
    QMap<QString, StudentRankData> m_rankMap;
    bool m_initialized = false;
};

// The one store, made on first use and never deleted.
StudentRankDatas *getStudentRankDatas();
