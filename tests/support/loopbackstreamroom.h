#pragma once

#include "adapter/imsession/defaultstreamsession.h"
#include "loopbackimsession.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

/*
 * The current in-class and stream sessions of a client logged in as one
 * user, in the stream room "room1" with sending on: a loopback in-class
 * session that records what it is handed, and a real stream session over
 * it. Installed as ImSession::imSession and StreamContext::streamSession
 * while it lives; the shared stream memo is emptied when it goes. The stream
 * session it stood in for (a running engine's own) is put back then, so
 * that the engine's shutdown still frees it.
 */
class LoopbackStreamRoom
{
public:
    LoopbackStreamRoom(const QString &userId, const QString &userType);
    ~LoopbackStreamRoom();
    LoopbackStreamRoom(const LoopbackStreamRoom &) = delete;
    LoopbackStreamRoom &operator=(const LoopbackStreamRoom &) = delete;

    // Hands a text to the stream session as if the channel had brought it.
    void receive(const QString &message) { stream.processReceivedMessage(message); }
    // The messages of that api handed to the in-class session, parsed.
    QList<QJsonObject> sent(const QString &api) const;

    LoopbackImSession im;
    DefaultStreamSession stream;

private:
    QPointer<StreamSession> m_replacedStream;
};
