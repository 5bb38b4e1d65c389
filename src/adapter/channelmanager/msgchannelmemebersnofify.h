#pragma once

#include "messagelink.h"

#include <QAtomicPointer>
#include <QObject>

class MsgChannelNative;

/*
 * Receives the channel library's member events and re-emits each as a
 * signal of the channel it is given, from the library's thread, as
 * MsgChannelNofify does.
 */
class MsgChannelMemebersNofify : public QObject, public OnlineMembersNotify
{
    Q_OBJECT

public:
    MsgChannelMemebersNofify();

    void setChannel(MsgChannelNative *channel) { m_channel.storeRelease(channel); }

    void onMemberChanged(int count) override;
    void onRecvOnlineMemberData(const char *data) override;
    void onRecvMemberStateChange(const char *data) override;
    void onRecvSearchResult(const char *data) override;

private:
    QAtomicPointer<MsgChannelNative> m_channel;
};
