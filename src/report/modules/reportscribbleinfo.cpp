#include "reportscribbleinfo.h"

#include "clientcontext.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

namespace {

// The current user's id, or the fallback without one.
QString currentUserId(const QString &fallback)
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentUser ? context->currentUser->id : fallback;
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
    msg->setOwnerId(currentUserId(QStringLiteral("u")));
    msg->setGuestId(guestId);
    ReportManager::instance()->reportMessage(msg, true);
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
    msg->setOwnerId(currentUserId(QString()));
    msg->setGuestId(guestId);
    msg->setStatus(status);
    ReportManager::instance()->reportMessage(msg, true);
}

void ReportScribbleInfo::reportBeAuthorized(bool authorized)
{
    ReportTap::notify(QStringLiteral("ReportScribbleInfo::reportBeAuthorized"), {authorized});
    auto *msg = new ScribbleAuthMsg;
    fillReportKeyevent(msg);
    msg->setOperation(authorized ? ReportOperation::scribble_authorized
                                 : ReportOperation::scribble_unauthorized);
    msg->setExtraMsg(authorized ? QStringLiteral("authorize") : QStringLiteral("unauthorize"));
    msg->setOwnerId(currentUserId(QStringLiteral("u")));
    ReportManager::instance()->reportMessage(msg, true);
}
