#include "devicecontroller.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/userdevice.h"
#include "model/classentry.h"
#include "model/user.h"
#include "report/modules/reportavkeyevent.h"
#include "utils/mac/pulseaudioclient.h"
#include "utils/soundflower/soundflowerloader.h"
#include "utils/standardpath/standardpath.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDeviceController, "classdesk.devicecontroller")

namespace {

const QString kCameraItem = QStringLiteral("camera");
const QString kMicrophoneItem = QStringLiteral("microphone");
const QString kSpeakerItem = QStringLiteral("speaker");

const int kPromptSoundVolume = 80;

// The context's local data key remembering the chosen device of a kind.
QString lastIdKeyOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return QStringLiteral("lastCameraId");
    case StreamDeviceType_Microphone:
        return QStringLiteral("lastMicId");
    default:
        return QStringLiteral("lastSpeakerId");
    }
}

// The order in which a device table yields its entries: by id, so that every
// run (whatever the hash seed) chooses alike.
QStringList idsInTableOrder(const QHash<QString, QString> &devices)
{
    QStringList ids = devices.keys();
    ids.sort();
    return ids;
}

QString firstIdInTableOrder(const QHash<QString, QString> &devices)
{
    const QStringList ids = idsInTableOrder(devices);
    return ids.isEmpty() ? QString() : ids.first();
}

bool isPreferredDeviceName(const QString &name)
{
    return name.contains(QLatin1String("default"), Qt::CaseInsensitive)
           || name.contains(QLatin1String("FaceTime"), Qt::CaseInsensitive)
           || name.contains(QStringLiteral("内建"), Qt::CaseInsensitive);
}

bool isVirtualDeviceName(const QString &name, const QStringList &virtualNames)
{
    const QString lowered = name.toLower();
    return std::any_of(virtualNames.cbegin(), virtualNames.cend(), [&](const QString &entry) {
        return lowered.contains(entry);
    });
}

// The virtual sound devices carry the computer's sound to recordings and
// shared screens: offered as a microphone, one would send that sound (or
// silence) instead of the user's voice. Ours is the monitor of the client's
// own sink; the others are named in "vdnames.txt" or by the business server.
QHash<QString, QString> withoutVirtualDevices(QHash<QString, QString> devices)
{
    const ClientContext *context = ClientContext::clientContext;
    const QStringList virtualNames = context ? context->virtualDeviceNames : QStringList();
    const QString ownMonitor = SoundFLowerLoader::monitorSourceName();
    for (auto it = devices.begin(); it != devices.end();) {
        if (it.key() == ownMonitor || isVirtualDeviceName(it.value(), virtualNames))
            it = devices.erase(it);
        else
            ++it;
    }
    return devices;
}

QStringList namesOf(const QHash<QString, QString> &devices, const QList<QString> &ids)
{
    QStringList names;
    names.reserve(ids.size());
    for (const QString &id : ids)
        names.append(devices.value(id));
    return names;
}

// The status of a chosen device; the first rule that holds decides.
StreamDeviceStatus
statusOf(const QString &deviceId, bool muted, bool authorized, const QStringList &failedIds)
{
    if (deviceId.isEmpty())
        return StreamDeviceStatus_NoDevice;
    if (muted)
        return StreamDeviceStatus_Muted;
    if (!authorized)
        return StreamDeviceStatus_NotAuthorized;
    if (failedIds.contains(deviceId))
        return StreamDeviceStatus_Failed;
    return StreamDeviceStatus_Normal;
}

QString deviceControllerCurrentUserId()
{
    const User *user = appcontext::currentUser();
    return user ? user->id : QString();
}

} // namespace

DeviceController::DeviceController()
{
    if (const ClientContext *context = ClientContext::clientContext) {
        m_currentCameraId = context->getLocalData(lastIdKeyOf(StreamDeviceType_Camera));
        m_currentMicrophoneId = context->getLocalData(lastIdKeyOf(StreamDeviceType_Microphone));
        m_currentSpeakerId = context->getLocalData(lastIdKeyOf(StreamDeviceType_Speaker));
    }
    StreamContextSignal *engine = StreamContext::signalObject();
    connect(engine,
            &StreamContextSignal::signal_deviceChanged,
            this,
            &DeviceController::onDeviceStateChanged);
    connect(engine,
            &StreamContextSignal::signal_deviceError,
            this,
            &DeviceController::onDeviceError);
    if (StreamContext::initialized && !StreamContext::uninitializing)
        onStreamContextInitialized();
    connect(engine,
            &StreamContextSignal::signal_initializeSuccessed,
            this,
            &DeviceController::onStreamContextInitialized);
    connectEngineMutes();

    QWriteLocker locker(&kitReadLock());
    s_current = this;
}

