#include "msgchannelmemebersnofify.h"

#include "adapter/channelmanager/msgchannelnative.h"
#include "adapter/channelmanager/msgchannelnofify.h"
#include "utils/utility.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcChannelMembers, "classdesk.channel")
}

MsgChannelMemebersNofify::MsgChannelMemebersNofify() = default;

void MsgChannelMemebersNofify::onMemberChanged(int count)
{
    qCDebug(lcChannelMembers).noquote()
            << "channellog::MsgChannelNofify::onMemberChanged:" + QString::number(count);
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onMemberChanged"))
        emit channel->signal_onMemberChanged(count);
}

void MsgChannelMemebersNofify::onRecvOnlineMemberData(const char *data)
{
    const QString text = fromUtf8Str(data);
    qCDebug(lcChannelMembers).noquote()
            << "channellog::MsgChannelNofify::onRecvOnlineMemberData:" + text;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onRecvOnlineMemberData"))
        emit channel->signal_onRecvOnlineMemberData(text);
}

void MsgChannelMemebersNofify::onRecvMemberStateChange(const char *data)
{
    const QString text = fromUtf8Str(data);
    qCDebug(lcChannelMembers).noquote()
            << "channellog::MsgChannelNofify::onRecvMemberStateChange:" + text;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onRecvMemberStateChange"))
        emit channel->signal_onRecvMemberStateChange(text);
}

void MsgChannelMemebersNofify::onRecvSearchResult(const char *data)
{
    const QString text = fromUtf8Str(data);
    qCDebug(lcChannelMembers).noquote()
            << "channellog::MsgChannelNofify::onRecvSearchResult:" + text;
    if (MsgChannelNative *channel = forwardingChannel(m_channel, "onRecvSearchResult"))
        emit channel->signal_onRecvSearchResultData(text);
}
