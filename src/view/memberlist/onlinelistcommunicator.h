#pragma once

#include "view/memberlist/communicatorbase.h"

#include <QString>

/*
 * The one requester of the online member list of a large class, owned by the
 * message channel manager. Skeleton: it keeps the channel's login state; the
 * list requests and the member-list answers come with the member list.
 */
class OnlineListCommunicator : public CommunicatorBase
{
    Q_OBJECT

public:
    using CommunicatorBase::CommunicatorBase;

public Q_SLOTS:
    void slot_onRecvOnlineMemberData(QString) {}
    void slot_onRecvMemberStateChange(QString) {}
    void slot_onRecvSearchResultData(QString) {}
};
