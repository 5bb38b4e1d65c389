#pragma once

#include "adapter/imsession/imsession.h"

// The in-class session over the message channel. The channel is not part of
// the client yet: messages are not sent anywhere.
class DefaultImSession : public ImSession
{
public:
    using ImSession::ImSession;

    void sendUserState(const QString &, const QString &, const QString &) override {}
    void sendSmallClassGroupInfo(bool) override {}
};
