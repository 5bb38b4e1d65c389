#pragma once

#include "adapter/channelmanager/streammessagecache.h"
#include "utils/safesingleton.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ChannelSignals;
class MsgChannelBase;
class OnlineListCommunicator;

/*
 * The one entry to the in-class message channel: enters and leaves its room,
 * knows whether it is logged in, sends or caches what the client says, and
 * turns the channel's events into the client's own signals (on the notifier
 * and on the hub) and reports.
 *
 * Outside (before the first enter, after every leave) -> enterRoom ->
 * Entering -> login -> Logged in -> disconnect or failed login ->
 * Reconnecting -> login -> Logged in (a reconnection) ... -> leaveRoom ->
 * Outside. Reconnecting is the channel's own work.
 *
 * Lives on the GUI thread. The channel may emit from any thread: every slot
 * runs here through automatic connections, and re-posts its work with a
 * zero-delay timer so it runs outside the channel's call.
 */
class MsgChannelManager : public QObject, public ns_utils::SafeSingleton<MsgChannelManager>
{
    Q_OBJECT

public:
    // Makes the channel the first enter uses; the manager is its parent.
    using ChannelFactory = std::function<MsgChannelBase *(QObject *parent)>;

    static constexpr int kQualityReportMs = 30000;

    MsgChannelManager();
    ~MsgChannelManager() override;

    void enterRoom();
    void leaveRoom();
    void initEnterInfo();
    void resetEnterInfo();

    void connectSignals(MsgChannelBase *channel);
    void disconnectSignals(MsgChannelBase *channel);

    ChannelSignals *getSignalNotifier() const { return m_signalNotifier; }
    OnlineListCommunicator *getOnlineListCommunicator() const;
    void createCommunicators();
    void clearCommunicators();
    void resetCommunicatorsState();
    void setCommunicatorsLogState(bool logIn);

    void startReportQualityTimer();
    void stopReportQualityTimer();
    // Milliseconds since the last enter or leave; 0 before the first.
    int getEnterDuration() const;

    // Sending: at once while logged in, else cached (or dropped when asked);
    // nothing before the first enter or during an experience lesson.
    void sendStream(const QString &message, const QString &target, bool dropIfOffline);
    // Hands the message to the channel whether logged in or not.
    void sendStreamDirect(const QString &type,
                          const QString &message,
                          const QString &target,
                          const QString &keyFlag,
                          bool dropIfOffline);
    // Only while logged in; never cached.
    void sendLowQualityMessage(const QString &type, const QString &message, const QString &target);
    void sendCachedMsgs();
    static QString formatReceiverListString(const QVector<QString> &receivers);

    // The class start and end messages: sent, or cached for the next login.
    void startClass(const QString &appId,
                    const QString &roomId,
                    const QString &classType,
                    const QString &className,
                    const QString &userId);
    void endClass(const QString &appId, const QString &roomId, const QString &userId);
    // Apply a received start or end to the current class when it is this
    // class's, from someone else (the class's teacher, where it names one).
    void onClassStarted(const QString &appId, const QString &roomId, const QString &userId);
    void onClassEnd(const QString &appId, const QString &roomId, const QString &userId);

    // Rewards go to the channel at once, logged in or not; never cached.
    // The reward reaches the room the channel has entered, whatever roomId says.
    void sendRewardMsg(const QString &roomId, const QString &content);
    void sendRewardInner(const QString &type, const QString &content, const QString &target);
    // Asked by the member-list requester; the answers reach it straight from
    // the channel.
    void sendOnlineMembeListReq(int start, int end);
    void sendLargeClassMemberSearchReq(const QString &keyword);

    bool isLoggedIn() const { return m_loggedIn; }
    bool isLoggedOut() const { return m_loggedOut; }
    bool isReportQualityTimerRunning() const { return m_qualityTimerId != 0; }
    MsgChannelBase *currentChannel() const { return m_currentChannel; }

    // Tests put a channel of their own in place of the native one (before the
    // first enter) and shorten the quality report period.
    void setChannelFactory(ChannelFactory factory) { m_channelFactory = std::move(factory); }
    void setQualityReportInterval(int intervalMs) { m_qualityIntervalMs = intervalMs; }

public Q_SLOTS:
    void slot_onStartConnect();
    void slot_onLoginResponse();
    void slot_onSessionLost();
    void slot_onLoginFailed(const QString &error);
    void slot_onDisconnect();
    void slot_onMemberChanged(int count);
    void slot_onRecordLog(const QString tag, const QString &text);
    void slot_onPong(const QString latency);
    void slot_onCheckKeyMessageSend(const QString &key, const QString &result);

    // Every in-class message: "class" ones (start and end) are applied here,
    // all others go on as ChannelSignals::streamComming.
    void slot_onReciveStream(const QString &type, const QString &message);
    void slot_onReciveLowQualityMsg(const QString &type, const QString &message);
    // What the message server itself says: pushes, notices and uploads.
    void slot_onServerPushMessage(const QString &type, const QString &message);
    void slot_onRecvUnusualNOtify(const QString notice);
    void slot_onDisplayClassOperate(const QString operation, const QString time);
    void slot_onScanQRCodeUpload(const QString notice);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // The steps posted by the slots.
    void onLoginSucceeded();
    void onLoginFailed(const QString &error);
    void onDisconnected();
    void onRecordLog(const QString &tag, const QString &text);
    void onPong(const QString &latency);
    void checkKeyMessageSend(const QString &key, const QString &result);
    void onServerPush(const QString &type, const QString &message);
    void onReciveLowQualityMsg(const QString &type, const QString &message);

    // Sends the class start or end message, or caches it, and announces it.
    void sendClassControl(const QString &message, const QString &operation);
    int elapsedSinceEnter() const;
    bool isClassControlAccepted(const QString &appId,
                                const QString &roomId,
                                const QString &userId) const;

    QString m_lastAwardMessage;
    int m_qualityTimerId = 0;
    QDateTime m_enterTime;
    bool m_loggedOut = true;
    bool m_loggedIn = false;
    bool m_hasLoggedIn = false;
    // The login on its way is a return to a server that lost the session.
    bool m_sessionLost = false;
    MsgChannelBase *m_nativeChannel = nullptr;
    QPointer<MsgChannelBase> m_currentChannel;
    ChannelSignals *m_signalNotifier = nullptr;
    std::shared_ptr<StremMessageCache> m_messageCache;
    // Parented too: the communicator finds its manager as its parent. Freed as
    // a member, before the QObject base would.
    std::unique_ptr<OnlineListCommunicator> m_onlineListCommunicator;

    ChannelFactory m_channelFactory;
    int m_qualityIntervalMs = kQualityReportMs;
};