DeviceController::DeviceController(bool forOtherUser)
{
    Q_UNUSED(forOtherUser) // only tells the two constructors apart
}

DeviceController::~DeviceController()
{
    {
        QWriteLocker locker(&kitReadLock());
        if (s_current == this)
            s_current = nullptr;
    }
    clearUserDevices();
}

void DeviceController::onStreamContextInitialized()
{
    qCInfo(lcDeviceController) << "DeviceController::onStreamContextInitialized";
    listenToStreamSession(StreamContext::streamSession);
    // A new engine (a line switch too) starts on its own default speaker.
    applyCurrentSpeaker();
}

// ---- Class state ----

void DeviceController::enterClassRoom(bool entering)
{
    m_inClassRoom = entering;
    if (entering) {
        restoreUserDevices();
        return;
    }
    enterStreamRoom(false);
    resetStatus();
    m_skipDeviceDialog = false;
}

void DeviceController::enterStreamRoom(bool entered)
{
    m_inStreamRoom = entered;
    // Without the engine's own ready report a camera that failed before the
    // room was entered would never be shown as failing.
    if (entered && m_failedCameraIds.contains(m_currentCameraId)
        && !StreamContext::reportsCameraReady())
        Q_EMIT signal_deviceStateChanged(
                StreamDeviceType_Camera, m_currentCameraId, StreamDeviceWorkingState_OpenFailed);
}

void DeviceController::resetStatus()
{
    m_microphoneEnabled = true;
    m_cameraEnabled = true;
    {
        QWriteLocker locker(&kitReadLock());
        m_selfAudioMuted = false;
        m_selfAudioMutedForAll = false;
        m_selfVideoMuted = false;
    }
    clearUserDevices();
    m_inStreamRoom = false;
    m_devicesRefreshed = false;
    m_voiceWatchEnabled = false;
    m_failedCameraIds.clear();
    m_failedMicrophoneIds.clear();
    m_failedSpeakerIds.clear();
}

void DeviceController::enableMicrophone(bool enable)
{
    qCInfo(lcDeviceController).noquote() << QLatin1String("micsound:enableMicrophone:")
                                                    + QLatin1String(enable ? "true" : "false");
    if (enable == m_microphoneEnabled)
        return;
    m_microphoneEnabled = enable;
    Q_EMIT signal_microphoneEnabled(enable);
}

// ---- Tables, choice order and names ----

QHash<QString, QString> &DeviceController::devicesOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return m_cameraDevices;
    case StreamDeviceType_Microphone:
        return m_microphoneDevices;
    default:
        return m_speakerDevices;
    }
}

QStringList &DeviceController::failedIdsOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return m_failedCameraIds;
    case StreamDeviceType_Microphone:
        return m_failedMicrophoneIds;
    default:
        return m_failedSpeakerIds;
    }
}

QString &DeviceController::currentIdOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return m_currentCameraId;
    case StreamDeviceType_Microphone:
        return m_currentMicrophoneId;
    default:
        return m_currentSpeakerId;
    }
}

QHash<QString, QString> DeviceController::engineDevicesOf(StreamDeviceType type)
{
    switch (type) {
    case StreamDeviceType_Camera:
        return StreamContext::getCameraDevices();
    case StreamDeviceType_Microphone:
        return withoutVirtualDevices(StreamContext::getMicDevices());
    default:
        return StreamContext::getAudioPlayerDevices();
    }
}

QStringList DeviceController::sortDeviceIds(const QHash<QString, QString> &devices) const
{
    QStringList ids = idsInTableOrder(devices);
    if (ids.size() >= 2) {
        // Each preferred device goes to the front as it is met, the others to
        // the back.
        QStringList ordered;
        for (const QString &id : qAsConst(ids)) {
            if (isPreferredDeviceName(devices.value(id)))
                ordered.prepend(id);
            else
                ordered.append(id);
        }
        ids = ordered;
    }
    const ClientContext *context = ClientContext::clientContext;
    if (context && !context->virtualDeviceNames.isEmpty()) {
        const QStringList &virtualNames = context->virtualDeviceNames;
        std::stable_partition(ids.begin(), ids.end(), [&](const QString &id) {
            return !isVirtualDeviceName(devices.value(id), virtualNames);
        });
    }
    return ids;
}

