#include "remotedevicecontroller.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "remotedevicechecksession.h"
#include "utils/json.h"
#include "utils/utility.h"

namespace {

// The engine's levels run 0..8; the views show 0..200.
const int kVolumeLevelFactor = 25;

QString remoteDeviceControllerClassTeacherId()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass ? context->currentClass->teacherId : QString();
}

// Base64 items joined by ";", decoded; no text means no items.
QStringList decodedList(const QString &joined)
{
    QStringList items;
    if (joined.isEmpty())
        return items;
    const QStringList parts = joined.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    items.reserve(parts.size());
    for (const QString &part : parts)
        items.append(decodeFromBase64(part));
    return items;
}

} // namespace

RemoteDeviceController::RemoteDeviceController(const QString &userId)
    : DeviceController(true)
    , m_checkedUser(userId)
{
    setInClassRoom(true);
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_streamVolumedChanged,
            this,
            &RemoteDeviceController::onStreamVolumedChanged);
}

RemoteDeviceController::~RemoteDeviceController()
{
    resetStatus();
}

void RemoteDeviceController::send(const QString &command) const
{
    RemoteDeviceCheckSession::sendCommand(command, m_checkedUser);
}

RemoteDeviceController::RemoteDevices *RemoteDeviceController::remoteOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return &m_cameras;
    case StreamDeviceType_Microphone:
        return &m_microphones;
    case StreamDeviceType_Speaker:
        return &m_speakers;
    default:
        return nullptr;
    }
}

QHash<QString, QString> RemoteDeviceController::remoteDevices(StreamDeviceType type) const
{
    const RemoteDevices *remote = const_cast<RemoteDeviceController *>(this)->remoteOf(type);
    return remote ? remote->devices : QHash<QString, QString>();
}

QString RemoteDeviceController::remoteCurrentId(StreamDeviceType type) const
{
    const RemoteDevices *remote = const_cast<RemoteDeviceController *>(this)->remoteOf(type);
    return remote ? remote->currentId : QString();
}

// ---- Reports of the checked user ----

void RemoteDeviceController::onDeviceCheckCommandReceived(QString command, QString actorId, QString)
{
    if (actorId != m_checkedUser)
        return;
    Json reader(command);
    const QString cmd = reader.getString(QStringLiteral("cmd"));
    const auto type = StreamDeviceType(reader.getInt(QStringLiteral("type")));
    if (cmd == QLatin1String("devicesInfo")) {
        QList<QVariant> devices = reader.getArray(QStringLiteral("devices"));
        updateDevices(devices);
    } else if (cmd == QLatin1String("changeDeviceAck")) {
        acknowledgeCurrent(type, decodeFromBase64(reader.getString(QStringLiteral("id"))));
    } else if (cmd == QLatin1String("muted")) {
        updateMuteState(type, reader.getInt(QStringLiteral("result")) == 1);
    } else if (cmd == QLatin1String("testResult")) {
        const QString id = decodeFromBase64(reader.getString(QStringLiteral("id")));
        const int result = reader.getInt(QStringLiteral("result"));
        setDeviceTestResult(id, DeviceTestResult(result));
        Q_EMIT signal_testResult(type, id, result);
    } else if (cmd == QLatin1String("deviceRefresh")) {
        if (remoteOf(type))
            updateDeviceInfo(type, reader.getVariant(QStringLiteral("device")).toMap());
        Q_EMIT signal_deviceStateChanged(type, QString(), StreamDeviceWorkingState_ListChanged);
    } else if (cmd == QLatin1String("retest")) {
        Q_EMIT signal_remoteRetest(type);
    }
}

void RemoteDeviceController::updateDevices(QList<QVariant> &devices)
{
    resetStatus();
    m_audioMuted = false;
    m_videoMuted = false;
    m_devicesRefreshed = false;
    for (const QVariant &element : qAsConst(devices)) {
        const QVariantMap info = element.toMap();
        const auto type = StreamDeviceType(info.value(QStringLiteral("type")).toInt());
        if (!remoteOf(type))
            continue;
        updateDeviceInfo(type, info);
        (type == StreamDeviceType_Camera       ? m_cameraToTest
         : type == StreamDeviceType_Microphone ? m_microphoneToTest
                                               : m_speakerToTest)
                = true;
    }
    m_devicesRefreshed = true;
    Q_EMIT signal_deviceRefresed();
}

void RemoteDeviceController::updateDeviceInfo(StreamDeviceType type, const QVariantMap &info)
{
    RemoteDevices &remote = *remoteOf(type);
    const QStringList ids = decodedList(info.value(QStringLiteral("ids")).toString());
    const QStringList names = decodedList(info.value(QStringLiteral("names")).toString());
    remote.devices.clear();
    for (int i = 0; i < ids.size(); ++i)
        remote.devices.insert(ids.at(i), names.value(i)); // a missing name reads empty
    remote.currentId = decodeFromBase64(info.value(QStringLiteral("current")).toString());
    setDeviceTestResult(remote.currentId,
                        DeviceTestResult(info.value(QStringLiteral("testResult")).toInt()));
    if (type == StreamDeviceType_Speaker) {
        m_remoteSpeakerVolume = info.value(QStringLiteral("volume")).toInt();
        return;
    }
    const bool muted = info.value(QStringLiteral("muted")).toInt() == 1;
    const bool video = type == StreamDeviceType_Camera;
    (video ? m_videoMuted : m_audioMuted) = muted;
    recordKnownUserDevice(
            m_checkedUser, video, info.value(QStringLiteral("status")).toInt(), muted);
}

