#pragma once

#include "adapter/channelmanager/msgchannelbase.h"

#include <memory>

class ChannelInterface;
class MsgChannelNofify;
class MsgChannelMemebersNofify;

/*
 * The in-class channel over the message channel library. It builds the enter
 * text, chooses the message server's address (plain first, TLS once a TLS
 * login of this user has succeeded), hands every send to the library, watches
 * every 10 s whether sent messages still wait for their acknowledgement, and
 * decides after each login failure whether to retry, on which address and
 * line, or to give up.
 *
 * The library reports through the two sinks this channel owns; they emit the
 * channel's signals from the library's thread. The three inner signals reach
 * this channel's slots through automatic connections, so the decisions run
 * here, on the GUI thread, in the order the library reported.
 */
class MsgChannelNative : public MsgChannelBase
{
    Q_OBJECT

public:
    // Where the channel object comes from: the real library, or a test's.
    struct Library
    {
        ChannelInterface *(*create)();
        void (*release)(ChannelInterface *channel);
    };
    static Library messageLinkLibrary();

    explicit MsgChannelNative(QObject *parent = nullptr);
    MsgChannelNative(const Library &library, QObject *parent);
    ~MsgChannelNative() override;

    void enterRoom() override;
    void reset() override;
    bool sendStreamByChannel(QString type,
                             const QString &content,
                             const QString &target,
                             QString keyFlag,
                             bool flag) override;
    bool sendRewardByChannel(QString type, const QString &content, const QString &target) override;
    void sendLowQualityMessage(const QString &type,
                               const QString &content,
                               const QString &target) override;
    void sendOnlineMembeListReq(int start, int end) override;
    void sendLargeClassMemberSearchReq(const QString &keyword) override;

    void startCheckSendStatusTimer();
    void stopCheckSendStatusTimer();

    // Tests shorten the reconnect delay and the send-status period by this
    // factor; production keeps 1.
    void setTimeScale(double scale) { m_timeScale = scale; }

    static constexpr int kReconnectDelayMs = 2000;
    static constexpr int kCheckSendStatusMs = 10000;

Q_SIGNALS:
    // Login events the channel handles itself; emitted on the library's
    // thread by the notify sink.
    void signal_innerLoginResponse();
    void signal_innerDisconnect();
    void signal_innerLoginFailed(int code);

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void slot_onInnerLoginResponse();
    void slot_onInnerDisconnect();
    void slot_onInnerLoginFailed(int code);

private:
    void reconnectWithAddressStrategy();
    void connectInnerSignals();
    void disconnectInnerSignals();
    int scaledMs(int milliseconds) const;

    Library m_library;
    ChannelInterface *mChannelInner = nullptr; // released through m_library
    std::unique_ptr<MsgChannelMemebersNofify> m_membersNotify;
    std::unique_ptr<MsgChannelNofify> m_notify;
    int m_checkTimerId = 0;
    bool m_stopped = false;
    bool m_loggedInOnce = false;
    int m_failedAttempts = 0;
    int m_httpsInUse = 0;
    // Counts entries and resets, so that a reconnect scheduled for an earlier
    // entry never acts on a later one.
    quint64 m_entryGeneration = 0;
    double m_timeScale = 1.0;
};