QString DeviceController::matchCameraId(const QList<QString> &ids, const QString &id) const
{
    return id.isEmpty() || ids.contains(id) ? id : QString();
}

QString DeviceController::findNewCurrentCamera()
{
    const QStringList ids = getCameraIds();
    if (ids.isEmpty())
        return QString();
    for (const QString &id : ids) {
        if (!m_cameraErrorHistory.contains(id))
            return id;
    }
    for (const QString &id : ids) {
        if (!m_failedCameraIds.contains(id))
            return id;
    }
    return ids.first();
}

QString DeviceController::entryMicrophoneId() const
{
    // The sound server's default source is the microphone the user set up
    // for the whole desktop; the choice order only decides without it.
    const std::optional<QByteArray> systemDefault
            = PulseAudioClient::instance().defaultSourceName();
    if (systemDefault && m_microphoneDevices.contains(QString::fromUtf8(*systemDefault)))
        return QString::fromUtf8(*systemDefault);
    const QStringList ids = getMicrophoneIds();
    return ids.isEmpty() ? QString() : ids.first();
}

QStringList DeviceController::getCameraNames(const QList<QString> &ids) const
{
    return namesOf(m_cameraDevices, ids);
}

QStringList DeviceController::getMicrophoneNames(const QList<QString> &ids) const
{
    return namesOf(m_microphoneDevices, ids);
}

QStringList DeviceController::getSpeakerNames(const QList<QString> &ids) const
{
    return namesOf(m_speakerDevices, ids);
}

QString DeviceController::getDeviceNameByType(StreamDeviceType type) const
{
    switch (type) {
    case StreamDeviceType_Camera:
        return getCameraName(m_currentCameraId);
    case StreamDeviceType_Microphone:
        return getMicrophoneName(m_currentMicrophoneId);
    case StreamDeviceType_Speaker:
        return getSpeakerName(m_currentSpeakerId);
    default:
        return QString();
    }
}

// ---- Choosing devices ----

void DeviceController::updateCurrentId(StreamDeviceType type, const QString &id)
{
    QString &current = currentIdOf(type);
    if (id == current)
        return;
    m_deviceTestResults.remove(current);
    current = id;
    failedIdsOf(type).removeAll(id);
    if (ClientContext *context = ClientContext::clientContext)
        context->localData.insert(lastIdKeyOf(type), id);
}

void DeviceController::updateCameraId(const QString &id)
{
    updateCurrentId(StreamDeviceType_Camera, id);
}

void DeviceController::updateMicrophoneId(const QString &id)
{
    updateCurrentId(StreamDeviceType_Microphone, id);
}

void DeviceController::updateSpeakerId(const QString &id)
{
    updateCurrentId(StreamDeviceType_Speaker, id);
}

void DeviceController::refreshDevices()
{
    qCInfo(lcDeviceController) << "DeviceController::refreshDevices";
    StreamContext::refreshDevices();
    m_cameraDevices = StreamContext::getCameraDevices();
    m_microphoneDevices = engineDevicesOf(StreamDeviceType_Microphone);
    m_speakerDevices = StreamContext::getAudioPlayerDevices();

    const QString previousCameraId = m_currentCameraId;
    const QString previousMicrophoneId = m_currentMicrophoneId;

    // A camera no longer listed is let go without the bookkeeping of a
    // choice: when no other camera takes its place, the local data keeps it
    // for a later run.
    m_currentCameraId = matchCameraId(getCameraIds(), m_currentCameraId);
    if (m_currentCameraId.isEmpty()) {
        updateCameraId(findNewCurrentCamera());
        if (needTestCamera())
            m_deviceTested = false;
    }
    if (!m_microphoneDevices.contains(m_currentMicrophoneId)) {
        updateMicrophoneId(entryMicrophoneId());
        if (needTestMicrophone())
            m_deviceTested = false;
    }
    if (!m_speakerDevices.contains(m_currentSpeakerId)) {
        QString speakerId = StreamContext::getCurrentSpeaker();
        if (!m_speakerDevices.contains(speakerId))
            speakerId.clear();
        if (speakerId.isEmpty() && !m_speakerDevices.isEmpty())
            speakerId = getSpeakerIds().first();
        updateSpeakerId(speakerId);
        if (needTestSpeaker())
            m_deviceTested = false;
    }
    m_devicesRefreshed = true;
    // The speaker remembered from an earlier run, or repaired above, plays
    // from the start.
    applyCurrentSpeaker();

    if (needTestSpeaker())
        Q_EMIT signal_speakerChanged(m_currentSpeakerId);
    if (needTestCamera() && m_currentCameraId != previousCameraId)
        Q_EMIT signal_cameraChanged(m_currentCameraId);
    if (needTestMicrophone() && m_currentMicrophoneId != previousMicrophoneId)
        Q_EMIT signal_microphoneChanged(m_currentMicrophoneId);
    if (needTestCamera())
        Q_EMIT signal_streamDeviceStatusUpdated(
                deviceControllerCurrentUserId(), StreamType_Video, ownCameraStatus());
    if (needTestMicrophone())
        Q_EMIT signal_streamDeviceStatusUpdated(
                deviceControllerCurrentUserId(), StreamType_Audio, ownMicrophoneStatus());
}

