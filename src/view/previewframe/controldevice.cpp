#include "view/previewframe/controldevice.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/contextcontrollers.h"
#include "controller/devicecontroller.h"
#include "modules/metricpost/metricpostmanager.h"
#include "report/modules/reportcommonlog.h"
#include "view/previewframe/seatcontrol.h"

#include <QLoggingCategory>
#include <QMap>
#include <QStringList>

Q_LOGGING_CATEGORY(lcControlDevice, "classdesk.view.controldevice")

namespace {

// The pages that call us are the teacher's and the assistant's; a page on
// another client must not act on anyone.
bool allowed(const char *call)
{
    if (SeatControl::currentUserControlsSeats())
        return true;
    qCWarning(lcControlDevice) << call << "refused: the current user is no teacher or assistant";
    return false;
}

// Switches the device of userId to its other state and reports it; not
// while it would unmute a microphone during a screen share with the
// computer's sound.
void toggleDevice(SeatControl::Device device, const QString &userId)
{
    const bool microphone = device == SeatControl::Device::Microphone;
    const char *call = microphone ? "ControlDevice::toggleMic" : "ControlDevice::toggleCamera";
    qCInfo(lcControlDevice) << call;
    DeviceController *devices = appcontext::deviceController();
    if (!allowed(call) || !devices)
        return;
    const bool muted = microphone ? devices->isAudioMuted(userId) : devices->isVideoMuted(userId);
    ClassController *controller = appcontext::classController();
    if (microphone && muted && controller->isScreenSharing() && controller->isShareComputerSound())
        return;
    if (microphone)
        devices->muteAudio(!muted, userId, true, false, true);
    else
        devices->muteVideo(!muted, userId, true);
    qCInfo(lcControlDevice).noquote().nospace()
            << (microphone ? "--mute audio: id=" : "--mute video: id=") << userId
            << ",muted=" << (muted ? "false" : "true");
    SeatControl::reportDeviceToggle(device, userId, false, !muted);
}

void setDeviceOn(SeatControl::Device device, const QString &userId, bool on)
{
    const bool microphone = device == SeatControl::Device::Microphone;
    DeviceController *devices = appcontext::deviceController();
    const StreamDeviceStatus status = !devices ? StreamDeviceStatus_Normal
                                               : (microphone ? devices->getMicrophoneStatus(userId)
                                                             : devices->getCameraStatus(userId));
    if (on == (status == StreamDeviceStatus_Normal))
        return;
    qCInfo(lcControlDevice).noquote()
            << QStringLiteral("toggle %1 %2 from webpage,userId=")
                               .arg(QLatin1String(on ? "open" : "close"),
                                    QLatin1String(microphone ? "mic" : "Camera"))
                       + userId;
    toggleDevice(device, userId);
}

} // namespace

void ControlDevice::toggleMic(const QString &userId)
{
    toggleDevice(SeatControl::Device::Microphone, userId);
}

void ControlDevice::toggleCamera(const QString &userId)
{
    toggleDevice(SeatControl::Device::Camera, userId);
}

void ControlDevice::setMicOn(const QString &userId, bool on)
{
    setDeviceOn(SeatControl::Device::Microphone, userId, on);
}

void ControlDevice::setCameraOn(const QString &userId, bool on)
{
    setDeviceOn(SeatControl::Device::Camera, userId, on);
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
