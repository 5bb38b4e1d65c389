#pragma once

#include <QString>

/*
 * Small facts about the current run that many modules share; memory only.
 * Owned by ClientContext.
 */
class RunTimeState
{
public:
    void saveCurRoomid(const QString &roomId) { m_roomId = roomId; }
    QString getSavedRoomid() const { return m_roomId; }
    void setTeacherOnline(bool online, const QString &) { m_teacherOnline = online; }
    bool isTeacherOnline() const { return m_teacherOnline; }

private:
    QString m_roomId;
    bool m_teacherOnline = false;
};
