#include "runtimestate.h"

#include "clientcontextaccess.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/utility.h"

#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcRunTimeState, "classdesk.model")

namespace {

// The hub's teacher signals are for the other participants only.
bool isNonTeacherClient()
{
    const User *user = appcontext::currentUser();
    return user && !user->isTeacher();
}

} // namespace

QString RunTimeState::getJoinedRoomId() const
{
    if (m_joinedRoomIds.isEmpty())
        return QStringLiteral("undef");
    return QStringList(m_joinedRoomIds.values()).join(QLatin1Char('_'));
}

int RunTimeState::getTimeSpanFromEnterRoom() const
{
    if (!enterRoomTime.isValid())
        return 0;
    return getTimeSpan(enterRoomTime, m_clock());
}

void RunTimeState::setTimetableLoaded()
{
    timetableLoaded = true;
    qCDebug(lcRunTimeState) << "Timetable loaded";
}

void RunTimeState::setTeacherOnline(bool online, const QString &reason)
{
    if (online != m_teacherOnline && isNonTeacherClient()) {
        NotificationCenter *hub = NotificationCenter::instance();
        if (online)
            Q_EMIT hub->signal_TeacherJoin();
        else if (reason == QLatin1String("logout"))
            Q_EMIT hub->signal_TeacherLeave();
        else if (reason == QLatin1String("offline"))
            Q_EMIT hub->signal_TeacherOffLine();
    }
    m_teacherOnline = online;
}

void RunTimeState::setJoinLeaveMatchTag()
{
    m_joinLeaveMatchTag = QString::number(QDateTime::currentMSecsSinceEpoch());
}
