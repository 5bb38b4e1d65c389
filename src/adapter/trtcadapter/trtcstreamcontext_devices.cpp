// The kit's devices: the camera, microphone and speaker lists, the current
// devices, volumes and mutes, the local picture's mirror, rotation and
// beauty filter, the device tests and the kit's device events.

#include "trtcstreamcontext.h"

#include "adapter/recorderadapter/recordadapter.h"
#include "adapter/recorderadapter/trtcrecordadapter.h"
#include "report/modules/reportcommonlog.h"
#include "trtccameracaptureadapter.h"
#include "trtcenginelog.h"

#include <QAudioDeviceInfo>
#include <QFrame>

#include <algorithm>

namespace {

// The virtual sound devices: recorders capture the computer's sound
// through them, so they are never offered as microphones.
const QString soundflower = QStringLiteral("Soundflower");
const QString trtcAudioDevice = QStringLiteral("TRTC Audio Device");
constexpr uint32_t micTestIntervalMs = 300;

QByteArray devicesUtf8(const QString &text)
{
    return text.toUtf8();
}

QString text(const char *characters)
{
    return characters ? QString::fromUtf8(characters) : QString();
}

StreamDeviceType signalDeviceType(trtc::TXMediaDeviceType type)
{
    switch (type) {
    case trtc::TXMediaDeviceTypeMic:
        return StreamDeviceType_Microphone;
    case trtc::TXMediaDeviceTypeSpeaker:
        return StreamDeviceType_Speaker;
    case trtc::TXMediaDeviceTypeCamera:
        return StreamDeviceType_Camera;
    default:
        return StreamDeviceType_None;
    }
}

StreamDeviceWorkingState signalWorkingState(trtc::TRTCDeviceState state)
{
    switch (state) {
    case trtc::TRTCDeviceStateAdd:
        return StreamDeviceWorkingState_Added;
    case trtc::TRTCDeviceStateRemove:
        return StreamDeviceWorkingState_Removed;
    case trtc::TRTCDeviceStateActive:
        // The interface's 5: the device became the active one.
        return StreamDeviceWorkingState(5);
    default:
        return StreamDeviceWorkingState_Unknown;
    }
}

// The TRTC recorder records the computer's sound through the virtual
// device, so the kit's speaker has to stay on it.
bool recordingThroughVirtualDevice()
{
    if (QAudioDeviceInfo::defaultOutputDevice().deviceName() != trtcAudioDevice)
        return false;
    auto *recorder = qobject_cast<TrtcRecordAdapter *>(RecordAdapter::getRecordAdapter());
    return recorder && recorder->isRecroding();
}

} // namespace

// --- Lists and current devices ------------------------------------------------

QHash<QString, QString> TRtcStreamContext::listDevices(trtc::TXMediaDeviceType type,
                                                       const char *operation,
                                                       const QStringList &leftOut)
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::%s start", operation);
    QHash<QString, QString> devices;
    trtc::TXDeviceCollectionImpl *collection
            = mDeviceManager ? mDeviceManager->getDevicesList(type) : nullptr;
    if (collection) {
        for (uint32_t index = 0; index < collection->getCount(); ++index) {
            const QString name = text(collection->getDeviceName(index));
            const QString id = text(collection->getDevicePID(index));
            const bool takenOut
                    = std::any_of(leftOut.cbegin(), leftOut.cend(), [&](const QString &t) {
                          return name.contains(t, Qt::CaseSensitive);
                      });
            if (takenOut) {
                TRTC_ENGINE_LOG("TRTC TRtcStreamContext::%s, take out pid=%s, name=%s",
                                operation,
                                devicesUtf8(id).constData(),
                                devicesUtf8(name).constData());
                continue;
            }
            devices.insert(id, name);
            TRTC_ENGINE_LOG("TRTC TRtcStreamContext::%s, pid=%s, name=%s",
                            operation,
                            devicesUtf8(id).constData(),
                            devicesUtf8(name).constData());
        }
        collection->release();
    }
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::%s finish, count=%d", operation, int(devices.size()));
    return devices;
}

QHash<QString, QString> TRtcStreamContext::_getCameraDevices()
{
    return listDevices(trtc::TXMediaDeviceTypeCamera, "_getCameraDevices", {});
}

QHash<QString, QString> TRtcStreamContext::_getMicDevices()
{
    return listDevices(
            trtc::TXMediaDeviceTypeMic, "_getMicDevices", {soundflower, trtcAudioDevice});
}

