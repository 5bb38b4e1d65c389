#include "recordingchannel.h"

#include "adapter/channelmanager/channelsignals.h"
#include "adapter/channelmanager/msgchannelmanager.h"
#include "view/memberlist/onlinelistcommunicator.h"

#include <QSignalSpy>
#include <QtTest>

RecordingChannel *RecordingChannel::enter(MsgChannelManager *manager, bool loggedIn)
{
    RecordingChannel *channel = nullptr;
    manager->setChannelFactory([&channel](QObject *parent) {
        channel = new RecordingChannel(parent);
        return channel;
    });
    manager->enterRoom();
    manager->setChannelFactory({});
    if (!channel) // the manager made its channel before
        channel = qobject_cast<RecordingChannel *>(manager->currentChannel());
    if (channel && loggedIn && !channel->logIn(manager))
        return nullptr;
    return channel;
}

bool RecordingChannel::logIn(MsgChannelManager *manager)
{
    if (manager->isLoggedIn())
        return true;
    Q_EMIT signal_loginResponse();
    return QTest::qWaitFor([manager] { return manager->isLoggedIn(); }, 10000);
}

bool RecordingChannel::sendStreamByChannel(QString type,
                                           const QString &message,
                                           const QString &target,
                                           QString keyFlag,
                                           bool dropIfOffline)
{
    sent.append({type, message, target, keyFlag, dropIfOffline});
    return true;
}

bool RecordingChannel::sendRewardByChannel(QString type,
                                           const QString &message,
                                           const QString &target)
{
    rewards.append({type, message, target, QString(), false});
    return true;
}

void RecordingChannel::sendLowQualityMessage(const QString &type,
                                             const QString &message,
                                             const QString &target)
{
    lowQuality.append({type, message, target, QString(), false});
}

QStringList RecordingChannel::messages() const
{
    QStringList texts;
    for (const Sent &item : sent)
        texts.append(item.message);
    return texts;
}

void RecordingChannel::clear()
{
    sent.clear();
    lowQuality.clear();
    rewards.clear();
    memberRanges.clear();
    memberSearches.clear();
}