void RemoteDeviceController::acknowledgeCurrent(StreamDeviceType type, const QString &id)
{
    RemoteDevices *remote = remoteOf(type);
    if (!remote || remote->currentId == id)
        return;
    remote->currentId = id;
    if (type == StreamDeviceType_Camera)
        Q_EMIT signal_cameraChanged(id);
    else if (type == StreamDeviceType_Microphone)
        Q_EMIT signal_microphoneChanged(id);
    else
        Q_EMIT signal_speakerChanged(id);
}

void RemoteDeviceController::updateMuteState(StreamDeviceType type, bool muted)
{
    if (type != StreamDeviceType_Camera && type != StreamDeviceType_Microphone)
        return;
    const bool video = type == StreamDeviceType_Camera;
    bool &known = video ? m_videoMuted : m_audioMuted;
    if (known == muted)
        return;
    recordKnownUserMute(m_checkedUser, video, muted);
    known = muted;
    if (video)
        Q_EMIT signal_videoMuted(muted);
    else
        Q_EMIT signal_audioMuted(muted);
}

// ---- Requests to the checked user ----

void RemoteDeviceController::refreshDevices()
{
    send(QStringLiteral(R"({"cmd": "refreshDevices"})"));
}

void RemoteDeviceController::updateCurrentCamera(const QString &id)
{
    askToChange(StreamDeviceType_Camera, id);
}

void RemoteDeviceController::updateCurrentMicrophone(const QString &id)
{
    askToChange(StreamDeviceType_Microphone, id);
}

void RemoteDeviceController::updateCurrentSpeaker(const QString &id)
{
    askToChange(StreamDeviceType_Speaker, id);
}

void RemoteDeviceController::askToChange(StreamDeviceType type, const QString &id)
{
    RemoteDevices &remote = *remoteOf(type);
    if (remote.currentId == id)
        return;
    // Taken at once; the acknowledgement names the device really chosen.
    remote.currentId = id;
    send(QStringLiteral(R"({"cmd": "changeDevice", "type": %1, "id": "%2"})")
                 .arg(QString::number(int(type)), encodeQStringToBase64(id)));
}

void RemoteDeviceController::checkDevice(StreamDeviceType type)
{
    send(QStringLiteral(R"({"cmd": "changeType", "type": %1})").arg(int(type)));
}

void RemoteDeviceController::retestRemoteDevice(StreamDeviceType type)
{
    send(QStringLiteral(R"({"cmd": "retestDevice", "type":%1})").arg(int(type)));
}

void RemoteDeviceController::changeRemoteSpeakerVolume(int volume)
{
    send(QStringLiteral(R"({"cmd": "changeSpeakerVolume", "speakerId": "%1", "volume":%2})")
                 .arg(encodeQStringToBase64(m_speakers.currentId), QString::number(volume)));
    m_remoteSpeakerVolume = volume;
}

void RemoteDeviceController::muteAudio(bool mute, const QString &userId)
{
    askTeacherToUnmute(StreamDeviceType_Microphone, mute, userId);
}

void RemoteDeviceController::muteVideo(bool mute, const QString &userId)
{
    askTeacherToUnmute(StreamDeviceType_Camera, mute, userId);
}

void RemoteDeviceController::askTeacherToUnmute(StreamDeviceType type,
                                                bool mute,
                                                const QString &userId)
{
    const bool video = type == StreamDeviceType_Camera;
    bool &known = video ? m_videoMuted : m_audioMuted;
    const QString teacherId = remoteDeviceControllerClassTeacherId();
    if (mute || !(userId.isEmpty() || userId == m_checkedUser) || teacherId.isEmpty() || !known)
        return;
    known = false;
    recordKnownUserMute(m_checkedUser, video, false);
    RemoteDeviceCheckSession::sendCommand(
            QStringLiteral(R"({"cmd": "unmute", "type": %1, "actorId":"%2"})")
                    .arg(QString::number(int(type)), m_checkedUser),
            teacherId);
}

// ---- The checked user's microphone level ----

void RemoteDeviceController::attachPlayer(PlayerAdapter *player)
{
    m_player = player;
}

PlayerAdapter *RemoteDeviceController::attachedPlayer() const
{
    return m_player;
}

void RemoteDeviceController::onStreamVolumedChanged(QMap<QObject *, StreamVolumeLevel> levels)
{
    if (!m_player)
        return;
    const auto found = levels.constFind(m_player.data());
    if (found != levels.constEnd())
        Q_EMIT signal_remoteVolumeChanged(int(found.value()) * kVolumeLevelFactor);
}