QHash<QString, QString> TRtcStreamContext::_getAudioPlayerDevices()
{
    // The TRTC audio driver stays selectable as a speaker.
    return listDevices(trtc::TXMediaDeviceTypeSpeaker, "_getAudioPlayerDevices", {soundflower});
}

void TRtcStreamContext::_refreshDevices()
{
    // The kit keeps its lists current by itself.
    emit signalObject()->signal_deviceRefreshed(true);
}

bool TRtcStreamContext::_supportCaptureParametersDynamicAdjust(CaptureParameter)
{
    return true;
}

QString TRtcStreamContext::findDeviceId(trtc::TXMediaDeviceType type, const QString &name)
{
    trtc::TXDeviceCollectionImpl *collection
            = mDeviceManager ? mDeviceManager->getDevicesList(type) : nullptr;
    if (!collection)
        return QString();
    QString id;
    for (uint32_t index = 0; index < collection->getCount() && id.isEmpty(); ++index) {
        if (text(collection->getDeviceName(index)) == name)
            id = text(collection->getDevicePID(index));
    }
    collection->release();
    return id;
}

QString TRtcStreamContext::currentDeviceId(trtc::TXMediaDeviceType type, const char *typeName)
{
    trtc::TRTCDeviceInfo *device
            = mDeviceManager ? mDeviceManager->getCurrentDevice(type) : nullptr;
    if (!device)
        return QString();
    const QString id = text(device->getDevicePID());
    TRTC_ENGINE_LOG("TRTC set getCurrentDevice, type=%s, id=%s, name=%s",
                    typeName,
                    devicesUtf8(id).constData(),
                    device->getDeviceName() ? device->getDeviceName() : "");
    device->release();
    return id;
}

QString TRtcStreamContext::getDefaultSpeakerId()
{
    return currentDeviceId(trtc::TXMediaDeviceTypeSpeaker, "speaker");
}

QString TRtcStreamContext::_getCurrentSpeaker()
{
    return getDefaultSpeakerId();
}

QString TRtcStreamContext::_getCurrentMicrophone()
{
    return currentDeviceId(trtc::TXMediaDeviceTypeMic, "microphone");
}

bool TRtcStreamContext::_setCurrentSpeaker(const QString &id)
{
    QString speakerId = id;
    if (recordingThroughVirtualDevice()) {
        const QString virtualId = findDeviceId(trtc::TXMediaDeviceTypeSpeaker, trtcAudioDevice);
        if (!virtualId.isEmpty()) {
            speakerId = virtualId;
            qCDebug(lcTRtc) << "TRtcStreamContext::_setCurrentSpeaker: mac use virtual audio device"
                            << speakerId << trtcAudioDevice;
            TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_setCurrentSpeaker, mac use virtual audio "
                            "device, id=%s, name=%s",
                            devicesUtf8(speakerId).constData(),
                            devicesUtf8(trtcAudioDevice).constData());
        }
    }
    qCDebug(lcTRtc) << "TRTC TRtcStreamContext::_setCurrentSpeaker: " << speakerId;
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_setCurrentSpeaker, id=%s",
                    devicesUtf8(speakerId).constData());
    if (!speakerId.isEmpty() && mDeviceManager) {
        mDeviceManager->setCurrentDevice(trtc::TXMediaDeviceTypeSpeaker,
                                         devicesUtf8(speakerId).constData());
        TRTC_ENGINE_LOG("TRTC set setCurrentDevice, speakerId=%s",
                        devicesUtf8(speakerId).constData());
    }
    return true;
}

bool TRtcStreamContext::_setCurrentSpeakerByName(const QString &name)
{
    qCDebug(lcTRtc) << "TRtcStreamContext::_setCurrentSpeakerByName: " << name;
    if (name.isEmpty())
        return false;
    const QString id = findDeviceId(trtc::TXMediaDeviceTypeSpeaker, name);
    return !id.isEmpty() && _setCurrentSpeaker(id);
}

QString TRtcStreamContext::normalizeCameraId(const QString &cameraId)
{
    return cameraId;
}

