#include "reportchannelinfo.h"

#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

namespace {

constexpr int kJsonMaxLength = 300;

void reportChannelInfoSend(ReportMsgBase *msg)
{
    ReportManager::instance()->reportMessage(msg, true);
}

// A report of the operation alone.
void sendOperation(const QString &operation)
{
    auto *msg = new KeyEventMsg;
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    reportChannelInfoSend(msg);
}

} // namespace

void ReportChannelInfo::reportChannelJoin(REPORT_CHANNEL_MODE mode)
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportChannelJoin"), {mode});
    auto *msg = new ChannelJoinMsg;
    fillReportKeyevent(msg);
    msg->setOperation(ReportOperation::channel_join);
    msg->setMode(mode);
    reportChannelInfoSend(msg);
}

void ReportChannelInfo::reportChannelJoinResult(REPORT_CHANNEL_MODE mode,
                                                REPORT_JOINCHANNEL_STATUS status,
                                                int durationMs,
                                                int connectionDurationMs,
                                                const QString &reason)
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportChannelJoinResult"),
                      {mode, status, durationMs, connectionDurationMs, reason});
    auto *msg = new ChannelJoinRetMsg;
    fillReportKeyevent(msg);
    msg->setOperation(ReportOperation::channel_join_ret);
    msg->setMode(mode);
    msg->setStatus(status);
    msg->duration = durationMs;
    msg->connectionDuration = connectionDurationMs;
    msg->setExtraMsg(reason);
    reportChannelInfoSend(msg);
}

void ReportChannelInfo::reportChannelDisconnect()
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportChannelDisconnect"), {});
    sendOperation(ReportOperation::channel_disconnect);
}

void ReportChannelInfo::reportChannelLeave()
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportChannelLeave"), {});
    sendOperation(ReportOperation::channel_leave);
}

void ReportChannelInfo::reportResendMsgCount(int count, int unconfirmedCount, int serverCacheCount)
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportResendMsgCount"),
                      {count, unconfirmedCount, serverCacheCount});
    auto *msg = new ChannelResendMsg;
    fillReportKeyevent(msg);
    msg->setOperation(ReportOperation::channel_resend);
    msg->setCount(count);
    msg->setUnconfirmCount(unconfirmedCount);
    msg->setServerCacheCount(serverCacheCount);
    reportChannelInfoSend(msg);
}

void ReportChannelInfo::reportRecvKeyMsg(const QString &type,
                                         const QString &data,
                                         const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportRecvKeyMsg"), {type, data, extra});
    if (ReportStateManager::instance()->isLargeClass())
        return;
    auto *msg = new ChannelRecvKeyMsg;
    fillReportKeyevent(msg);
    msg->setOperation(ReportOperation::msg_recv);
    msg->setMsgType(type);
    msg->setMsgData(data);
    msg->setExtraMsg(extra);
    reportChannelInfoSend(msg);
}

void ReportChannelInfo::reportKeyMsg(const QString &type,
                                     const QString &operation,
                                     const QString &data,
                                     const QString &json)
{
    ReportTap::notify(QStringLiteral("ReportChannelInfo::reportKeyMsg"),
                      {type, operation, data, json});
    if (ReportStateManager::instance()->isLargeClass())
        return;
    auto *msg = new ChannelKeyMsg;
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    msg->setMsgType(type);
    msg->setMsgData(data);
    msg->setMsgJson(json.left(kJsonMaxLength));
    reportChannelInfoSend(msg);
}
