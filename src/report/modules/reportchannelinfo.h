#pragma once

#include "report/reportmanager/keyeventmsg.h"

#include <QString>

/*
 * Reports the life of the in-class message channel: log-in attempts and their
 * results, disconnects, and selected received and sent key messages (not in a
 * large class). GUI thread.
 */
class ReportChannelInfo
{
public:
    static void reportChannelJoin(REPORT_CHANNEL_MODE mode);
    static void reportChannelJoinResult(REPORT_CHANNEL_MODE mode,
                                        REPORT_JOINCHANNEL_STATUS status,
                                        int durationMs,
                                        int connectionDurationMs,
                                        const QString &reason);
    static void reportChannelDisconnect();
    static void reportChannelLeave();
    static void reportResendMsgCount(int count, int unconfirmedCount, int serverCacheCount);
    static void reportRecvKeyMsg(const QString &type, const QString &data, const QString &extra);
    // Sends the first 300 characters of the message JSON.
    static void reportKeyMsg(const QString &type,
                             const QString &operation,
                             const QString &data,
                             const QString &json);
};