void DeviceController::updateCurrentCamera(const QString &id)
{
    if (id == m_currentCameraId || !needTestCamera())
        return;
    const bool wasFailing = m_failedCameraIds.contains(m_currentCameraId);
    const StreamDeviceStatus previousStatus = ownCameraStatus();
    updateCameraId(id);
    m_failedCameraIds.clear();
    m_cameraErrorHistory.removeAll(id);
    if (wasFailing)
        Q_EMIT signal_deviceStateChanged(
                StreamDeviceType_Camera, id, StreamDeviceWorkingState_Added);
    else
        Q_EMIT signal_cameraChanged(id);
    if (ownCameraStatus() != previousStatus)
        notifyCameraStatusChanged();
}

void DeviceController::updateCurrentMicrophone(const QString &id)
{
    if (needTestMicrophone())
        updateCurrentAudioDevice(StreamDeviceType_Microphone, id);
}

void DeviceController::updateCurrentSpeaker(const QString &id)
{
    if (needTestSpeaker())
        updateCurrentAudioDevice(StreamDeviceType_Speaker, id);
}

void DeviceController::updateCurrentAudioDevice(StreamDeviceType type, const QString &id)
{
    if (id == currentIdOf(type))
        return;
    updateCurrentId(type, id);
    failedIdsOf(type).clear();
    if (type == StreamDeviceType_Microphone) {
        Q_EMIT signal_microphoneChanged(id);
        return;
    }
    applyCurrentSpeaker();
    Q_EMIT signal_speakerChanged(id);
}

void DeviceController::applyCurrentSpeaker()
{
    if (StreamContext::streamContext) {
        StreamContext::setCurrentSpeaker(m_currentSpeakerId);
        StreamContext::setRtmpCurrentSpeaker(m_currentSpeakerId);
    }
    // An engine's own id that names no sink of the sound server routes
    // nothing.
    if (!m_currentSpeakerId.isEmpty()
        && !PulseAudioClient::instance().routeOwnPlayback(m_currentSpeakerId.toUtf8()))
        qCInfo(lcDeviceController).noquote()
                << "the sound server keeps the client's sound where it is; no sink"
                << m_currentSpeakerId;
}

// ---- Engine events ----

