#pragma once

#include "adapter/channelmanager/msgchannelbase.h"

/*
 * The channel over the message channel library. Skeleton: it declares the
 * signals the library's notification sinks emit on its behalf; the
 * operations do nothing yet and the sends report that nothing was handed
 * over.
 */
class MsgChannelNative : public MsgChannelBase
{
    Q_OBJECT

public:
    explicit MsgChannelNative(QObject *parent = nullptr);

    void enterRoom() override {}
    void reset() override {}
    bool sendStreamByChannel(QString, const QString &, const QString &, QString, bool) override
    {
        return false;
    }
    bool sendRewardByChannel(QString, const QString &, const QString &) override { return false; }
    void sendLowQualityMessage(const QString &, const QString &, const QString &) override {}
    void sendOnlineMembeListReq(int, int) override {}
    void sendLargeClassMemberSearchReq(const QString &) override {}

Q_SIGNALS:
    // Login events the channel handles itself, on its own thread.
    void signal_innerLoginResponse();
    void signal_innerDisconnect();
    void signal_innerLoginFailed(int code);
};
