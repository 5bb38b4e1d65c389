#include "scribble/windows/scribblenotifyback.h"

#include "scribble/windows/scribbleroom.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScribbleNotify, "classdesk.scribble.room")

void ScribbleNotifyBack::notifyShowArea(const QString &docId, int page)
{
    if (m_room)
        m_room->onNotifyShowArea(docId, page);
}

void ScribbleNotifyBack::notifyCreateArea(const QString &docId)
{
    if (m_room)
        m_room->onNotifyCreateArea(docId);
}

void ScribbleNotifyBack::notifyEnterRoom(int userId)
{
    if (m_room)
        qCInfo(lcScribbleNotify).noquote() << "ScribbleRoom::notifyEnterRoom:" << userId;
}

void ScribbleNotifyBack::notifyExitRoom(int userId)
{
    if (m_room)
        qCInfo(lcScribbleNotify).noquote() << "ScribbleRoom::notifyExitRoom,userid:" << userId;
}

void ScribbleNotifyBack::notifyAuthorize(Scribble::Permission permission)
{
    if (m_room)
        qCInfo(lcScribbleNotify).noquote() << "ScribbleRoom:::notifyAuthorize:" << permission;
}

void ScribbleNotifyBack::NotifyRoomErrorInfo(const QString &text)
{
    if (m_room)
        m_room->onNotifyRoomErrorInfo(text);
}

void ScribbleNotifyBack::notifyDisconnection()
{
    if (m_room)
        m_room->onNotifyDisconnection();
}

void ScribbleNotifyBack::notifyConnection()
{
    if (m_room)
        m_room->onNotifyConnection();
}
