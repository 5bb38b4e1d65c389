#pragma once

#include "messagelink.h"

#include <QAtomicPointer>
#include <QObject>

class MsgChannelNative;

/*
 * Receives the channel library's connection, login and message events and
 * re-emits each as a signal of the channel it is given. The library calls
 * from its own thread; the sink emits from there and the channel's
 * receivers, on the GUI thread, get the texts copied into queued calls. It
 * keeps nothing but the channel pointer, which it does not own; events
 * before the pointer is set are logged and dropped. Messages come with
 * their sender as the channel knows it, and are bound to it
 * (SenderBinding) before they go on.
 */
class MsgChannelNofify : public QObject, public MsgChannelNotify
{
    Q_OBJECT

public:
    MsgChannelNofify();

    void setChannel(MsgChannelNative *channel) { m_channel.storeRelease(channel); }

    void onStartConnect() override;
    void onConnectSucess() override;
    void loginResponse() override;
    void disconnect() override;
    void sessionLost() override;
    void loginFailed(int code) override;
    void onReciveStream(const char *type, const char *content) override;
    void onReciveLowQualityMsg(const char *type, const char *message) override;
    void onReciveStreamFrom(const char *sender, const char *type, const char *content) override;
    void
    onReciveLowQualityMsgFrom(const char *sender, const char *type, const char *message) override;
    void onServerPushMessage(const char *type, const char *message) override;
    void onPong(int latency) override;
    void onRecvUnusualNOtify(const char *notice) override;
    void onKeyMessageSent(const char *name, const char *result) override;
    void onDisplayClassOperate(const char *operation, const char *unixTime) override;
    void onScanQRCodeUpload(const char *notice) override;
    void onRecordLog(const char *tag, const char *text) override;

    // The whole seconds of a time with a fraction ("1700000000.250" gives
    // "1700000000"); a text without a point stays as it is.
    static QString wholeSeconds(const QString &unixTime);

private:
    QAtomicPointer<MsgChannelNative> m_channel;
};

// The channel a sink forwards to, or null, logged as a dropped
// notification, before the sink has been given one.
MsgChannelNative *forwardingChannel(const QAtomicPointer<MsgChannelNative> &channel,
                                    const char *notification);
