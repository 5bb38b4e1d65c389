#include "reportscribbleinfo.h"

#include "clientcontextaccess.h"
#include "model/user.h"
#include "report/reportanswers.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"
#include "report/utils/frequencyfileter/frequencyfilter.h"

namespace {

// The current user's id, or the fallback without one.
QString reportScribbleInfoCurrentUserId(const QString &fallback)
{
    const User *user = appcontext::currentUser();
    return user ? user->id : fallback;
}

void reportScribbleInfoSend(ReportMsgBase *msg)
{
    ReportManager::instance()->reportMessage(msg, true);
}

void sendKeyEvent(const QString &operation, const QString &extra = QString())
{
    auto *msg = new KeyEventMsg;
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    if (!extra.isEmpty())
        msg->setExtraMsg(extra);
    reportScribbleInfoSend(msg);
}

} // namespace

void ReportScribbleInfo::reportAuthorizeOp(bool authorize, const QString &guestId)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportAuthorizeOp"),
                      {authorize, guestId});
    auto *msg = new ScribbleAuthMsg;
    fillReportKeyevent(msg);
    msg->setOperation(authorize ? ReportOperation::scribble_auth
                                : ReportOperation::scribble_unauth);
    msg->setOwnerId(reportScribbleInfoCurrentUserId(QStringLiteral("u")));
    msg->setGuestId(guestId);
    reportScribbleInfoSend(msg);
    waitAuthorizeResult = true;
    ReportScribbleInfo::guestId = guestId;
}

void ReportScribbleInfo::reportAuthorizeOpResult(bool authorize,
                                                 const QString &guestId,
                                                 REPORT_TUYA_AUTH_STATUS status)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportAuthorizeOpResult"),
                      {authorize, guestId, status});
    if (!waitAuthorizeResult || guestId != ReportScribbleInfo::guestId)
        return;
    waitAuthorizeResult = false;
    ReportScribbleInfo::guestId.clear();
    auto *msg = new ScribbleAuthRetMsg;
    fillReportKeyevent(msg);
    msg->setOperation(authorize ? ReportOperation::scribble_auth_ret
                                : ReportOperation::scribble_unauth_ret);
    msg->setOwnerId(reportScribbleInfoCurrentUserId(QString()));
    msg->setGuestId(guestId);
    msg->setStatus(status);
    reportScribbleInfoSend(msg);
}

void ReportScribbleInfo::reportBeAuthorized(bool authorized)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportBeAuthorized"), {authorized});
    auto *msg = new ScribbleAuthMsg;
    fillReportKeyevent(msg);
    msg->setOperation(authorized ? ReportOperation::scribble_authorized
                                 : ReportOperation::scribble_unauthorized);
    msg->setExtraMsg(authorized ? QStringLiteral("authorize") : QStringLiteral("unauthorize"));
    msg->setOwnerId(reportScribbleInfoCurrentUserId(QStringLiteral("u")));
    reportScribbleInfoSend(msg);
}

void ReportScribbleInfo::joinRoom(int roomType)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::joinRoom"), {roomType});
    inRoom = true;
    const QString url = ReportServiceLines::currentHostOf(QStringLiteral("scribbleServerUrl"));
    const QString line
            = url.contains(QLatin1String("ak-")) ? QStringLiteral("AK") : QStringLiteral("WS");
    sendKeyEvent(ReportOperation::tuya_join,
                 QStringLiteral("%1,%2").arg(QString::number(roomType), line));
}

void ReportScribbleInfo::joinRoomResult(REPORT_SCRRIBLEJOIN_STATUS status, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::joinRoomResult"), {status, extra});
    if (status != REPORT_SCRRIBLEJOIN_SUCCESS)
        inRoom = false;
    auto *msg = new ScribbleEnterRoomRetMsg;
    fillReportKeyevent(msg);
    msg->setOperation(ReportOperation::tuya_join_ret);
    msg->setStatus(status);
    msg->setExtraMsg(extra);
    reportScribbleInfoSend(msg);
}

void ReportScribbleInfo::leaveRoom()
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::leaveRoom"), {});
    inRoom = false;
    sendKeyEvent(ReportOperation::tuya_leave);
}

void ReportScribbleInfo::disconnect()
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::disconnect"), {});
    if (!inRoom || !FrequencyFilter::instance()->isPassCheck(QStringLiteral("scribbledisconnect")))
        return;
    sendKeyEvent(ReportOperation::tuya_disconnect);
}

void ReportScribbleInfo::reconnected()
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reconnected"), {});
    if (!FrequencyFilter::instance()->isPassCheck(QStringLiteral("scribblereconnected")))
        return;
    sendKeyEvent(ReportOperation::tuya_reconnect);
}