void DeviceController::onDeviceStateChanged(StreamDeviceType deviceType,
                                            QString deviceId,
                                            StreamDeviceWorkingState state)
{
    if (!appcontext::currentUser())
        return;
    StreamDeviceWorkingState reported = StreamDeviceWorkingState_Unknown;
    switch (deviceType) {
    case StreamDeviceType_Camera:
        reported = onCameraStateChanged(deviceId, state);
        break;
    case StreamDeviceType_Microphone:
        reported = onMicrophoneStateChanged(deviceId, state);
        break;
    case StreamDeviceType_Speaker:
        reported = onSpeakerStateChanged(deviceId, state);
        break;
    case StreamDeviceType_None:
        if (state != StreamDeviceWorkingState_ListChanged)
            break;
        m_cameraDevices = StreamContext::getCameraDevices();
        m_microphoneDevices = engineDevicesOf(StreamDeviceType_Microphone);
        m_speakerDevices = StreamContext::getAudioPlayerDevices();
        if (!m_cameraDevices.contains(m_currentCameraId)
            || m_failedCameraIds.contains(m_currentCameraId))
            updateCameraId(findNewCurrentCamera());
        if (!m_microphoneDevices.contains(m_currentMicrophoneId))
            updateMicrophoneId(firstIdInTableOrder(m_microphoneDevices));
        // A speaker nobody chose stays unchosen: the engine plays on the
        // system's default then.
        if (!m_currentSpeakerId.isEmpty() && !m_speakerDevices.contains(m_currentSpeakerId))
            m_currentSpeakerId = firstIdInTableOrder(m_speakerDevices);
        reported = StreamDeviceWorkingState_ListChanged;
        break;
    }
    ReportAVKeyEvent::reportChangeDevice(
            deviceType, getDeviceNameByType(deviceType), state, reported);
    if (reported == StreamDeviceWorkingState_Unknown)
        return;

    const bool camera
            = deviceType == StreamDeviceType_None || deviceType == StreamDeviceType_Camera;
    const bool microphone
            = deviceType == StreamDeviceType_None || deviceType == StreamDeviceType_Microphone;
    if (m_inStreamRoom) {
        Q_EMIT signal_deviceStateChanged(deviceType, deviceId, reported);
        if (camera)
            notifyCameraStatusChanged();
        if (microphone)
            notifyMicrophoneStatusChanged();
        return;
    }
    Q_EMIT signal_outClassDeviceStateChanged(deviceType, deviceId, reported);
    if (camera)
        Q_EMIT signal_outClassStreamDeviceStatusUpdated(
                deviceControllerCurrentUserId(), StreamType_Video, ownCameraStatus());
    if (microphone)
        Q_EMIT signal_outClassStreamDeviceStatusUpdated(
                deviceControllerCurrentUserId(), StreamType_Audio, ownMicrophoneStatus());
}

StreamDeviceWorkingState DeviceController::onCameraStateChanged(QString cameraId,
                                                                StreamDeviceWorkingState state)
{
    return onDeviceStateChangedOf(StreamDeviceType_Camera, cameraId, state);
}

StreamDeviceWorkingState DeviceController::onMicrophoneStateChanged(QString micId,
                                                                    StreamDeviceWorkingState state)
{
    return onDeviceStateChangedOf(StreamDeviceType_Microphone, micId, state);
}

StreamDeviceWorkingState DeviceController::onSpeakerStateChanged(QString speakerId,
                                                                 StreamDeviceWorkingState state)
{
    return onDeviceStateChangedOf(StreamDeviceType_Speaker, speakerId, state);
}

StreamDeviceWorkingState DeviceController::onDeviceStateChangedOf(StreamDeviceType type,
                                                                  const QString &deviceId,
                                                                  StreamDeviceWorkingState state)
{
    QHash<QString, QString> &devices = devicesOf(type);
    const bool listedBefore = devices.contains(deviceId);
    switch (state) {
    case StreamDeviceWorkingState_Removed:
        if (!listedBefore)
            return StreamDeviceWorkingState_Unknown;
        devices = engineDevicesOf(type);
        if (devices.contains(deviceId))
            return StreamDeviceWorkingState_Unknown;
        removeDevice(type, deviceId);
        return StreamDeviceWorkingState_Removed;
    case StreamDeviceWorkingState_Failed:
    case StreamDeviceWorkingState_OpenFailed: {
        if (!listedBefore)
            return StreamDeviceWorkingState_Unknown;
        devices = engineDevicesOf(type);
        if (!devices.contains(deviceId)) {
            removeDevice(type, deviceId);
            return StreamDeviceWorkingState_Removed;
        }
        QStringList &failedIds = failedIdsOf(type);
        if (!failedIds.contains(deviceId))
            failedIds.append(deviceId);
        return state;
    }
    case StreamDeviceWorkingState_Added:
        return type == StreamDeviceType_Camera ? onCameraAdded(deviceId, listedBefore)
                                               : onAudioDeviceAdded(type, deviceId, listedBefore);
    default:
        return StreamDeviceWorkingState_Unknown;
    }
}

