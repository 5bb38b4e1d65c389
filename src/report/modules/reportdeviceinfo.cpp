#include "reportdeviceinfo.h"

#include "clientcontext.h"
#include "report/reportmanager/reportinfomsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reporttap.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <memory>

void ReportDeviceInfo::reportCommonDeviceInfo()
{
    ReportTap::notify(QStringLiteral("ReportDeviceInfo::reportCommonDeviceInfo"), {});
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser)
        return;
    auto msg = std::make_unique<DeviceInfoMsg>();
    SystemInfoManager *systemInfo = SystemInfoManager::instance();
    if (!systemInfo)
        return;
    fillReportBase(msg.get());
    msg->setGifChannel(QStringLiteral("device.gif"));
    msg->setNetType(systemInfo->getNetType());
    msg->setNetDesc(QString());
    msg->setCPU(systemInfo->getCPUType());
    msg->setMemerysize(systemInfo->getMemerySize());
    msg->setResolutionRatio(systemInfo->getResolutionRatio());
    msg->setMobileType(QString());
    msg->setUserName(context->currentUser->name);
    msg->setPhone(context->currentUser->mobile);
    ReportManager::instance()->reportMessage(msg.release(), true);
}
