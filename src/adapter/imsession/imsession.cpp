#include "imsession.h"

ImSession *ImSession::imSession = nullptr;

bool ImSession::join(const QString &actorId,
                     const QString &actorName,
                     const QString &actorType,
                     const QString &appId,
                     const QString &roomId)
{
    m_actorId = actorId;
    m_actorName = actorName;
    m_actorType = actorType;
    m_appId = appId;
    m_roomId = roomId;
    m_requestCounter = 0;
    return true;
}