StreamDeviceWorkingState DeviceController::onCameraAdded(const QString &cameraId, bool listedBefore)
{
    const bool worksAgain = m_failedCameraIds.contains(cameraId);
    m_failedCameraIds.removeAll(cameraId);
    m_cameraErrorHistory.removeAll(cameraId);
    if (listedBefore && !worksAgain)
        return StreamDeviceWorkingState_Unknown;
    m_cameraDevices = StreamContext::getCameraDevices();
    if (!m_cameraDevices.contains(cameraId))
        return StreamDeviceWorkingState_Unknown;
    if (m_cameraDevices.size() == 1)
        updateCameraId(cameraId);
    // A camera plugged in while the current one fails takes over.
    if (m_failedCameraIds.contains(m_currentCameraId) && m_currentCameraId != cameraId) {
        updateCameraId(cameraId);
        m_failedCameraIds.clear();
    }
    return StreamDeviceWorkingState_Added;
}

StreamDeviceWorkingState DeviceController::onAudioDeviceAdded(StreamDeviceType type,
                                                              const QString &deviceId,
                                                              bool listedBefore)
{
    failedIdsOf(type).removeAll(deviceId);
    if (listedBefore)
        return StreamDeviceWorkingState_Unknown;
    QHash<QString, QString> &devices = devicesOf(type);
    devices = engineDevicesOf(type);
    if (!devices.contains(deviceId))
        return StreamDeviceWorkingState_Unknown;
    if (devices.size() == 1)
        updateCurrentId(type, deviceId);
    return StreamDeviceWorkingState_Added;
}

void DeviceController::removeDevice(StreamDeviceType type, const QString &deviceId)
{
    if (type == StreamDeviceType_Camera) {
        m_failedCameraIds.removeAll(deviceId);
        m_cameraErrorHistory.removeAll(deviceId);
        if (deviceId == m_currentCameraId)
            updateCameraId(findNewCurrentCamera());
        return;
    }
    if (deviceId == currentIdOf(type)) {
        const QStringList ids = sortDeviceIds(devicesOf(type));
        updateCurrentId(type, ids.isEmpty() ? QString() : ids.first());
    }
    failedIdsOf(type).removeAll(deviceId);
}

void DeviceController::onDeviceError(int errorCode, QString errorMessage, bool isAuthorized)
{
    qCInfo(lcDeviceController).noquote()
            << QStringLiteral("DeviceController::onDeviceError: errorCode=%1, errorString=%2")
                       .arg(QString::number(errorCode), errorMessage);
    switch (errorCode) {
    case 2: {
        m_cameraAuthorized = isAuthorized;
        if (!m_currentCameraId.isEmpty() && !m_cameraErrorHistory.contains(m_currentCameraId))
            m_cameraErrorHistory.append(m_currentCameraId);
        if (m_failedCameraIds.contains(m_currentCameraId) || m_currentCameraId.isEmpty())
            break;
        m_failedCameraIds.append(m_currentCameraId);
        // An engine that reports the camera ready shows the failure at once
        // in class; any other shows it once in the media room (see
        // enterStreamRoom).
        const bool readyReports = StreamContext::reportsCameraReady();
        if (needTestCamera()
            && ((m_inClassRoom && readyReports) || (m_inStreamRoom && !readyReports))) {
            Q_EMIT signal_deviceStateChanged(StreamDeviceType_Camera,
                                             m_currentCameraId,
                                             StreamDeviceWorkingState_OpenFailed);
            notifyCameraStatusChanged();
        }
        break;
    }
    case 3:
        m_microphoneAuthorized = isAuthorized;
        if (!m_currentMicrophoneId.isEmpty()
            && !m_failedMicrophoneIds.contains(m_currentMicrophoneId))
            m_failedMicrophoneIds.append(m_currentMicrophoneId);
        break;
    case 4:
        if (!m_currentSpeakerId.isEmpty() && !m_failedSpeakerIds.contains(m_currentSpeakerId))
            m_failedSpeakerIds.append(m_currentSpeakerId);
        break;
    default:
        break;
    }
    Q_EMIT signal_deviceError(errorCode, errorMessage);
}

// ---- Status ----

bool DeviceController::isOwnUser(const QString &userId) const
{
    return userId.isEmpty() || userId == deviceControllerCurrentUserId();
}

