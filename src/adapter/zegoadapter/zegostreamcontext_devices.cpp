// The ZEGO engine's local devices: device lists, the speaker, volumes and
// mutes, the kit's device events, and the device tests.

#include "zegostreamcontext.h"

#include "adapter/captureadapter.h"
#include "adapter/streamcontext.h"
#include "adapter/zegoadapter/zegocallback.h"
#include "adapter/zegoadapter/zegoenginelog.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "report/modules/mediaconnectstateholder.h"
#include "utils/booltext.h"

#include <zegoavapi.h>

#include <QDebug>
#include <QFrame>

namespace {

constexpr unsigned deviceIdBufferBytes = 512;
// The stream id of a speaker test names the file it plays.
const QString fileStreamPrefix = QStringLiteral("file://");

// A kit text field, which the kit may fill to the last byte without a NUL.
QString fieldText(const char (&field)[ZEGO::AV::ZEGO_MAX_COMMON_LEN])
{
    return QString::fromUtf8(field, int(qstrnlen(field, sizeof field)));
}

// The kit takes no id as null rather than as an empty text.
const char *idOrNull(const QByteArray &id)
{
    return id.isEmpty() ? nullptr : id.constData();
}

// Virtual devices that loop sound back into the machine: a microphone of
// theirs would feed the class what it plays. Their two-channel output is an
// ordinary speaker, so the speaker list keeps it.
const QStringList microphonesLeftOut{QStringLiteral("Soundflower"),
                                     QStringLiteral("TRTC Audio Device")};
const QStringList speakersLeftOut{QStringLiteral("Soundflower (64ch)"),
                                  QStringLiteral("TRTC Audio Device")};

bool isLeftOut(const QString &name, const QStringList &leftOut)
{
    for (const QString &fragment : leftOut) {
        if (name.contains(fragment, Qt::CaseSensitive))
            return true;
    }
    return false;
}

// One list as the kit handed it out, and what it is called in the logs.
struct KitDeviceList
{
    const char *operation;
    const char *clientLabel;
    ZEGO::AV::DeviceInfo *devices;
    int count;
};

// Reads and frees a kit list, leaving out the named devices.
QHash<QString, QString> takeDeviceList(const KitDeviceList &list, const QStringList &leftOut)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::%s start", list.operation);
    QHash<QString, QString> table;
    for (int i = 0; list.devices && i < list.count; ++i) {
        const QString id = fieldText(list.devices[i].szDeviceId);
        const QString name = fieldText(list.devices[i].szDeviceName);
        const QByteArray idText = id.toUtf8();
        const QByteArray nameText = name.toUtf8();
        if (isLeftOut(name, leftOut)) {
            ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::%s, take out id=%s, name=%s",
                            list.operation,
                            idText.constData(),
                            nameText.constData());
            continue;
        }
        table.insert(id, name);
        ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::%s, id=%s, name=%s",
                        list.operation,
                        idText.constData(),
                        nameText.constData());
    }
    ZEGO::AV::FreeDeviceList(list.devices);
    ZEGO_ENGINE_LOG(
            "ZEGO ZegoStreamContext::%s finish, count=%d", list.operation, int(table.size()));
    qCDebug(lcZego).noquote().nospace() << list.clientLabel << list.count << ", list:" << table;
    return table;
}

// Before the class starts nothing publishes the microphone, so a test may
// open and close it; once the class runs, publishing decides about it.
bool classHasNotStarted()
{
    const ClientContext *context = ClientContext::clientContext;
    return !context || !context->currentClass || context->currentClass->status == 1;
}

struct DeviceErrorRow
{
    const char *deviceName;
    const char *reportCode;
    const char *reportFormat;
    int errorCode;
    // Whether a refused access (-3) reads as a missing permission.
    bool accessMatters;
    // A failed camera is restarted by the next camera test.
    bool marksCameraFailed;
};

// The last row is every other device.
constexpr DeviceErrorRow deviceErrorRows[] = {
        {"camera", "1000", "zego-camera-error:%1,%2", 2, true, true},
        {"d3d", "1004", "zego-render-error:%1,%2", 1, false, false},
        {"microphone", "1001", "zego-mic-error:%1,%2", 3, true, false},
        {"speaker", "1002", "zego-speaker-error:%1,%2", 4, false, false},
        {nullptr, "1006", "zego-error:%1,%2", 10000, false, false},
};
constexpr int accessDeniedError = -3;

