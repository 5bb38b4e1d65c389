#include "reportclassroominfo.h"

#include "clientcontextaccess.h"
#include "model/classentry.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

namespace {

void reportClassRoomInfoSend(ReportMsgBase *msg)
{
    ReportManager::instance()->reportMessage(msg, true);
}

// The current class's status number as text; empty without a current class.
QString reportClassRoomInfoCurrentClassStatus()
{
    const ClassEntry *entry = appcontext::currentClass();
    return entry ? QString::number(entry->status) : QString();
}

// Fills the fields every entering and leaving report shares.
void fillRoomMsg(JoinclassroomMsg *msg,
                 const QString &operation,
                 const QString &matchTag,
                 const QString &extra)
{
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    msg->setExtraMsg(extra);
    msg->matchTag = matchTag;
    msg->inClassroom = reportClassRoomInfoCurrentClassStatus();
}

} // namespace

void ReportClassRoomInfo::reportEnterRoomStart(const QString &matchTag, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportEnterRoomStart"),
                      {matchTag, extra});
    auto *msg = new JoinclassroomMsg;
    fillRoomMsg(msg, ReportOperation::join, matchTag, extra);
    reportClassRoomInfoSend(msg);
    ReportStateManager *state = ReportStateManager::instance();
    state->qxServerFound = false;
    state->zegoRecorderFound = false;
    state->trtcRecorderFound = false;
}

void ReportClassRoomInfo::reportEnterRoomResult(REPORT_JOINROOM_STATUS status, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportEnterRoomResult"),
                      {status, extra});
    auto *msg = new JoinclassroomRetMsg;
    fillRoomMsg(msg, ReportOperation::join_ret, QString(), extra);
    msg->setStatus(status);
    reportClassRoomInfoSend(msg);
}

void ReportClassRoomInfo::reportLeaveRoom(const QString &matchTag, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportLeaveRoom"), {matchTag, extra});
    auto *msg = new LeaveclassroomMsg;
    fillRoomMsg(msg, ReportOperation::leave, matchTag, extra);
    reportClassRoomInfoSend(msg);
}

void ReportClassRoomInfo::reportClassOperate(bool start, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperate"), {start, extra});
    auto *msg = new KeyEventMsg;
    fillReportKeyevent(msg);
    msg->setOperation(start ? ReportOperation::start_class : ReportOperation::end_class);
    msg->setExtraMsg(extra);
    reportClassRoomInfoSend(msg);
}

void ReportClassRoomInfo::reportClassOperateResult(bool start,
                                                   REPORT_CLASSOP_STATUS status,
                                                   const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportClassOperateResult"),
                      {start, status, extra});
    auto *msg = new ClassOperateRetMsg;
    fillReportKeyevent(msg);
    msg->setOperation(start ? ReportOperation::start_class_ret : ReportOperation::end_class_ret);
    msg->setStatus(status);
    msg->setExtraMsg(extra);
    reportClassRoomInfoSend(msg);
}

void ReportClassRoomInfo::reportKeyEvent(const QString &operation, const QString &extra)
{
    ReportTap::notify(QStringLiteral("ReportClassRoomInfo::reportKeyEvent"), {operation, extra});
    auto *msg = new KeyEventMsg;
    fillReportKeyevent(msg);
    msg->setOperation(operation);
    msg->setExtraMsg(extra);
    reportClassRoomInfoSend(msg);
}