// Another user's status is the one recorded for the user; a user without a
// record counts as normal.
StreamDeviceStatus DeviceController::getCameraStatus(const QString &userId) const
{
    if (isOwnUser(userId))
        return ownCameraStatus();
    const UserDevice *device = m_userDevices.value(userId);
    return device ? StreamDeviceStatus(device->videoStatus) : StreamDeviceStatus_Normal;
}

StreamDeviceStatus DeviceController::getMicrophoneStatus(const QString &userId) const
{
    if (isOwnUser(userId))
        return ownMicrophoneStatus();
    const UserDevice *device = m_userDevices.value(userId);
    return device ? StreamDeviceStatus(device->audioStatus) : StreamDeviceStatus_Normal;
}

StreamDeviceStatus DeviceController::ownCameraStatus() const
{
    return statusOf(m_currentCameraId, m_selfVideoMuted, m_cameraAuthorized, m_failedCameraIds);
}

StreamDeviceStatus DeviceController::ownMicrophoneStatus() const
{
    return statusOf(
            m_currentMicrophoneId, m_selfAudioMuted, m_microphoneAuthorized, m_failedMicrophoneIds);
}

StreamDeviceStatus DeviceController::getSpeakerStatus() const
{
    return statusOf(m_currentSpeakerId, false, true, m_failedSpeakerIds);
}

ClassController *DeviceController::classController() const
{
    return qobject_cast<ClassController *>(parent());
}

QString DeviceController::getPublishCameraStreamId() const
{
    const ClassController *controller = classController();
    if (!controller)
        return QString();
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass
                   ? controller->getLargeClassCameraStreamId()
                   : controller->getCameraPublishUrl();
}

QString DeviceController::getPublishScreenStreamId() const
{
    const ClassController *controller = classController();
    if (!controller)
        return QString();
    const ClientContext *context = ClientContext::clientContext;
    return context && context->appMode == AppModeLargeClass
                   ? controller->getLargeClassScreenStreamId()
                   : controller->getScreenPublishUrl();
}

void DeviceController::notifyCameraStatusChanged()
{
    if (!m_inClassRoom)
        return;
    const StreamDeviceStatus status = ownCameraStatus();
    if (StreamSession *session = StreamContext::streamSession)
        session->updateStreamDeviceStatus(getPublishCameraStreamId(), StreamType_Video, status);
    Q_EMIT signal_streamDeviceStatusUpdated(
            deviceControllerCurrentUserId(), StreamType_Video, status);
}

void DeviceController::notifyMicrophoneStatusChanged()
{
    if (!m_inClassRoom)
        return;
    const StreamDeviceStatus status = ownMicrophoneStatus();
    if (StreamSession *session = StreamContext::streamSession) {
        session->updateStreamDeviceStatus(getPublishCameraStreamId(), StreamType_Audio, status);
        // The shared screen carries the microphone too.
        const ClassController *controller = classController();
        if (controller && controller->isScreenSharing())
            session->updateStreamDeviceStatus(getPublishScreenStreamId(), StreamType_Audio, status);
    }
    Q_EMIT signal_streamDeviceStatusUpdated(
            deviceControllerCurrentUserId(), StreamType_Audio, status);
}

// ---- Device tests and the device dialog ----

bool DeviceController::takesPartInTest(const QString &item, bool assistantTakesPart) const
{
    const ClientContext *context = ClientContext::clientContext;
    const User *user = appcontext::currentUser();
    if (!user)
        return false;
    if (user->isAssistant())
        return assistantTakesPart && StreamContext::supportTestItem(item);
    if (user->isTeacher())
        return StreamContext::supportTestItem(item);
    if (context->appMode == AppModeIBL)
        return false;
    if (context->appMode == AppModeLargeClass) {
        // Without the co-host stage nobody in the audience is seen or heard.
        if (!context->currentClass || !context->currentClass->needLianMai)
            return false;
        if (context->getParameter(QStringLiteral("backupMixStream")) == QLatin1String("true")
            && !user->isStudent())
            return false;
    }
    return StreamContext::supportTestItem(item);
}

bool DeviceController::needTestCamera() const
{
    return takesPartInTest(kCameraItem, false);
}

bool DeviceController::needTestMicrophone() const
{
    const ClientContext *context = ClientContext::clientContext;
    const bool assistantTakesPart
            = context && context->appMode == AppMode1vs1 && m_voiceWatchEnabled;
    return takesPartInTest(kMicrophoneItem, assistantTakesPart);
}

