#pragma once

#include <QSet>
#include <QString>

/*
 * Facts of the current run, in memory only. Least form for the log upload;
 * the class data model builds it out.
 */
class RunTimeState
{
public:
    void addJoinedRoomId(const QString &id) { m_joinedRoomIds.insert(id); }
    // "undef" before any room was joined, else the ids joined with "_".
    QString getJoinedRoomId() const;

private:
    QSet<QString> m_joinedRoomIds;
};