const DeviceErrorRow &deviceErrorRow(const QString &deviceName)
{
    for (const DeviceErrorRow &row : deviceErrorRows) {
        if (!row.deviceName || deviceName == QLatin1String(row.deviceName))
            return row;
    }
    Q_UNREACHABLE();
}

StreamDeviceType deviceCodeOf(int bridgeDeviceType)
{
    switch (bridgeDeviceType) {
    case 0:
        return StreamDeviceType_Microphone;
    case 1:
        return StreamDeviceType_Speaker;
    case 2:
        return StreamDeviceType_Camera;
    default:
        return StreamDeviceType_None;
    }
}

StreamDeviceWorkingState workingStateOf(ZEGO::AV::DeviceState state)
{
    switch (int(state)) {
    case ZEGO::AV::Device_Added:
        return StreamDeviceWorkingState_Added;
    case ZEGO::AV::Device_Deleted:
        return StreamDeviceWorkingState_Removed;
    default:
        return StreamDeviceWorkingState_Unknown;
    }
}

} // namespace

// Device lists

QHash<QString, QString> ZegoStreamContext::_getCameraDevices()
{
    qCDebug(lcZego) << "ZegoStreamContext::_getCameraDevices";
    int count = 0;
    ZEGO::AV::DeviceInfo *devices = ZEGO::AV::GetVideoDeviceList(count);
    return takeDeviceList({"_getCameraDevices", "--cameras:count=", devices, count}, {});
}

QHash<QString, QString> ZegoStreamContext::_getMicDevices()
{
    qCDebug(lcZego) << "ZegoStreamContext::_getMicDevices";
    int count = 0;
    ZEGO::AV::DeviceInfo *devices
            = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDevice_Input, count);
    return takeDeviceList({"_getMicDevices", "--mics: count=", devices, count}, microphonesLeftOut);
}

QHash<QString, QString> ZegoStreamContext::_getAudioPlayerDevices()
{
    qCDebug(lcZego) << "ZegoStreamContext::_getAudioPlayerDevices";
    int count = 0;
    ZEGO::AV::DeviceInfo *devices
            = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDevice_Output, count);
    return takeDeviceList({"_getAudioPlayerDevices", "--speakers: count=", devices, count},
                          speakersLeftOut);
}

void ZegoStreamContext::_refreshDevices()
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_refreshDevices");
    if (initialized)
        emit signalObject()->signal_deviceRefreshed(true);
}

// The speaker

QString ZegoStreamContext::getDefaultAudioDeviceId(ZEGO::AV::AudioDeviceType type)
{
    char buffer[deviceIdBufferBytes] = {};
    unsigned length = deviceIdBufferBytes;
    ZEGO::AV::GetDefaultAudioDeviceId(type, buffer, length);
    if (length == 0)
        return {};
    return QString::fromUtf8(buffer, int(qstrnlen(buffer, qMin(length, deviceIdBufferBytes))));
}

QString ZegoStreamContext::_getCurrentSpeaker()
{
    if (m_currentSpeakerId.isEmpty())
        m_currentSpeakerId = getDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Output);
    return m_currentSpeakerId;
}

bool ZegoStreamContext::_setCurrentSpeaker(const QString &id)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::_setCurrentSpeaker: " << id;
    if (id.isEmpty() || id == m_currentSpeakerId)
        return true;
    if (switchSpeaker(id))
        return true;
    qCWarning(lcZego) << "-- failed to set speaker";
    return false;
}

bool ZegoStreamContext::switchSpeaker(const QString &id)
{
    const QString previous = std::exchange(m_currentSpeakerId, id);
    if (setupCurrentSpeakerDevice())
        return true;
    // The kit still plays to the previous speaker: keeping the refused one
    // current would make the next attempt look done without trying.
    m_currentSpeakerId = previous;
    return false;
}

