#include "reportinteractioninfo.h"

#include "report/reportmanager/keyeventmsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "report/reportvocabulary.h"

void ReportInteractionInfo::reportInteractionInfo(int mode,
                                                  const QString &operation,
                                                  const QString &step,
                                                  const QString &interactionId,
                                                  const QString &data,
                                                  const QString &error)
{
    ReportTap::notify(QStringLiteral("ReportInteractionInfo::reportInteractionInfo"),
                      {mode, operation, step, interactionId, data, error});
    auto *msg = new interactionKeymsg;
    msg->setGifChannel(QStringLiteral("critical.gif"));
    fillReportBase(msg);
    msg->module = ReportModule::interaction;
    msg->setOperation(operation);
    msg->setSubOperation(step);
    msg->setMode(mode);
    msg->setInteractionId(interactionId);
    msg->setData(data);
    msg->setError(error);
    msg->sdkType = ReportStateManager::instance()->curSdkType();
    ReportManager::instance()->reportMessage(msg, true);
}
