#pragma once

#include "utils/safesingleton.h"

#include <QObject>

// The outcome of joining a class room (0 all joined; 1 to 5 which join failed).
enum eJoinStateResult : int {
    JoinChannelFailed = 2,
};

/*
 * Watches the joins of a class room for the user and tells the hub how they
 * ended (signal_stop_join_waiting). Only while the current class is waiting
 * or under way. So far it knows the message channel's join; the media and
 * whiteboard joins, the waiting tips and document recovery come with the rest
 * of the join sequence, so the all-joined check never passes yet.
 * One instance, made on first use; GUI thread.
 */
class JoinStateHandler : public QObject, public ns_utils::SafeSingleton<JoinStateHandler>
{
    Q_OBJECT

public:
    JoinStateHandler();

    void startChannelJoin();
    void channelJoinFinished(bool ok);

    bool isChannelJoinFailed() const { return m_channel.failed(); }
    // No class, or one that is neither waiting nor under way.
    bool isClassover() const;

private:
    struct JoinStep
    {
        bool started = false;
        bool finished = false;
        bool joined = false;
        bool failed() const { return started && finished && !joined; }
    };

    void checkIsAllConnectSuccess();
    void checkConnectFailed(eJoinStateResult result);
    void notifyResult(eJoinStateResult result);

    JoinStep m_channel;
};
