#include "runtimestate.h"

#include <QStringList>

QString RunTimeState::getJoinedRoomId() const
{
    if (m_joinedRoomIds.isEmpty())
        return QStringLiteral("undef");
    return QStringList(m_joinedRoomIds.values()).join(QLatin1Char('_'));
}
