#include "vekstreamcontext.h"

#include "adapter/engineshutdown.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/mediaroomservers.h"
#include "adapter/qxadapter/vekmediasdkholder.h"
#include "clientcontext.h"
#include "vekdevicestatecallback.h"
#include "vekenginelog.h"

#include <vekmediasdkroom.h>

#include <QTimerEvent>

#include <cstring>

Q_LOGGING_CATEGORY(lcVek, "classdesk.stream.vek")

namespace {

constexpr int fileEndedEvent = 1012;
constexpr int cameraDeviceKind = 2;

QString deviceText(const char *field, std::size_t size)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(size))));
}

} // namespace

VekStreamContext::VekStreamContext()
{
    m_qosItems = QStringList{QStringLiteral("upBitrate"),
                             QStringLiteral("upFps"),
                             QStringLiteral("upQuality"),
                             QStringLiteral("upJitter"),
                             QStringLiteral("downBitrate"),
                             QStringLiteral("downFps"),
                             QStringLiteral("downQuality"),
                             QStringLiteral("downJitter")};
    m_testItems = QStringList{QStringLiteral("camera"),
                              QStringLiteral("microphone"),
                              QStringLiteral("speaker"),
                              QStringLiteral("speakerListen")};
    // The framework emits these on its own threads: the lists change here.
    connect(this,
            &VekStreamContext::signal_cameraDeviceChanged,
            this,
            &VekStreamContext::onCameraDeviceChanged);
    connect(this,
            &VekStreamContext::signal_microphoneDeviceChanged,
            this,
            &VekStreamContext::onMicrophoneDeviceChanged);
    connect(this,
            &VekStreamContext::signal_speakerDeviceChanged,
            this,
            &VekStreamContext::onSpeakerDeviceChanged);
    connect(signalObject(),
            &StreamContextSignal::signal_deviceError,
            this,
            &VekStreamContext::onDeviceError);
    m_deviceStateCallback = QSharedPointer<VekDeviceStateCallback>::create();
    m_deviceStateCallback->setContext(this);
}

VekStreamContext::~VekStreamContext()
{
    stopTimers();
    stopTestSpeaker();
    // Not called any more once unregistered, so it may go.
    if (m_deviceCallbackRegistered)
        VekMediaSdk::SetDeviceStateCallback(nullptr);
}

int VekStreamContext::evaluateVolumeLevel(int volume)
{
    static constexpr int bounds[] = {11, 21, 31, 45, 59, 73, 85, 93};
    int level = 0;
    for (int bound : bounds) {
        if (volume < bound)
            return level;
        ++level;
    }
    return level;
}

// --- Devices ---------------------------------------------------------------------

QHash<QString, QString> VekStreamContext::enumerate(int (*count)(),
                                                    bool (*device)(int, VekMediaSdk::DeviceInfo *),
                                                    const char *name,
                                                    const char *countLabel,
                                                    bool tracksDefault)
{
    qCDebug(lcVek) << name;
    QHash<QString, QString> devices;
    const int total = count();
    for (int index = 0; index < total; ++index) {
        VekMediaSdk::DeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        if (!device(index, &info))
            continue;
        const QString id = deviceText(info.szDeviceId, sizeof(info.szDeviceId));
        devices.insert(id, deviceText(info.szDeviceName, sizeof(info.szDeviceName)));
        if (tracksDefault && info.isDefault)
            m_defaultSpeaker = id;
    }
    qCDebug(lcVek).nospace().noquote() << countLabel << total << ", list:" << devices;
    return devices;
}

QHash<QString, QString> VekStreamContext::enumerateCameraDevices()
{
    return enumerate(VekMediaSdk::GetCameraDeviceCount,
                     VekMediaSdk::GetCameraDevice,
                     "VekStreamContext::enumerateCameraDevices",
                     "--cameras: count=",
                     false);
}

QHash<QString, QString> VekStreamContext::enumerateMicrophoneDevices()
{
    return enumerate(VekMediaSdk::GetMicrophoneCount,
                     VekMediaSdk::GetMicrophone,
                     "VekStreamContext::enumerateMicrophoneDevices",
                     "-mics: count=",
                     false);
}

QHash<QString, QString> VekStreamContext::enumerateSpeakerDevices()
{
    return enumerate(VekMediaSdk::GetSpeakerDeviceCount,
                     VekMediaSdk::GetSpeakerDevice,
                     "VekStreamContext::enumerateSpeakerDevices",
                     "-speakers: count=",
                     true);
}

void VekStreamContext::takeDeviceChange(QHash<QString, QString> &stored,
                                        const QHash<QString, QString> &fresh,
                                        StreamDeviceType type,
                                        int change)
{
    const QHash<QString, QString> &walked = change > 0 ? fresh : stored;
    const QHash<QString, QString> &other = change > 0 ? stored : fresh;
    QString changedId;
    bool found = false;
    if (change != 0) {
        for (auto it = walked.cbegin(); it != walked.cend() && !found; ++it) {
            if (!other.contains(it.key())) {
                changedId = it.key();
                found = true;
            }
        }
    }
    stored = fresh;
    if (found)
        emit signalObject()->signal_deviceChanged(type,
                                                  changedId,
                                                  change > 0 ? StreamDeviceWorkingState_Added
                                                             : StreamDeviceWorkingState_Removed);
}

