#pragma once

#include "adapter/imsession/defaultstreamsession.h"

/*
 * The stream session while the maker's engine runs: the common stream
 * messages are the base's; it adds the two with which a client tells the
 * others that it resumed or stopped publishing a stream, and turns the same
 * messages, received, into signals. GUI thread.
 */
class QxStreamSession : public DefaultStreamSession
{
    Q_OBJECT

public:
    void resumePublishStream(const QString &streamUrl);
    void stopPublishStream(const QString &streamUrl);

    void processReceivedMessage(const QString &message) override;

signals:
    void signal_streamPublished(QString streamUrl);
    void signal_streamStopped(QString streamUrl);

private:
    void sendPublishState(const char *api, const QString &streamUrl);
};