bool ZegoStreamContext::_setCurrentSpeakerByName(const QString &name)
{
    qCDebug(lcZego).noquote() << "ZegoStreamContext::_setCurrentSpeakerByName: " << name;
    if (name.isEmpty())
        return false;
    int count = 0;
    ZEGO::AV::DeviceInfo *devices
            = ZEGO::AV::GetAudioDeviceList(ZEGO::AV::AudioDevice_Output, count);
    QString found;
    for (int i = 0; devices && i < count && found.isEmpty(); ++i) {
        if (fieldText(devices[i].szDeviceName) == name)
            found = fieldText(devices[i].szDeviceId);
    }
    ZEGO::AV::FreeDeviceList(devices);
    return !found.isEmpty() && _setCurrentSpeaker(found);
}

bool ZegoStreamContext::setupCurrentSpeakerDevice()
{
    const QByteArray id = m_currentSpeakerId.toUtf8();
    const bool applied = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Output, id.constData());
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Output, id.constData());
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetAudioDevice, id=%s, ret=%d", id.constData(), int(applied));
    emit signalObject()->signal_speakerMuteChanged(ZEGO::AV::GetSpeakerDeviceMute(id.constData()));
    emit signalObject()->signal_applicationMuteChanged(
            ZEGO::AV::GetSpeakerSimpleMute(id.constData()));
    return applied;
}

void ZegoStreamContext::initDefaultSpeaker()
{
    m_currentSpeakerId = getDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Output);
    const QByteArray id = m_currentSpeakerId.toUtf8();
    const bool applied = ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Output, idOrNull(id));
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetAudioDevice, id=%s, ret=%d", id.constData(), int(applied));
    ZEGO::AV::SetAudioVolumeNotify(ZEGO::AV::AudioDevice_Output, idOrNull(id));
}

// Volumes and mutes

void ZegoStreamContext::_setAudioVolume(int volume)
{
    ZEGO::AV::SetPlayVolume(volume, -1);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetPlayVolume, value=%d", volume);
}

int ZegoStreamContext::_getSystemVolume()
{
    return ZEGO::AV::GetSpeakerDeviceVolume(idOrNull(m_currentSpeakerId.toUtf8()));
}

void ZegoStreamContext::_setSystemVolume(int volume)
{
    const QByteArray id = m_currentSpeakerId.toUtf8();
    ZEGO::AV::SetSpeakerDeviceVolume(id.constData(), volume);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetSpeakerDeviceVolume, id=%s, value=%d", id.constData(), volume);
}

bool ZegoStreamContext::_isSpeakerMuted()
{
    return ZEGO::AV::GetSpeakerDeviceMute(idOrNull(m_currentSpeakerId.toUtf8()));
}

void ZegoStreamContext::_setSpeakerMute(bool mute)
{
    const QByteArray id = m_currentSpeakerId.toUtf8();
    ZEGO::AV::SetSpeakerDeviceMute(idOrNull(id), mute);
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::SetSpeakerDeviceMute, devId=%s, mute=%d",
                    id.constData(),
                    int(mute));
}

bool ZegoStreamContext::_isApplicationMuted()
{
    return ZEGO::AV::GetSpeakerSimpleMute(idOrNull(m_currentSpeakerId.toUtf8()));
}

void ZegoStreamContext::_setApplicationMute(bool mute)
{
    ZEGO::AV::SetSpeakerSimpleMute(idOrNull(m_currentSpeakerId.toUtf8()), mute);
}

QString ZegoStreamContext::publishingMicrophone() const
{
    const QString cameraMicrophone = m_cameraAdapter ? m_cameraAdapter->audioDeviceId() : QString();
    if (!cameraMicrophone.isEmpty() || !m_screenAdapter)
        return cameraMicrophone;
    return m_screenAdapter->audioDeviceId();
}

bool ZegoStreamContext::_isMicrophoneMuted()
{
    return ZEGO::AV::GetMicDeviceMute(idOrNull(publishingMicrophone().toUtf8()));
}

void ZegoStreamContext::_setMicrophoneMute(bool mute)
{
    qCDebug(lcZego).noquote().nospace()
            << "micsound:ZegoStreamContext::_setMicrophoneMute:" << boolWord(mute);
    const QByteArray id = publishingMicrophone().toUtf8();
    ZEGO::AV::SetMicDeviceMute(idOrNull(id), mute);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetMicDeviceMute, devId=%s, mute=%d", id.constData(), int(mute));
}

