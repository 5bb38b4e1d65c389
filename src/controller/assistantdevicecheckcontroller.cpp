#include "assistantdevicecheckcontroller.h"

#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "remotedevicechecksession.h"
#include "utils/json.h"
#include "utils/utility.h"

#include <algorithm>

namespace {

const int kMinSpeakerVolume = 0;
const int kMaxSpeakerVolume = 100;

QString joinedBase64(const QStringList &texts)
{
    return AssistantDeviceCheckController::base64EncodeDeviceString(texts).join(QLatin1Char(';'));
}

// The fields every device information object starts with.
QString deviceInfoHead(StreamDeviceType type,
                       int status,
                       bool muted,
                       const QStringList &ids,
                       const QStringList &names,
                       const QString &currentId)
{
    return QStringLiteral(R"({"type": %1, "status": %2, "muted": %3, "ids": "%4", "names": "%5", "current": "%6")")
            .arg(int(type))
            .arg(status)
            .arg(muted ? 1 : 0)
            .arg(joinedBase64(ids), joinedBase64(names), encodeQStringToBase64(currentId));
}

QString currentIdOf(const DeviceController &devices, StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return devices.currentCameraId();
    case StreamDeviceType_Microphone:
        return devices.currentMicrophoneId();
    case StreamDeviceType_Speaker:
        return devices.currentSpeakerId();
    default:
        return QString();
    }
}

} // namespace

AssistantDeviceCheckController::AssistantDeviceCheckController(const QString &actorId,
                                                               const QString &actorType)
    : m_checkingUser(actorId)
    , m_checkingUserType(actorType)
{
    DeviceController *local = devices();
    if (!local)
        return;
    connect(local,
            &DeviceController::signal_deviceStateChanged,
            this,
            &AssistantDeviceCheckController::onDeviceStateChanged);
    connect(local,
            &DeviceController::signal_audioMuted,
            this,
            &AssistantDeviceCheckController::onAudioMuted);
    connect(local,
            &DeviceController::signal_videoMuted,
            this,
            &AssistantDeviceCheckController::onVideoMuted);
}

AssistantDeviceCheckController::~AssistantDeviceCheckController() = default;

DeviceController *AssistantDeviceCheckController::devices()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->classController ? context->classController->getDeviceController()
                                               : nullptr;
}

void AssistantDeviceCheckController::send(const QString &command) const
{
    RemoteDeviceCheckSession::sendCommand(command, m_checkingUser);
}

// ---- Commands of the checking user ----

void AssistantDeviceCheckController::onDeviceCheckCommandReceived(QString command,
                                                                  QString actorId,
                                                                  QString actorType)
{
    if (actorId != m_checkingUser || actorType != m_checkingUserType)
        return;
    Json reader(command);
    const QString cmd = reader.getString(QStringLiteral("cmd"));
    const auto type = StreamDeviceType(reader.getInt(QStringLiteral("type")));
    if (cmd == QLatin1String("changeDevice")) {
        updateDevice(type, decodeFromBase64(reader.getString(QStringLiteral("id"))));
    } else if (cmd == QLatin1String("changeType")) {
        Q_EMIT signal_checkTypeChanged(type);
    } else if (cmd == QLatin1String("refreshDevices")) {
        refreshDevices();
        sendDevicesInfo();
    } else if (cmd == QLatin1String("changeSpeakerVolume")) {
        const QString speakerId = decodeFromBase64(reader.getString(QStringLiteral("speakerId")));
        // The checking user sets this machine's output volume: keep it in
        // the range the system volume knows.
        const int volume = std::clamp(reader.getInt(QStringLiteral("volume")),
                                      kMinSpeakerVolume,
                                      kMaxSpeakerVolume);
        Q_EMIT signal_speakerVolumeChanged(speakerId, volume);
    } else if (cmd == QLatin1String("retestDevice")) {
        retestDeviceFromRemote(type);
    }
}

void AssistantDeviceCheckController::refreshDevices()
{
    if (DeviceController *local = devices())
        local->refreshDevices();
}

void AssistantDeviceCheckController::updateDevice(StreamDeviceType type, const QString &id)
{
    DeviceController *local = devices();
    if (!local)
        return;
    switch (type) {
    case StreamDeviceType_Speaker:
        local->updateCurrentSpeaker(id);
        Q_EMIT signal_speakerChanged(local->currentSpeakerId());
        break;
    case StreamDeviceType_Microphone:
        local->updateCurrentMicrophone(id);
        Q_EMIT signal_microphoneChanged(local->currentMicrophoneId());
        break;
    case StreamDeviceType_Camera:
        local->updateCurrentCamera(id);
        Q_EMIT signal_cameraChanged(local->currentCameraId());
        break;
    default:
        return;
    }
    // The device really in use, which may not be the one asked for.
    send(QStringLiteral(R"({"cmd": "changeDeviceAck", "type": %1, "id": "%2"})")
                 .arg(int(type))
                 .arg(encodeQStringToBase64(currentIdOf(*local, type))));
}

