#pragma once

#include <QObject>
#include <QString>

/*
 * The in-class message channel as the channel manager sees it: operations
 * to enter, leave and send, and the channel's events as signals. The
 * channel object lives on the GUI thread; its signals may be emitted from
 * the channel library's thread (see MsgChannelNofify), so receivers connect
 * with automatic or queued connections and get copied arguments.
 */
class MsgChannelBase : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

public Q_SLOTS:
    virtual void enterRoom() = 0;
    virtual void reset() = 0;
    virtual bool sendStreamByChannel(
            QString type, const QString &content, const QString &target, QString keyFlag, bool flag)
            = 0;
    virtual bool sendRewardByChannel(QString type, const QString &content, const QString &target)
            = 0;
    virtual void
    sendLowQualityMessage(const QString &type, const QString &content, const QString &target)
            = 0;
    virtual void sendOnlineMembeListReq(int start, int end) = 0;
    virtual void sendLargeClassMemberSearchReq(const QString &keyword) = 0;

Q_SIGNALS:
    void signal_startConnect();
    void signal_loginResponse();
    // Just before the loginResponse of a return to a server that kept
    // nothing of the channel's session.
    void signal_sessionLost();
    void signal_disconnect();
    void signal_loginFailed(const QString &reason);
    void signal_onReciveStream(const QString &type, const QString &content);
    void signal_onMemberChanged(int count);
    void signal_onReciveLowQualityMsg(const QString &type, const QString &message);
    void signal_onServerPushMessage(const QString &type, const QString &message);
    void signal_onRecordLog(QString tag, const QString &text);
    void signal_onPong(QString latency);
    void signal_onRecvUnusualNOtify(QString notice);
    void signal_onKeyMessageSent(const QString &name, const QString &result);
    void signal_onDisplayClassOperate(QString operation, QString unixTime);
    void signal_onScanQRCodeUpload(QString notice);
    void signal_onRecvOnlineMemberData(QString data);
    void signal_onRecvMemberStateChange(QString data);
    void signal_onRecvSearchResultData(QString data);
};
