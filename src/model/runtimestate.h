#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>

/*
 * Facts of the current run that many modules share and none owns. Memory
 * only; one instance, owned by the application context. GUI thread.
 */
class RunTimeState
{
public:
    RunTimeState() = default;
    RunTimeState(const RunTimeState &) = delete;
    RunTimeState &operator=(const RunTimeState &) = delete;

    bool isMsgChannelConnect() const { return m_msgChannelConnected; }
    void setMsgChannelConnect(bool connected) { m_msgChannelConnected = connected; }

    void addJoinedRoomId(const QString &roomId) { m_joinedRoomIds.insert(roomId); }
    // The joined room ids joined by "_", or "undef" when there are none.
    QString getJoinedRoomId() const;

    void saveCurRoomid(const QString &roomId) { m_currentRoomId = roomId; }
    QString getSavedRoomid() const { return m_currentRoomId; }

    // Milliseconds since entering the class room, saturated to the int range;
    // 0 while not in a class room.
    int getTimeSpanFromEnterRoom() const;
    // The wall clock, unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    void setTimetableLoaded();

    // Announces a teacher joining, leaving ("logout") or dropping ("offline")
    // on the hub, on a change only and only on a client whose user is not
    // the teacher.
    void setTeacherOnline(bool online, const QString &reason);
    bool isTeacherOnline() const { return m_teacherOnline; }

    // Pairs the report of entering a room with the report of leaving it.
    void setJoinLeaveMatchTag();
    QString getJoinLeaveMatchTag() const { return m_joinLeaveMatchTag; }
    void resetJoinLeaveMatchTag() { m_joinLeaveMatchTag.clear(); }

    QDateTime enterRoomTime;
    bool timetableLoaded = false;
    QString lastEndClassId;
    bool chargingRoom = false;
    bool enteredRoom = false;

private:
    bool m_msgChannelConnected = false;
    QSet<QString> m_joinedRoomIds;
    QString m_currentRoomId;
    bool m_teacherOnline = false;
    QString m_joinLeaveMatchTag;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
};