void TRtcStreamContext::updateCaptureDevices(TRtcCaptureAdapter *adapter)
{
    auto *camera = qobject_cast<TRtcCameraCaptureAdapter *>(adapter);
    if (!adapter || !mTrtcEngine || !mDeviceManager)
        return;
    const QString microphoneId = adapter->audioDeviceId();
    const QString cameraId = camera ? camera->videoDeviceId() : QString();
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::updateCaptureDevices, mic=%s, camera=%s",
                    devicesUtf8(microphoneId).constData(),
                    devicesUtf8(cameraId).constData());
    if (!microphoneId.isEmpty()) {
        mDeviceManager->setCurrentDevice(trtc::TXMediaDeviceTypeMic,
                                         devicesUtf8(microphoneId).constData());
        TRTC_ENGINE_LOG("TRTC set setCurrentDevice, mic=%s", devicesUtf8(microphoneId).constData());
    }
    if (!cameraId.isEmpty()) {
        const QByteArray id = devicesUtf8(normalizeCameraId(cameraId));
        mDeviceManager->setCurrentDevice(trtc::TXMediaDeviceTypeCamera, id.constData());
        TRTC_ENGINE_LOG("TRTC set setCurrentDevice, camera=%s", id.constData());
    }
}

// --- Volumes and mutes ------------------------------------------------------------

void TRtcStreamContext::_setAudioVolume(int volume)
{
    if (!mDeviceManager)
        return;
    const int result = mDeviceManager->setCurrentDeviceVolume(trtc::TXMediaDeviceTypeSpeaker,
                                                              uint32_t(volume));
    qCDebug(lcTRtc) << "TRtcStreamContext::_setAudioVolume:" << volume << ",result:" << result;
    TRTC_ENGINE_LOG("TRTC set setCurrentDeviceVolume, type=speaker, volume=%d", volume);
}

int TRtcStreamContext::_getSystemVolume()
{
    return mDeviceManager
                   ? int(mDeviceManager->getCurrentDeviceVolume(trtc::TXMediaDeviceTypeSpeaker))
                   : 0;
}

bool TRtcStreamContext::_isSpeakerMuted()
{
    if (!mDeviceManager)
        return false;
    const bool mute = mDeviceManager->getCurrentDeviceMute(trtc::TXMediaDeviceTypeSpeaker);
    TRTC_ENGINE_LOG("TRTC set getCurrentDeviceMute, type=speaker, mute=%d", int(mute));
    return mute;
}

void TRtcStreamContext::_setSpeakerMute(bool mute)
{
    if (!mDeviceManager)
        return;
    mDeviceManager->setCurrentDeviceMute(trtc::TXMediaDeviceTypeSpeaker, mute);
    TRTC_ENGINE_LOG("TRTC set setCurrentDeviceMute, type=speaker, mute=%d", int(mute));
}

bool TRtcStreamContext::_isMicrophoneMuted()
{
    if (!mDeviceManager)
        return false;
    const bool mute = mDeviceManager->getCurrentDeviceMute(trtc::TXMediaDeviceTypeMic);
    TRTC_ENGINE_LOG("TRTC set getCurrentDeviceMute, type=mic, mute=%d", int(mute));
    return mute;
}

void TRtcStreamContext::_setMicrophoneMute(bool mute)
{
    if (!mDeviceManager)
        return;
    mDeviceManager->setCurrentDeviceMute(trtc::TXMediaDeviceTypeMic, mute);
    TRTC_ENGINE_LOG("TRTC set setCurrentDeviceMute, type=mic, mute=%d", int(mute));
}

int TRtcStreamContext::_getCaptureVolume()
{
    return mCaptureVolume;
}

// --- The local picture -----------------------------------------------------------

void TRtcStreamContext::_enableMirror(bool mirror, int mirrorStatus)
{
    if (!mTrtcEngine)
        return;
    // 0: the preview follows the flag; 1: the preview and the sent picture;
    // 2: the sent picture only.
    if (mirrorStatus == 0 || mirrorStatus == 1) {
        if (mirror && mLocalRenderParams.mirrorType == trtc::TRTCVideoMirrorType_Enable)
            return;
        mLocalRenderParams.mirrorType
                = mirror ? trtc::TRTCVideoMirrorType_Enable : trtc::TRTCVideoMirrorType_Disable;
    } else {
        mLocalRenderParams.mirrorType = trtc::TRTCVideoMirrorType_Disable;
        qCDebug(lcTRtc) << "TRtcStreamContext::_enableMirror" << mirror << mirrorStatus;
    }
    setLocalViewRenderParams();
    if (mirrorStatus == 1 || mirrorStatus == 2) {
        mTrtcEngine->setVideoEncoderMirror(mirror);
        TRTC_ENGINE_LOG("TRTC set setVideoEncoderMirror, bMirro=%d", int(mirror));
    } else {
        mTrtcEngine->setVideoEncoderMirror(false);
        TRTC_ENGINE_LOG("TRTC set setVideoEncoderMirror, else bMirro=%d", 0);
    }
}

