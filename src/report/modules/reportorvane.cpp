#include "reportorvane.h"

#include "clientcontextaccess.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOrvane, "classdesk.report.orvane")

namespace {

void sendProductReport(const QString &action)
{
    auto *msg = new OrvaneMsg;
    msg->setGifChannel(QStringLiteral("critical.gif"));
    msg->setAction(action);
    fillReportBase(msg);
    // The product report counts teachers apart from every other role.
    const bool teacher = appcontext::clientType() == QLatin1String("teacher");
    msg->setUserType(teacher ? QStringLiteral("0") : QStringLiteral("1"));
    qCDebug(lcOrvane) << "ReportOrvane: report" << action;
    ReportManager::instance()->reportMessage(msg, true);
}

} // namespace

QString OrvaneMsg::formatReqPara()
{
    QString query = ReportMsgBase::formatReqPara();
    // The two product names are not known to this client: they go out empty.
    addItem(query, "tn", QString());
    addItem(query, "pn", QString());
    addItem(query, "action", m_action);
    return query;
}

void ReportOrvane::reportOrvaneStart()
{
    ReportTap::notify(QStringLiteral("ReportOrvane::reportOrvaneStart"), {});
    sendProductReport(QStringLiteral("start"));
}

void ReportOrvane::reportOrvaneInstall()
{
    ReportTap::notify(QStringLiteral("ReportOrvane::reportOrvaneInstall"), {});
    sendProductReport(QStringLiteral("install"));
}
