#include "view/previewframe/controldevice.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "view/previewframe/seatcontrol.h"

#include <QLoggingCategory>
#include <QMap>
#include <QStringList>

Q_LOGGING_CATEGORY(lcControlDevice, "classdesk.view.controldevice")

namespace {

ClassController *classController()
{
    const ClientContext *context = ClientContext::clientContext;
    return context ? context->classController : nullptr;
}

DeviceController *deviceController()
{
    ClassController *controller = classController();
    return controller ? controller->getDeviceController() : nullptr;
}

// The pages that call us are the teacher's and the assistant's; a page on
// another client must not act on anyone.
bool allowed(const char *call)
{
    if (SeatControl::currentUserControlsSeats())
        return true;
    qCWarning(lcControlDevice) << call << "refused: the current user is no teacher or assistant";
    return false;
}

const char *mutedText(bool muted)
{
    return muted ? "true" : "false";
}

} // namespace

void ControlDevice::toggleMic(const QString &userId)
{
    qCInfo(lcControlDevice) << "ControlDevice::toggleMic";
    DeviceController *devices = deviceController();
    if (!allowed("ControlDevice::toggleMic") || !devices)
        return;
    const bool muted = devices->isAudioMuted(userId);
    ClassController *controller = classController();
    if (muted && controller->isScreenSharing() && controller->isShareComputerSound())
        return;
    devices->muteAudio(!muted, userId, true, false, true);
    qCInfo(lcControlDevice).noquote().nospace()
            << "--mute audio: id=" << userId << ",muted=" << mutedText(!muted);
    SeatControl::reportDeviceToggle(SeatControl::Device::Microphone, userId, false, !muted);
}

void ControlDevice::toggleCamera(const QString &userId)
{
    qCInfo(lcControlDevice) << "ControlDevice::toggleCamera";
    DeviceController *devices = deviceController();
    if (!allowed("ControlDevice::toggleCamera") || !devices)
        return;
    const bool muted = devices->isVideoMuted(userId);
    devices->muteVideo(!muted, userId, true);
    qCInfo(lcControlDevice).noquote().nospace()
            << "--mute video: id=" << userId << ",muted=" << mutedText(!muted);
    SeatControl::reportDeviceToggle(SeatControl::Device::Camera, userId, false, !muted);
}

void ControlDevice::reward(const QString &userIds, int amount, bool flag)
{
    qCInfo(lcControlDevice) << "ControlDevice::reward";
    if (!allowed("ControlDevice::reward"))
        return;
    SeatControl::reward(userIds.split(QLatin1Char(',')), amount, flag);
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("48"),
                           QStringLiteral("reward_single"),
                           {{QStringLiteral("student_id"), userIds}},
                           QStringLiteral("teacher_click_reward_single:") + userIds,
                           0);
    QMap<QString, QString> properties{{QStringLiteral("student_id"), userIds}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Reward_Click"), properties);
}
