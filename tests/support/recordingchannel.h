#pragma once

#include "adapter/channelmanager/msgchannelbase.h"

#include <QList>
#include <QPair>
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
    // One hand-over to the channel.
    struct Sent
    {
        QString type;
        QString message;
        QString target;
        QString keyFlag;
        bool dropIfOffline = false;
    };

    using MsgChannelBase::MsgChannelBase;

    // Puts a recording channel behind the manager and enters its room, logged
    // in or not; the manager owns the channel.
    static RecordingChannel *enter(MsgChannelManager *manager, bool loggedIn);
    // Logs the manager's channel in and waits until the manager knows it.
    bool logIn(MsgChannelManager *manager);

    void enterRoom() override { ++enters; }
    void reset() override { ++resets; }
    bool sendStreamByChannel(QString type,
                             const QString &message,
                             const QString &target,
                             QString keyFlag,
                             bool dropIfOffline) override;
    bool sendRewardByChannel(QString type, const QString &message, const QString &target) override;
    void sendLowQualityMessage(const QString &type,
                               const QString &message,
                               const QString &target) override;
    void sendOnlineMembeListReq(int start, int end) override { memberRanges.append({start, end}); }
    void sendLargeClassMemberSearchReq(const QString &keyword) override
    {
        memberSearches.append(keyword);
    }

    // The texts of the in-class messages handed over, in order.
    QStringList messages() const;
    // Forgets what was handed over.
    void clear();

    int enters = 0;
    int resets = 0;
    QList<Sent> sent;
    QList<Sent> lowQuality;
    QList<Sent> rewards;
    QList<QPair<int, int>> memberRanges;
    QStringList memberSearches;
};
