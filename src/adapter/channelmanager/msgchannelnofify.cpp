#include "msgchannelnofify.h"

#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/channelmanager/senderbinding.h"
#include "utils/utility.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcMsgChannelNofify, "classdesk.channel")
}

MsgChannelNative *forwardingChannel(const QAtomicPointer<MsgChannelNative> &channel,
                                    const char *notification)
{
    MsgChannelNative *target = channel.loadAcquire();
    if (!target)
        qCDebug(lcMsgChannelNofify).noquote()
                << QStringLiteral("channellog::%1: no channel yet, dropped")
                           .arg(QLatin1String(notification));
    return target;
}

MsgChannelNofify::MsgChannelNofify() = default;

QString MsgChannelNofify::wholeSeconds(const QString &unixTime)
{
    const QStringList parts = unixTime.split('.', Qt::KeepEmptyParts, Qt::CaseSensitive);
    return parts.isEmpty() ? unixTime : parts.first();
}

void MsgChannelNofify::onStartConnect()
{
    qCDebug(lcMsgChannelNofify) << "channellog::MsgChannelNofify::onStartConnect";
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onStartConnect"))
        emit channel->signal_startConnect();
}

void MsgChannelNofify::onConnectSucess()
{
    qCDebug(lcMsgChannelNofify) << "channellog::MsgChannelNofify::onConnectSucess";
}

void MsgChannelNofify::loginResponse()
{
    qCDebug(lcMsgChannelNofify) << "channellog::MsgChannelNofify::loginResponse";
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "loginResponse")) {
        emit channel->signal_loginResponse();
        emit channel->signal_innerLoginResponse();
    }
}

void MsgChannelNofify::disconnect()
{
    qCDebug(lcMsgChannelNofify) << "channellog::MsgChannelNofify::disconnect";
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "disconnect")) {
        emit channel->signal_disconnect();
        emit channel->signal_innerDisconnect();
    }
}

void MsgChannelNofify::sessionLost()
{
    qCDebug(lcMsgChannelNofify) << "channellog::MsgChannelNofify::sessionLost";
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "sessionLost"))
        emit channel->signal_sessionLost();
}

void MsgChannelNofify::loginFailed(int code)
{
    qCDebug(lcMsgChannelNofify).noquote() << "channellog::MsgChannelNofify::loginFailed:" << code;
    // Whether to retry is the channel's decision: only it hears of it.
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "loginFailed"))
        emit channel->signal_innerLoginFailed(code);
}

void MsgChannelNofify::onReciveStream(const char *type, const char *content)
{
    const QString typeText = fromUtf8Str(type);
    const QString contentText = fromUtf8Str(content);
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onReciveStream"))
        emit channel->signal_onReciveStream(typeText, contentText);
}

void MsgChannelNofify::onReciveLowQualityMsg(const char *type, const char *message)
{
    const QString typeText = fromUtf8Str(type);
    const QString messageText = fromUtf8Str(message);
    qCInfo(lcMsgChannelNofify).noquote()
            << "channellog::MsgChannelNofify::onReciveLowQualityMsg:type:" + typeText
                       + ",messageStr:" + messageText;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onReciveLowQualityMsg"))
        emit channel->signal_onReciveLowQualityMsg(typeText, messageText);
}

void MsgChannelNofify::onReciveStreamFrom(const char *sender, const char *type, const char *content)
{
    QString text = fromUtf8Str(content);
    if (SenderBinding::bind(fromUtf8Str(type), fromUtf8Str(sender), &text))
        onReciveStream(type, text.toUtf8().constData());
}

void MsgChannelNofify::onReciveLowQualityMsgFrom(const char *sender,
                                                 const char *type,
                                                 const char *message)
{
    QString text = fromUtf8Str(message);
    if (SenderBinding::bind(fromUtf8Str(type), fromUtf8Str(sender), &text))
        onReciveLowQualityMsg(type, text.toUtf8().constData());
}

void MsgChannelNofify::onServerPushMessage(const char *type, const char *message)
{
    const QString typeText = fromUtf8Str(type);
    const QString messageText = fromUtf8Str(message);
    qCDebug(lcMsgChannelNofify).noquote()
            << "channellog::MsgChannelNofify::onServerPushMessage:type:" + typeText
                       + ",message:" + messageText;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onServerPushMessage"))
        emit channel->signal_onServerPushMessage(typeText, messageText);
}

void MsgChannelNofify::onPong(int latency)
{
    qCInfo(lcMsgChannelNofify).noquote()
            << "channellog::MsgChannelNofify::onPong:" + QString::number(latency);
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onPong"))
        emit channel->signal_onPong(QString::number(latency));
}

void MsgChannelNofify::onRecvUnusualNOtify(const char *notice)
{
    const QString noticeText = fromUtf8Str(notice);
    qCDebug(lcMsgChannelNofify).noquote()
            << "channellog::MsgChannelNofify::onRecvUnusualNOtify:" + noticeText;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onRecvUnusualNOtify"))
        emit channel->signal_onRecvUnusualNOtify(noticeText);
}

void MsgChannelNofify::onKeyMessageSent(const char *name, const char *result)
{
    const QString nameText = fromUtf8Str(name);
    const QString resultText = fromUtf8Str(result);
    qCDebug(lcMsgChannelNofify).noquote() << "channellog::MsgChannelNofify::onKeyMessageSent:"
                                                     + nameText + ",sendStr:" + resultText;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onKeyMessageSent"))
        emit channel->signal_onKeyMessageSent(nameText, resultText);
}

void MsgChannelNofify::onDisplayClassOperate(const char *operation, const char *unixTime)
{
    const QString operationText = fromUtf8Str(operation);
    const QString seconds = wholeSeconds(fromUtf8Str(unixTime));
    qCDebug(lcMsgChannelNofify).noquote() << "channellog::MsgChannelNofify::onDisplayClassOperate:"
                                                     + operationText + ",unixtime:" + seconds;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onDisplayClassOperate"))
        emit channel->signal_onDisplayClassOperate(operationText, seconds);
}

void MsgChannelNofify::onScanQRCodeUpload(const char *notice)
{
    const QString noticeText = fromUtf8Str(notice);
    qCDebug(lcMsgChannelNofify).noquote()
            << "channellog::MsgChannelNofify::onScanQRCodeUpload:" + noticeText;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onScanQRCodeUpload"))
        emit channel->signal_onScanQRCodeUpload(noticeText);
}

void MsgChannelNofify::onRecordLog(const char *tag, const char *text)
{
    const QString tagText = fromUtf8Str(tag);
    const QString logText = fromUtf8Str(text);
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onRecordLog"))
        emit channel->signal_onRecordLog(tagText, logText);
}
