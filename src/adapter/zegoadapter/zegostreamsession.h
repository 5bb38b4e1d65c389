#pragma once

#include "adapter/imsession/defaultstreamsession.h"

/*
 * The stream session while the ZEGO engine runs: the default session plus
 * the ZEGO stream announcements. A participant that starts publishing a ZEGO
 * stream tells the room, and every receiver turns the announcement into a
 * signal that makes its engine play (or stop) the stream. GUI thread only.
 */
class ZegoStreamSession : public DefaultStreamSession
{
    Q_OBJECT

public:
    // Tell the whole room that this client publishes, or stopped publishing,
    // the stream in the engine's room.
    void publishStream(const QString &channelId, const QString &streamId);
    void stopPublishStream(const QString &channelId, const QString &streamId);

    void onUserJoined(const QString &userId, const QString &actorType) override;
    void processReceivedMessage(const QString &message) override;

signals:
    void signal_streamPublished(QString channelId, QString streamId);
    void signal_streamStopped(QString channelId, QString streamId);
    void signal_userJoined(QString userId);
};
