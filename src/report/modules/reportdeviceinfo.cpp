#include "reportdeviceinfo.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "report/reportmanager/reportinfomsg.h"
#include "report/reportmanager/reportmanager.h"
#include "report/reportmanager/reportstatemanager.h"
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

namespace {

// Keeps the names of the devices the class uses now, for this report and the
// later ones.
void refreshDeviceNames(const ClientContext *context, SystemInfoManager *systemInfo)
{
    const ClassController *classController = context ? context->classController : nullptr;
    const DeviceController *devices
            = classController ? classController->getDeviceController() : nullptr;
    if (!devices)
        return;
    systemInfo->setCameraType(devices->getCameraName(devices->currentCameraId()));
    systemInfo->setMicType(devices->getMicrophoneName(devices->currentMicrophoneId()));
    systemInfo->setSpeakerName(devices->getSpeakerName(devices->currentSpeakerId()));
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
    const ClientContext *context = ClientContext::clientContext;
    refreshDeviceNames(context, systemInfo);
    msg->setCameraType(systemInfo->getCameraType());
    msg->setMicType(systemInfo->getMicType());
    msg->setSpeakerType(systemInfo->getSpeakerName());
    msg->setHeadsetType(QString());
    msg->network = 0;
    if (context && context->currentUser) {
        msg->userName = context->currentUser->name;
        msg->userPhone = context->currentUser->mobile;
    }
    msg->cpu = systemInfo->getCPUType();
    int totalMiB = 0;
    int freeMiB = 0;
    systemInfo->getMemerySize(totalMiB, freeMiB);
    msg->memory = totalMiB;
    msg->sdkType = ReportStateManager::instance()->curSdkType();
    ReportManager::instance()->reportMessage(msg.release(), true);
}
