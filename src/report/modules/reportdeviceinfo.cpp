#include "reportdeviceinfo.h"

#include "clientcontextaccess.h"
#include "model/user.h"
#include "report/reportanswers.h"
#include "report/reportmanager/reportinfomsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
#include "report/reporttap.h"
#include "utils/sysinfo/systeminfomanager.h"

#include <memory>

void ReportDeviceInfo::reportCommonDeviceInfo()
{
    ReportTap::notify(QStringLiteral("ReportDeviceInfo::reportCommonDeviceInfo"), {});
    const User *user = appcontext::currentUser();
    if (!user)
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
    msg->setUserName(user->name);
    msg->setPhone(user->mobile);
    ReportManager::instance()->reportMessage(msg.release(), true);
}

namespace {

// Keeps the names of the devices the class uses now, for this report and the
// later ones.
void refreshDeviceNames(SystemInfoManager *systemInfo)
{
    ReportDevices *devices = ReportDevices::current();
    const std::optional<ReportDeviceNames> names
            = devices ? devices->currentDeviceNames() : std::nullopt;
    if (!names)
        return;
    systemInfo->setCameraType(names->camera);
    systemInfo->setMicType(names->microphone);
    systemInfo->setSpeakerName(names->speaker);
}

} // namespace

void ReportDeviceInfo::reportMediaDeviceInfo()
{
    ReportTap::notify(QStringLiteral("ReportDeviceInfo::reportMediaDeviceInfo"), {});
    SystemInfoManager *systemInfo = SystemInfoManager::instance();
    if (!systemInfo)
        return;
    auto msg = std::make_unique<MediaDeviceInfoMsg>();
    fillReportBase(msg.get());
    msg->setGifChannel(QStringLiteral("mediaDevice.gif"));
    refreshDeviceNames(systemInfo);
    msg->setCameraType(systemInfo->getCameraType());
    msg->setMicType(systemInfo->getMicType());
    msg->setSpeakerType(systemInfo->getSpeakerName());
    msg->setHeadsetType(QString());
    msg->network = 0;
    if (const User *user = appcontext::currentUser()) {
        msg->userName = user->name;
        msg->userPhone = user->mobile;
    }
    msg->cpu = systemInfo->getCPUType();
    int totalMiB = 0;
    int freeMiB = 0;
    systemInfo->getMemerySize(totalMiB, freeMiB);
    msg->memory = totalMiB;
    msg->sdkType = ReportStateManager::instance()->curSdkType();
    ReportManager::instance()->reportMessage(msg.release(), true);
}