bool DeviceController::needTestSpeaker() const
{
    return StreamContext::supportTestItem(kSpeakerItem);
}

QStringList DeviceController::getTestItems() const
{
    QStringList items;
    if (needTestCamera())
        items.append(kCameraItem);
    if (needTestMicrophone())
        items.append(kMicrophoneItem);
    if (needTestSpeaker())
        items.append(kSpeakerItem);
    return items;
}

bool DeviceController::needShowDeviceDialog() const
{
    if (m_skipDeviceDialog)
        return false;
    if (!m_deviceTested)
        return true;
    // The tables may be stale: whether the chosen devices are still there is
    // asked of the engine afresh.
    if (needTestCamera()
        && (m_cameraDevices.isEmpty()
            || !StreamContext::getCameraDevices().contains(m_currentCameraId)
            || m_failedCameraIds.contains(m_currentCameraId)))
        return true;
    if (needTestMicrophone()
        && (m_microphoneDevices.isEmpty()
            || !StreamContext::getMicDevices().contains(m_currentMicrophoneId)
            || m_failedMicrophoneIds.contains(m_currentMicrophoneId)))
        return true;
    // An unchosen speaker is no reason to test: the system's default plays.
    if (needTestSpeaker()
        && (m_speakerDevices.isEmpty()
            || (!m_currentSpeakerId.isEmpty()
                && !StreamContext::getAudioPlayerDevices().contains(m_currentSpeakerId))
            || m_failedSpeakerIds.contains(m_currentSpeakerId)))
        return true;
    return false;
}

void DeviceController::setDeviceTest(bool done)
{
    m_deviceTested = done;
    if (!done)
        m_deviceTestResults.clear();
}

void DeviceController::retest()
{
    refreshDevices();
    if (m_failedCameraIds.contains(m_currentCameraId)) {
        m_failedCameraIds.removeAll(m_currentCameraId);
        m_cameraErrorHistory.removeAll(m_currentCameraId);
        if (m_inClassRoom && needTestCamera())
            Q_EMIT signal_deviceStateChanged(
                    StreamDeviceType_Camera, m_currentCameraId, StreamDeviceWorkingState_Added);
    }
    m_failedMicrophoneIds.removeAll(m_currentMicrophoneId);
    m_failedSpeakerIds.removeAll(m_currentSpeakerId);
    Q_EMIT signal_deviceStateChanged(
            StreamDeviceType_None, QString(), StreamDeviceWorkingState_ListChanged);
    if (!m_inClassRoom)
        return;
    if (needTestCamera())
        notifyCameraStatusChanged();
    if (needTestMicrophone())
        notifyMicrophoneStatusChanged();
}

void DeviceController::resetCurrentCameraError()
{
    if (!m_failedCameraIds.contains(m_currentCameraId))
        return;
    m_failedCameraIds.removeAll(m_currentCameraId);
    m_cameraErrorHistory.removeAll(m_currentCameraId);
    notifyCameraStatusChanged();
}

void DeviceController::setCameraPreview(QFrame *frame)
{
    m_cameraPreviewFrame = frame;
}

QString DeviceController::getSpeakerTestAudioFile() const
{
    return StandardPath::getResourcePath() + QStringLiteral("/speaker_test.wav");
}

bool DeviceController::playNormalAudio(const QString &path)
{
    if (!m_audioPlayer) {
        if (!QFileInfo::exists(path)) {
            qCWarning(lcDeviceController).noquote()
                    << QStringLiteral("cannot find audio file,play failed! path:") + path;
            return false;
        }
        m_audioPlayer = new QMediaPlayer(this);
        m_audioPlayer->setMedia(QUrl::fromLocalFile(path));
        m_audioPlayer->setVolume(kPromptSoundVolume);
    }
    m_audioPlayer->stop();
    m_audioPlayer->play();
    return true;
}

// ---- Mute control ----

QReadWriteLock &DeviceController::kitReadLock()
{
    static QReadWriteLock lock;
    return lock;
}

bool DeviceController::isAudioMutedOnAnyThread(const QString &userId)
{
    QReadLocker locker(&kitReadLock());
    return s_current && s_current->isAudioMuted(userId);
}

bool DeviceController::isVideoMutedOnAnyThread(const QString &userId)
{
    QReadLocker locker(&kitReadLock());
    return s_current && s_current->isVideoMuted(userId);
}