void VekStreamContext::onCameraDeviceChanged(int change)
{
    takeDeviceChange(m_cameras, enumerateCameraDevices(), StreamDeviceType_Camera, change);
}

void VekStreamContext::onMicrophoneDeviceChanged(int change)
{
    takeDeviceChange(
            m_microphones, enumerateMicrophoneDevices(), StreamDeviceType_Microphone, change);
}

void VekStreamContext::onSpeakerDeviceChanged(int change)
{
    takeDeviceChange(m_speakers, enumerateSpeakerDevices(), StreamDeviceType_Speaker, change);
}

void VekStreamContext::_refreshDevices()
{
    if (!initialized)
        return;
    m_cameras = enumerateCameraDevices();
    m_microphones = enumerateMicrophoneDevices();
    m_speakers = enumerateSpeakerDevices();
    emit signalObject()->signal_deviceRefreshed(true);
}

QStringList VekStreamContext::_getStreamPlayUrls()
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context)
        return {};
    return context->getParameter(QStringLiteral("streamCDNs"))
            .split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void VekStreamContext::onDeviceError(int kind, const QString &)
{
    if (kind == cameraDeviceKind)
        m_cameraOpenFailed = true;
}

// --- Speaker and volumes ------------------------------------------------------------

bool VekStreamContext::_setCurrentSpeaker(const QString &id)
{
    qCDebug(lcVek).noquote() << "VekStreamContext::_setCurrentSpeaker: " + id;
    if (id.isEmpty() || id == m_currentSpeaker)
        return true;
    const QByteArray speaker = id.toUtf8();
    const bool failed = VekMediaSdk::SetSpeakerDevice(speaker.constData());
    QX_ENGINE_LOG("QX set VekMediaSdk::SetSpeakerDevice, spaker=%s", speaker.constData());
    // Kept only once the framework took it: a refused speaker chosen again
    // is asked for again.
    if (!failed)
        m_currentSpeaker = id;
    return !failed;
}

void VekStreamContext::_setAudioVolume(int volume)
{
    m_playerVolume = volume;
    emit signal_volumeChanged(volume);
}

int VekStreamContext::_getSystemVolume()
{
    bool muted = false;
    int volume = 0;
    if (VekMediaSdk::GetSpeakerVolume(muted, volume))
        return -1;
    return volume;
}

void VekStreamContext::_setSystemVolume(int volume)
{
    if (m_defaultSpeaker.isEmpty())
        m_pendingSystemVolume = volume;
    VekMediaSdk::SetSpeakerVolume(false, volume);
    emit signalObject()->signal_speakerVolumeChanged(volume);
}

bool VekStreamContext::_isSpeakerMuted()
{
    bool muted = false;
    int volume = 0;
    return !VekMediaSdk::GetSpeakerVolume(muted, volume) && muted;
}

void VekStreamContext::_setSpeakerMute(bool mute)
{
    bool muted = false;
    int volume = 0;
    if (VekMediaSdk::GetSpeakerVolume(muted, volume) || muted == mute)
        return;
    VekMediaSdk::SetSpeakerVolume(mute, volume);
}

// --- The speaker test -------------------------------------------------------------

void VekStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    qCDebug(lcVek).noquote() << "RTC-Call:devicetest:VekStreamContext::_testSpeaker:audioFile:"
                                        + audioFile;
    if (audioFile.isEmpty()) {
        stopTestSpeaker();
        return;
    }
    _setCurrentSpeaker(speakerId.isEmpty() ? m_defaultSpeaker : speakerId);
    if (m_testCapture)
        return;
    m_testCapture = VekMediaSdk::CreateRtcCapture();
    if (!m_testCapture)
        return;
    m_testCapture->SetCaptureCallback(static_cast<VekMediaSdk::ICaptureCallback *>(this), 0);
    connect(this,
            &VekStreamContext::signal_speakerTestPlayOver,
            this,
            &VekStreamContext::onSpeakerTestPlayOver,
            Qt::UniqueConnection);
    VekMediaSdk::FilePlayInfo sound;
    std::memset(&sound, 0, sizeof(sound));
    QString path = audioFile;
    if (path.endsWith(QLatin1String(".wav")))
        path = path.chopped(4) + QLatin1String(".mp3");
    const QByteArray utf8 = path.toUtf8();
    std::strncpy(sound.path, utf8.constData(), sizeof(sound.path) - 1);
    sound.volume = 1.0f;
    m_testSoundId = m_testCapture->StartFilePlay(&sound);
    m_testCapture->SetCamera("");
    m_testCapture->SetMicrophone("");
    m_testCapture->SetCaptureParam(320, 180, 15);
    m_testCapture->SetTestSwitch(false);
    m_testCapture->StartPreview();
    qCDebug(lcVek) << "devicetest:VekStreamContext::_testSpeaker,test now";
}

