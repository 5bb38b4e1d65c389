#pragma once

#include "adapter/channelmanager/msgchannelbase.h"

#include <QList>
#include <QString>

class MsgChannelManager;

/*
 * A message channel that records what the channel manager hands it and emits
 * what the test says, as the channel library would: it stands for the
 * message server when a test drives the in-class session over the real
 * channel manager.
 */
class RecordingChannel : public MsgChannelBase
{
    Q_OBJECT

public:
    struct Sent
    {
        QString type;
        QString message;
        QString target;
    };

    using MsgChannelBase::MsgChannelBase;

    // Puts a recording channel behind the manager and enters its room, logged
    // in or not; the manager owns the channel.
    static RecordingChannel *enter(MsgChannelManager *manager, bool loggedIn);
    // Logs the manager's channel in and waits until the manager knows it.
    bool logIn(MsgChannelManager *manager);

    void enterRoom() override {}
    void reset() override {}
    bool sendStreamByChannel(QString type,
                             const QString &message,
                             const QString &target,
                             QString keyFlag,
                             bool dropIfOffline) override;
    bool sendRewardByChannel(QString, const QString &, const QString &) override { return true; }
    void sendLowQualityMessage(const QString &type,
                               const QString &message,
                               const QString &target) override;
    void sendOnlineMembeListReq(int, int) override {}
    void sendLargeClassMemberSearchReq(const QString &) override {}

    QStringList messages() const;
    void clear();

    QList<Sent> sent;
    QList<Sent> lowQuality;
};
