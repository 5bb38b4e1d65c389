#include "qxstreamsession.h"

#include "adapter/imsession/imsession.h"
#include "utils/json.h"

namespace {
const char resumeApi[] = "qx_resumePublishStream";
const char stopApi[] = "qx_stopPublishStream";
} // namespace

void QxStreamSession::resumePublishStream(const QString &streamUrl)
{
    sendPublishState(resumeApi, streamUrl);
}

void QxStreamSession::stopPublishStream(const QString &streamUrl)
{
    sendPublishState(stopApi, streamUrl);
}

void QxStreamSession::sendPublishState(const char *api, const QString &streamUrl)
{
    // The address is quoted as JSON: an ordinary one gives the text peers
    // know, one with a quote cannot break out of its member.
    const QString message = QStringLiteral("{\"api\":\"%1\", \"streamUrl\": %2}")
                                    .arg(QLatin1String(api), ns_json::quotedString(streamUrl));
    if (ImSession *session = ImSession::imSession)
        session->sendStreamMessage(message, QString(), false);
}

void QxStreamSession::processReceivedMessage(const QString &message)
{
    Json reader(message);
    const QString api = reader.getString(QStringLiteral("api"));
    if (api == QLatin1String(resumeApi))
        emit signal_streamPublished(reader.getString(QStringLiteral("streamUrl")));
    else if (api == QLatin1String(stopApi))
        emit signal_streamStopped(reader.getString(QStringLiteral("streamUrl")));
    else
        StreamSession::processReceivedMessage(message);
}