void ZegoStreamContext::notifyCurrentMicDeviceChanged()
{
    if (!m_cameraAdapter && !m_screenAdapter)
        return;
    // Here the screen's microphone wins: it is the one that changed last
    // when a share starts.
    QString id = m_cameraAdapter ? m_cameraAdapter->audioDeviceId() : QString();
    if (m_screenAdapter && !m_screenAdapter->audioDeviceId().isEmpty())
        id = m_screenAdapter->audioDeviceId();
    const bool muted = !id.isEmpty() && ZEGO::AV::GetMicDeviceMute(id.toUtf8().constData());
    emit signalObject()->signal_microphoneMuteChanged(muted);
}

void ZegoStreamContext::_setFixedCaptureResolution(int width, int height)
{
    qCDebug(lcZego).noquote().nospace()
            << "ZegoStreamContext::_setFixedCaptureResolution: width=" << width
            << ", height=" << height;
    qCDebug(lcZego).noquote().nospace()
            << "Zego setCaptureResolution,width:" << width << ",heigh:" << height;
    ZEGO::AV::SetVideoCaptureResolution(width, height, ZEGO::AV::PUBLISH_CHN_MAIN);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::SetVideoCaptureResolution, width=%d, height=%d", width, height);
}

// The kit's device events

void ZegoStreamContext::connectDeviceEvents(ZegoSignalObject *events)
{
    connect(events, &ZegoSignalObject::signal_deviceError, this, &ZegoStreamContext::onDeviceError);
    connect(events,
            &ZegoSignalObject::signal_deviceChanged,
            this,
            &ZegoStreamContext::onDeviceChanged);
    connect(events,
            &ZegoSignalObject::signal_deviceVolumeChanged,
            this,
            &ZegoStreamContext::onDeviceVolumeChanged);
}

void ZegoStreamContext::onDeviceChanged(int deviceType,
                                        const QString &deviceId,
                                        ZEGO::AV::DeviceState state)
{
    if (!m_joined)
        return;
    emit signalObject()->signal_deviceChanged(
            deviceCodeOf(deviceType), deviceId, workingStateOf(state));
}

void ZegoStreamContext::onDeviceVolumeChanged(ZEGO::AV::AudioDeviceType deviceType,
                                              const QString &deviceId,
                                              ZEGO::AV::VolumeType volumeType,
                                              uint volume,
                                              bool muted)
{
    if (!m_joined)
        return;
    StreamContextSignal *hub = signalObject();
    if (deviceType == ZEGO::AV::AudioDevice_Output) {
        if (deviceId != m_currentSpeakerId)
            return;
        if (volumeType == ZEGO::AV::Volume_Simple) {
            emit hub->signal_applicationMuteChanged(muted);
        } else if (volumeType == ZEGO::AV::Volume_EndPoint) {
            emit hub->signal_speakerMuteChanged(muted);
            emit hub->signal_speakerVolumeChanged(int(volume));
        }
        return;
    }
    if (deviceType != ZEGO::AV::AudioDevice_Input)
        return;
    const bool cameraMicrophone = m_cameraAdapter && deviceId == m_cameraAdapter->audioDeviceId();
    const bool screenMicrophone = m_screenAdapter && deviceId == m_screenAdapter->audioDeviceId();
    if (cameraMicrophone || screenMicrophone)
        emit hub->signal_microphoneMuteChanged(muted);
}

void ZegoStreamContext::onDeviceError(const QString &deviceName, int errorCode)
{
    const DeviceErrorRow &row = deviceErrorRow(deviceName);
    const QString code = QString::fromLatin1(row.reportCode);
    const QString reportText
            = QString::fromLatin1(row.reportFormat).arg(deviceName, QString::number(errorCode));
    const bool isAuthorized = !(row.accessMatters && errorCode == accessDeniedError);
    if (row.marksCameraFailed)
        m_cameraOpenFailed = true;

    qCWarning(lcZego).noquote().nospace()
            << "zego-onDeviceError," << deviceName << ',' << errorCode;
    if (!m_connectStateHolder)
        m_connectStateHolder.reset(new MediaConnectStateHolder);
    m_connectStateHolder->onDeviceError(code, reportText);
    emit signalObject()->signal_deviceError(row.errorCode,
                                            QStringLiteral("device:%1, raw error code:%2")
                                                    .arg(deviceName, QString::number(errorCode)),
                                            isAuthorized);
}