void VekStreamContext::OnCaptureEvent(VekMediaSdk::CaptureEvent event, int, void *, void *)
{
    if (event != fileEndedEvent)
        return;
    qCDebug(lcVek) << "VekStreamContext::OnCaptureEvent: OVERLAY_FILE_COMPLETION ";
    emit signal_speakerTestPlayOver();
}

void VekStreamContext::onSpeakerTestPlayOver()
{
    qCDebug(lcVek) << "RTC-Call:VekStreamContext::onSpeakerTestPlayOver";
    if (!m_testCapture)
        return;
    m_testCapture->StopPreview(false);
    m_testCapture->StartPreview();
}

void VekStreamContext::stopTestSpeaker()
{
    qCDebug(lcVek) << "RTC-Call:VekStreamContext::stopTestSpeaker";
    if (!m_testCapture)
        return;
    m_testCapture->StopPreview(false);
    if (m_testSoundId > 0) {
        m_testCapture->StopFilePlay(m_testSoundId);
        m_testSoundId = 0;
    }
    disconnect(this,
               &VekStreamContext::signal_speakerTestPlayOver,
               this,
               &VekStreamContext::onSpeakerTestPlayOver);
    m_testCapture->Release();
    m_testCapture = nullptr;
}

// --- The room ------------------------------------------------------------------------

void VekStreamContext::onEnterRoom(const QString &roomId)
{
    qCDebug(lcVek).noquote() << "VekStreamContext::onEnterRoom:" << roomId;
    // Without a room id nothing would ever leave the room again: the callback
    // and timers set up below would stay.
    if (roomId.isEmpty()) {
        qCWarning(lcVek) << "VekStreamContext::onEnterRoom: no room id, refused";
        if (streamSession)
            emit streamSession->signal_enteredStreamRoom(QString());
        return;
    }
    if (!m_conferenceId.isEmpty()) {
        if (streamSession)
            emit streamSession->signal_enteredStreamRoom(QString());
        return;
    }
    m_inRoom = true;
    m_cameras = enumerateCameraDevices();
    m_microphones = enumerateMicrophoneDevices();
    m_speakers = enumerateSpeakerDevices();
    VekMediaSdk::SetDeviceStateCallback(m_deviceStateCallback.data());
    m_deviceCallbackRegistered = true;
    if (!m_currentSpeaker.isEmpty()) {
        VekMediaSdk::SetSpeakerDevice(m_currentSpeaker.toUtf8().constData());
    } else {
        _setCurrentSpeaker(m_defaultSpeaker);
        if (m_pendingSystemVolume > 0) {
            VekMediaSdk::SetSpeakerVolume(false, m_pendingSystemVolume);
            m_pendingSystemVolume = 0;
        }
    }
    resetStreamQos();
    m_conferenceId = roomId;
    // Where the framework's objects push and play in this room.
    passMediaRoomServers(nullptr, VekMediaSdkRoom::setVideoServer);
    VekMediaSdk::SetConfId(m_conferenceId.toUtf8().constData());
    if (streamSession)
        emit streamSession->signal_enteredStreamRoom(roomId);
    if (m_qualityTimerId <= 0)
        m_qualityTimerId = startTimer(qualityPeriodMs, Qt::CoarseTimer);
    if (m_volumeTimerId <= 0)
        m_volumeTimerId = startTimer(volumePeriodMs, Qt::CoarseTimer);
}

void VekStreamContext::onLeftRoom(const QString &roomId)
{
    if (m_conferenceId.isEmpty())
        return;
    m_inRoom = false;
    VekMediaSdk::SetDeviceStateCallback(nullptr);
    m_deviceCallbackRegistered = false;
    resetStreamQos();
    stopTimers();
    m_conferenceId.clear();
    VekMediaSdk::SetConfId(nullptr);
    if (streamSession)
        emit streamSession->signal_leftStreamRoom(roomId);
}

void VekStreamContext::stopTimers()
{
    if (m_qualityTimerId > 0)
        killTimer(m_qualityTimerId);
    if (m_volumeTimerId > 0)
        killTimer(m_volumeTimerId);
    m_qualityTimerId = -1;
    m_volumeTimerId = -1;
}

void VekStreamContext::timerEvent(QTimerEvent *event)
{
    if (!m_inRoom)
        return;
    if (event->timerId() == m_qualityTimerId)
        updateStreamQuality();
    else if (event->timerId() == m_volumeTimerId)
        sampleVolumes();
}

void VekStreamContext::_uninitialize()
{
    qCDebug(lcVek) << "VekStreamContext::_uninitialize";
    VekMediaSdkHolder::uninitialize();
    finishEngineShutdown(this);
}
