#include "zegostreamsession.h"

#include "adapter/imsession/streamcontrolmessages.h"
#include "report/modules/reportchannelinfo.h"
#include "utils/json.h"
#include "zegoenginelog.h"

void ZegoStreamSession::publishStream(const QString &channelId, const QString &streamId)
{
    const QString text = StreamControlMessages::zegoPublishStream(channelId, streamId);
    sendStreamText(text, QString());
    qCInfo(lcZego).noquote() << "ZegoStreamSession::publishStream: " + text;
}

void ZegoStreamSession::stopPublishStream(const QString &channelId, const QString &streamId)
{
    const QString text = StreamControlMessages::zegoStopPublishStream(channelId, streamId);
    sendStreamText(text, QString());
    qCInfo(lcZego).noquote() << "ZegoStreamSession::stopPublishStream: " + text;
}

void ZegoStreamSession::onUserJoined(const QString &userId, const QString &actorType)
{
    DefaultStreamSession::onUserJoined(userId, actorType);
    emit signal_userJoined(userId);
}

void ZegoStreamSession::processReceivedMessage(const QString &message)
{
    Json reader(message);
    const QString api = reader.getString(QStringLiteral("api"));
    if (api == QLatin1String("zego_publishStream")) {
        const QString channelId = reader.getString(QStringLiteral("channelId"));
        const QString streamId = reader.getString(QStringLiteral("streamId"));
        emit signal_streamPublished(channelId, streamId);
        ReportChannelInfo::reportRecvKeyMsg(QStringLiteral("zegopublish"),
                                            streamId,
                                            QStringLiteral("channelid-") + channelId
                                                    + QStringLiteral(",streamid-") + streamId);
    } else if (api == QLatin1String("zego_stopPublishStream")) {
        emit signal_streamStopped(reader.getString(QStringLiteral("channelId")),
                                  reader.getString(QStringLiteral("streamId")));
    } else {
        DefaultStreamSession::processReceivedMessage(message);
    }
}