void TRtcStreamContext::setLocalViewRenderParams()
{
    if (!mTrtcEngine)
        return;
    mTrtcEngine->setLocalRenderParams(mLocalRenderParams);
    TRTC_ENGINE_LOG("TRTC set setLocalRenderParams, fillMode=%d, mirrorType=%d, rotation=%d",
                    int(mLocalRenderParams.fillMode),
                    int(mLocalRenderParams.mirrorType),
                    int(mLocalRenderParams.rotation));
}

void TRtcStreamContext::_setVideoRotation(const VideoRotation &rotation)
{
    if (!mTrtcEngine)
        return;
    m_videoRotation = rotation;
    mLocalRenderParams.rotation = trtc::TRTCVideoRotation(rotation);
    setLocalViewRenderParams();
    mTrtcEngine->setVideoEncoderRotation(trtc::TRTCVideoRotation(rotation));
    TRTC_ENGINE_LOG("TRTC set setVideoEncoderRotation, rotation=%d", int(rotation));
}

void TRtcStreamContext::takeSnapShot()
{
    if (!mTrtcEngine)
        return;
    // The local user's camera stream, as sent.
    mTrtcEngine->snapshotVideo(
            "", trtc::TRTCVideoStreamTypeBig, trtc::TRTCSnapshotSourceTypeStream);
    TRTC_ENGINE_LOG("TRTC set snapshotVideo");
}

void TRtcStreamContext::_setFixedCaptureResolution(int width, int height)
{
    if (!mCameraCaptureAdapter)
        return;
    TRTC_ENGINE_LOG("TRTC setFixedCaptureResolution width=%d, height=%d", width, height);
    mCameraCaptureAdapter->setEncodedResolution(QSize(width, height));
}

void TRtcStreamContext::setMixSpeaker(bool mix)
{
    if (mCameraCaptureAdapter)
        mCameraCaptureAdapter->setMixSpeaker(mix);
}

// --- Device tests -----------------------------------------------------------------

void TRtcStreamContext::_testInputDevices(const QString &microphoneId,
                                          const QString &cameraId,
                                          QFrame *preview)
{
    if (!initialized || uninitializing || !mTrtcEngine || !mDeviceManager)
        return;
    if (joinedChannel) {
        // In the room the camera runs already: the test shows its preview,
        // and the microphone's level comes with the room's volume reports.
        if (!mCameraCaptureAdapter)
            return;
        mCameraCaptureAdapter->setTestPreviewFrame(preview);
        _setVideoRotation(VideoRotation(classVideoRotation()));
        if (!cameraId.isEmpty() && m_cameraOpenFailed) {
            m_cameraOpenFailed = false;
            mCameraCaptureAdapter->restartCamera();
        }
        return;
    }
    if (joiningChannel)
        return;
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_testInputDevices, micId=%s, camera=%s, frame=%p",
                    devicesUtf8(microphoneId).constData(),
                    devicesUtf8(cameraId).constData(),
                    static_cast<void *>(preview));
    testCamera(cameraId, preview);
    testMicrophone(microphoneId);
}

void TRtcStreamContext::testCamera(const QString &cameraId, QFrame *preview)
{
    if (cameraId.isEmpty()) {
        mDeviceManager->stopCameraDeviceTest();
        TRTC_ENGINE_LOG("TRTC set stopCameraDeviceTest");
    } else if (cameraId != mTestCameraId) {
        if (!mTestCameraId.isEmpty()) {
            mDeviceManager->stopCameraDeviceTest();
            TRTC_ENGINE_LOG("TRTC set stopCameraDeviceTest");
        }
        const QByteArray id = devicesUtf8(normalizeCameraId(cameraId));
        mDeviceManager->setCurrentDevice(trtc::TXMediaDeviceTypeCamera, id.constData());
        TRTC_ENGINE_LOG("TRTC set setCurrentDevice, camera=%s", id.constData());
        if (preview) {
            // Canvases stay ordinary widgets: the kit's view is the frame.
            mDeviceManager->startCameraDeviceTest(static_cast<trtc::TXView>(preview));
            TRTC_ENGINE_LOG("TRTC set startCameraDeviceTest, hWnd=%p",
                            static_cast<void *>(preview));
            _setVideoRotation(VideoRotation(classVideoRotation()));
        }
    }
    mTestCameraId = cameraId;
}

