#include "assistantdevicecheckcontroller.h"

#include "adapter/streamcontext.h"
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
        const int volume = std::clamp(
                reader.getInt(QStringLiteral("volume")), kMinSpeakerVolume, kMaxSpeakerVolume);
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
                 .arg(QString::number(int(type)),
                      encodeQStringToBase64(currentIdOf(*local, type))));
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
    if (type == StreamDeviceType_None) {
        sendDevicesInfo();
        return;
    }
    if (type != StreamDeviceType_Camera && type != StreamDeviceType_Microphone
        && type != StreamDeviceType_Speaker)
        return;
    send(QStringLiteral(R"({"cmd": "deviceRefresh", "type":%1, "device":%2})")
                 .arg(QString::number(int(type)), deviceInfoOf(type)));
}

void AssistantDeviceCheckController::onAudioMuted(bool muted)
{
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})")
                 .arg(QString::number(int(StreamDeviceType_Microphone)),
                      QString::number(muted ? 1 : 0)));
}

void AssistantDeviceCheckController::onVideoMuted(bool muted)
{
    send(QStringLiteral(R"({"cmd": "muted", "type":%1, "result":%2})")
                 .arg(QString::number(int(StreamDeviceType_Camera)),
                      QString::number(muted ? 1 : 0)));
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
                 .arg(QString::number(int(type)),
                      encodeQStringToBase64(id),
                      QString::number(result)));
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
    return deviceInfoOf(StreamDeviceType_Camera);
}

QString AssistantDeviceCheckController::getMicrophoneInfo() const
{
    return deviceInfoOf(StreamDeviceType_Microphone);
}

QString AssistantDeviceCheckController::getSpeakerInfo() const
{
    return deviceInfoOf(StreamDeviceType_Speaker);
}

QString AssistantDeviceCheckController::deviceInfoOf(StreamDeviceType type) const
{
    const DeviceController *local = devices();
    if (!local)
        return QStringLiteral("{}");
    QStringList ids;
    QStringList names;
    int status = 0;
    bool muted = false; // the speaker has no mute of its own in the check
    switch (type) {
    case StreamDeviceType_Camera:
        ids = local->getCameraIds();
        names = local->getCameraNames(ids);
        status = local->getCameraStatus(QString());
        muted = local->isVideoMuted(QString());
        break;
    case StreamDeviceType_Microphone:
        ids = local->getMicrophoneIds();
        names = local->getMicrophoneNames(ids);
        status = local->getMicrophoneStatus(QString());
        muted = local->isAudioMuted(QString());
        break;
    default:
        ids = local->getSpeakerIds();
        names = local->getSpeakerNames(ids);
        status = local->getSpeakerStatus();
        break;
    }
    const QString current = currentIdOf(*local, type);
    QString info
            = QStringLiteral(
                      R"({"type": %1, "status": %2, "muted": %3, "ids": "%4", "names": "%5", "current": "%6")")
                      .arg(QString::number(int(type)),
                           QString::number(status),
                           QString::number(muted ? 1 : 0),
                           joinedBase64(ids),
                           joinedBase64(names),
                           encodeQStringToBase64(current));
    if (type == StreamDeviceType_Speaker)
        info += QStringLiteral(R"(, "volume": %1)").arg(StreamContext::getSystemVolume());
    return info + QStringLiteral(R"(, "testResult": %1})").arg(local->getDeviceTestResult(current));
}

QStringList AssistantDeviceCheckController::base64EncodeDeviceString(const QList<QString> &texts)
{
    QStringList encoded;
    encoded.reserve(texts.size());
    for (const QString &text : texts)
        encoded.append(encodeQStringToBase64(text));
    return encoded;
}