// Device tests

void ZegoStreamContext::_testInputDevices(const QString &microphoneId,
                                          const QString &cameraId,
                                          QFrame *preview)
{
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_testInputDevices, micId=%s, camera=%s, frame=%p",
                    microphoneId.toUtf8().constData(),
                    cameraId.toUtf8().constData(),
                    static_cast<void *>(preview));
    ICameraCapture *camera = dynamic_cast<ICameraCapture *>(m_cameraAdapter.data());
    if (!m_joined || !camera)
        return;
    camera->setTestPreviewFrame(preview);
    if (!cameraId.isEmpty() && m_cameraOpenFailed) {
        m_cameraOpenFailed = false;
        camera->restartCamera();
    }
    if (!microphoneId.isEmpty() && classHasNotStarted() && !m_cameraAdapter->isAudioEnabled()) {
        ZEGO::AV::EnableMic(true);
        qCDebug(lcZego) << "micsound:ZegoStreamContext::_testInputDevices:EnableMic";
        ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMic, enable=true");
        return;
    }
    qCDebug(lcZego) << "micsound:ZegoStreamContext::_testInputDevices:not EnableMic,default open";
}

int ZegoStreamContext::_getCaptureVolume()
{
    return int(ZEGO::AV::GetCaptureSoundLevel());
}

bool ZegoStreamContext::_startEchoTest(bool enabled)
{
    if (!m_joined)
        return false;
    const bool done = ZEGO::AV::EnableLoopback(enabled);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::EnableLoopback, enabled=%d, ret=%d", int(enabled), int(done));
    return done;
}

void ZegoStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    ZEGO_ENGINE_LOG(
            "ZEGO ZegoStreamContext::_testSpeaker, micId=%s, audioFile=%s, joinedChannel=%d",
            speakerId.toUtf8().constData(),
            audioFile.toUtf8().constData(),
            int(m_joined));
    if (!m_joined)
        return;
    qCDebug(lcZego).noquote().nospace()
            << "ZegoStreamContext::_testSpeaker: speakerId=" << speakerId
            << ", audioFile=" << audioFile;
    if (audioFile.isEmpty()) {
        stopSpeakerTestStream();
        return;
    }
    switchSpeaker(speakerId.isEmpty() ? getDefaultAudioDeviceId(ZEGO::AV::AudioDevice_Output)
                                      : speakerId);
    stopSpeakerTestStream();

    m_speakerTestStreamId = fileStreamPrefix + audioFile;
    const QByteArray streamId = m_speakerTestStreamId.toUtf8();
    // The play channel just past the player table, so a test never takes a
    // remote stream's channel.
    const int index = playerTableSize + 1;
    ZEGO::AV::PlayStream(streamId.constData(), index, nullptr);
    ZEGO_ENGINE_LOG(
            "ZEGO set ZEGO::AV::PlayStream, streamId=%s, index=%d", streamId.constData(), index);
}

void ZegoStreamContext::stopSpeakerTestStream()
{
    if (m_speakerTestStreamId.isEmpty())
        return;
    const QByteArray streamId = std::exchange(m_speakerTestStreamId, QString()).toUtf8();
    ZEGO::AV::StopPlayStream(streamId.constData());
    ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::StopPlayStream, streamId=%s", streamId.constData());
}

void ZegoStreamContext::_stopDeviceTest()
{
    qCDebug(lcZego).noquote().nospace()
            << "ZegoStreamContext::_stopDeviceTest:" << boolWord(m_joined);
    ZEGO_ENGINE_LOG("ZEGO ZegoStreamContext::_stopDeviceTest, joinedChannel=%d", int(m_joined));
    if (auto *camera = dynamic_cast<ICameraCapture *>(m_cameraAdapter.data())) {
        camera->setTestPreviewFrame(nullptr);
        if (!m_cameraAdapter->isAudioEnabled() && classHasNotStarted()) {
            ZEGO::AV::EnableMic(false);
            ZEGO_ENGINE_LOG("ZEGO set ZEGO::AV::EnableMic, enable=false");
        }
    }
    _startEchoTest(false);
    stopSpeakerTestStream();
}