void AssistantDeviceCheckController::retestDeviceFromRemote(StreamDeviceType type)
{
    refreshDevices();
    Q_EMIT signal_retestDevice(type);
    reportDeviceType(type);
}

// ---- Reports to the checking user ----

void AssistantDeviceCheckController::onDeviceStateChanged(StreamDeviceType type,
                                                          QString,
                                                          StreamDeviceWorkingState)
{
    reportDeviceType(type);
}

void AssistantDeviceCheckController::reportDeviceType(StreamDeviceType type)
{
    QString device;
    switch (type) {
    case StreamDeviceType_None:
        sendDevicesInfo();
        return;
    case StreamDeviceType_Camera:
        device = getCameraInfo();
        break;
    case StreamDeviceType_Microphone:
        device = getMicrophoneInfo();
        break;
    case StreamDeviceType_Speaker:
        device = getSpeakerInfo();
        break;
    default:
        return;
    }
    send(QStringLiteral(R"({"cmd": "deviceRefresh", "type":%1, "device":%2})")
                 .arg(int(type))
                 .arg(device));
}

void AssistantDeviceCheckController::onAudioMuted(bool muted)
{
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})")
                 .arg(int(StreamDeviceType_Microphone))
                 .arg(muted ? 1 : 0));
}

void AssistantDeviceCheckController::onVideoMuted(bool muted)
{
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})")
                 .arg(int(StreamDeviceType_Camera))
                 .arg(muted ? 1 : 0));
}

void AssistantDeviceCheckController::sendDevicesInfo()
{
    send(QStringLiteral(R"({"cmd": "devicesInfo", "devices":%1})").arg(getDevices()));
}

void AssistantDeviceCheckController::currentDeviceTestResult(StreamDeviceType type, int result)
{
    const DeviceController *local = devices();
    const QString id = local ? currentIdOf(*local, type) : QString();
    send(QStringLiteral(R"({"cmd": "testResult", "type":%1, "id": "%2", "result": %3})")
                 .arg(int(type))
                 .arg(encodeQStringToBase64(id))
                 .arg(result));
}

void AssistantDeviceCheckController::retestDevice(StreamDeviceType type)
{
    send(QStringLiteral(R"({"cmd": "retest", "type":%1})").arg(int(type)));
    reportDeviceType(type);
}

// ---- Device information ----

QString AssistantDeviceCheckController::getDevices() const
{
    QStringList objects;
    if (const DeviceController *local = devices()) {
        if (local->needTestCamera())
            objects.append(getCameraInfo());
        if (local->needTestMicrophone())
            objects.append(getMicrophoneInfo());
        if (local->needTestSpeaker())
            objects.append(getSpeakerInfo());
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString AssistantDeviceCheckController::getCameraInfo() const
{
    const DeviceController *local = devices();
    if (!local)
        return QStringLiteral("{}");
    const QStringList ids = local->getCameraIds();
    const QString current = local->currentCameraId();
    return deviceInfoHead(StreamDeviceType_Camera,
                          local->getCameraStatus(QString()),
                          local->isVideoMuted(QString()),
                          ids,
                          local->getCameraNames(ids),
                          current)
           + QStringLiteral(R"(, "testResult": %1})").arg(local->getDeviceTestResult(current));
}

QString AssistantDeviceCheckController::getMicrophoneInfo() const
{
    const DeviceController *local = devices();
    if (!local)
        return QStringLiteral("{}");
    const QStringList ids = local->getMicrophoneIds();
    const QString current = local->currentMicrophoneId();
    return deviceInfoHead(StreamDeviceType_Microphone,
                          local->getMicrophoneStatus(QString()),
                          local->isAudioMuted(QString()),
                          ids,
                          local->getMicrophoneNames(ids),
                          current)
           + QStringLiteral(R"(, "testResult": %1})").arg(local->getDeviceTestResult(current));
}

QString AssistantDeviceCheckController::getSpeakerInfo() const
{
    const DeviceController *local = devices();
    if (!local)
        return QStringLiteral("{}");
    const QStringList ids = local->getSpeakerIds();
    const QString current = local->currentSpeakerId();
    // The speaker has no mute of its own in the check.
    return deviceInfoHead(StreamDeviceType_Speaker,
                          local->getSpeakerStatus(),
                          false,
                          ids,
                          local->getSpeakerNames(ids),
                          current)
           + QStringLiteral(R"(, "volume": %1, "testResult": %2})")
                     .arg(StreamContext::getSystemVolume())
                     .arg(local->getDeviceTestResult(current));
}

QStringList AssistantDeviceCheckController::base64EncodeDeviceString(const QList<QString> &texts)
{
    QStringList encoded;
    encoded.reserve(texts.size());
    for (const QString &text : texts)
        encoded.append(encodeQStringToBase64(text));
    return encoded;
}