void TRtcStreamContext::testMicrophone(const QString &microphoneId)
{
    if (microphoneId.isEmpty()) {
        mDeviceManager->stopMicDeviceTest();
        TRTC_ENGINE_LOG("TRTC set stopMicDeviceTest");
    } else if (microphoneId != mTestMicId) {
        if (!mTestMicId.isEmpty()) {
            mDeviceManager->stopMicDeviceTest();
            TRTC_ENGINE_LOG("TRTC set stopMicDeviceTest");
        }
        mTrtcEngine->muteLocalAudio(false);
        TRTC_ENGINE_LOG("TRTC set muteLocalAudio, mute=0");
        mDeviceManager->setCurrentDevice(trtc::TXMediaDeviceTypeMic,
                                         devicesUtf8(microphoneId).constData());
        TRTC_ENGINE_LOG("TRTC set setCurrentDevice, mic=%s", devicesUtf8(microphoneId).constData());
        mDeviceManager->startMicDeviceTest(micTestIntervalMs);
        TRTC_ENGINE_LOG("TRTC set startMicDeviceTest, value=%d", int(micTestIntervalMs));
    }
    mTestMicId = microphoneId;
}

void TRtcStreamContext::_testSpeaker(const QString &speakerId, const QString &audioFile)
{
    if (!initialized || uninitializing || !mDeviceManager)
        return;
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_testSpeaker, speakerId=%s, audioFile=%s",
                    devicesUtf8(speakerId).constData(),
                    devicesUtf8(audioFile).constData());
    mTestAudioFile = audioFile;
    if (audioFile.isEmpty()) {
        mDeviceManager->stopSpeakerDeviceTest();
        TRTC_ENGINE_LOG("TRTC set stopSpeakerDeviceTest");
    } else if (speakerId.isEmpty() || speakerId != mTestSpeakerId) {
        // A named speaker asked for again plays its test already.
        mDeviceManager->stopSpeakerDeviceTest();
        _setCurrentSpeaker(speakerId);
        mDeviceManager->startSpeakerDeviceTest(devicesUtf8(audioFile).constData());
        TRTC_ENGINE_LOG("TRTC set startSpeakerDeviceTest");
    }
    mTestSpeakerId = speakerId;
}

void TRtcStreamContext::_stopDeviceTest()
{
    TRTC_ENGINE_LOG("TRTC TRtcStreamContext::_stopDeviceTest, joinedChannel=%d",
                    int(joinedChannel));
    if (!initialized || uninitializing || !mDeviceManager)
        return;
    if (mCameraCaptureAdapter)
        mCameraCaptureAdapter->setTestPreviewFrame(nullptr);
    _startEchoTest(false);
    if (!mTestCameraId.isEmpty())
        mDeviceManager->stopCameraDeviceTest();
    if (!mTestMicId.isEmpty())
        mDeviceManager->stopMicDeviceTest();
    if (!mTestSpeakerId.isEmpty())
        mDeviceManager->stopSpeakerDeviceTest();
    mTestCameraId.clear();
    mTestMicId.clear();
    mTestSpeakerId.clear();
    mTestAudioFile.clear();
}

// --- The kit's device events --------------------------------------------------------

void TRtcStreamContext::onDeviceChange(const char *deviceId,
                                       trtc::TXMediaDeviceType type,
                                       trtc::TRTCDeviceState state)
{
    const QString id = text(deviceId);
    qCDebug(lcTRtc).nospace() << "TRTC TRtcStreamContext::onDeviceChange, deviceId=" << id
                              << ", type=" << int(type) << ", state=" << int(state);
    emit signalObject()->signal_deviceChanged(
            signalDeviceType(type), id, signalWorkingState(state));
}

void TRtcStreamContext::onCameraDidReady()
{
    qCDebug(lcTRtc) << "TRtcStreamContext::onCameraDidReady";
    ReportCommonLog::keyInfo(
            QStringLiteral("media"), QStringLiteral("1003"), QStringLiteral("camera-ready"));
}

void TRtcStreamContext::onMicDidReady()
{
    qCDebug(lcTRtc) << "TRtcStreamContext::onMicDidReady";
    ReportCommonLog::keyInfo(
            QStringLiteral("media"), QStringLiteral("1003"), QStringLiteral("mic-ready"));
}

void TRtcStreamContext::onAudioDeviceCaptureVolumeChanged(int, bool muted)
{
    emit signalObject()->signal_microphoneMuteChanged(muted);
}

void TRtcStreamContext::onAudioDevicePlayoutVolumeChanged(int volume, bool muted)
{
    emit signalObject()->signal_speakerMuteChanged(muted);
    emit signalObject()->signal_speakerVolumeChanged(volume);
}

void TRtcStreamContext::onTestMicVolume(unsigned int volume)
{
    mCaptureVolume = int(volume);
}

void TRtcStreamContext::onTestSpeakerVolume(unsigned int) {}
