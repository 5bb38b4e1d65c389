#pragma once

#include <QObject>
#include <QString>

/*
 * The stream session of the current engine: the in-class messages about
 * streams, devices and the media room. The engine that is up keeps its
 * session in StreamContext::streamSession. The in-class session drives it
 * through the operations below; the base does nothing with them.
 */
class StreamSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Leaves the stream signalling of the class (every leave of the room).
    virtual void close() {}
    virtual void onUserJoined(const QString & /*userId*/, const QString & /*actorType*/) {}
    virtual void onUserLeft(const QString & /*userId*/) {}
    // Whether the session may send its own stream messages.
    virtual void onEnableSend(bool /*enabled*/) {}
    // Announces the own streams again to a user who joined.
    virtual void sendCachedStreamInfo(const QString & /*userId*/, bool /*reset*/) {}
    virtual void sendSyncStateMsg(const QString & /*userId*/) {}
    // Every received in-class message, after the in-class session's dispatch.
    virtual void processReceivedMessage(const QString & /*message*/) {}
    virtual void processControlMessage(int /*kind*/, const QString & /*message*/) {}
};
