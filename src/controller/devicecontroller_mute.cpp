// The mute side of DeviceController: who has a muted microphone or camera, the
// mute messages to the others and the device statuses they report.

#include "devicecontroller.h"

#include "adapter/defaultbusinessservice.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/devicestatesaver.h"
#include "controller/userdevice.h"
#include "model/classentry.h"
#include "model/small_class_group_manager.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "report/modules/reportcommonlog.h"
#include "utils/booltext.h"
#include "utils/json.h"
#include "utils/viewutility/viewutility.h"

#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDeviceMute, "classdesk.devicemute")

namespace {

const int kRefusalToastMs = 3000;

QString muteCurrentUserId()
{
    const User *user = appcontext::currentUser();
    return user ? user->id : QString();
}

// A mute closes a working device and an unmute opens a closed one; other
// statuses (no device, failed, no permission, background) stay.
void followMute(int &status, bool muted)
{
    if (muted && status == StreamDeviceStatus_Normal)
        status = StreamDeviceStatus_Muted;
    else if (!muted && status == StreamDeviceStatus_Muted)
        status = StreamDeviceStatus_Normal;
}

// The business server counts who was given the microphone in a small class.
void recordMike(const QList<QString> &userIds)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->needRecordPodiumOrMikeNumber() || !context->businessService
        || !context->currentUser)
        return;
    const QString classId = context->currentClass ? context->currentClass->getClassId() : QString();
    context->businessService->recordMike(classId, context->currentUser->token, userIds);
}

// The toast key when a student's camera cannot be switched; empty when it can.
QString cameraRefusal(int videoStatus, bool muting)
{
    if (videoStatus == StreamDeviceStatus_NotAuthorized)
        return muting ? QStringLiteral("studentvideodenyclose")
                      : QStringLiteral("studentvideodeny");
    if (videoStatus == StreamDeviceStatus_Background)
        return muting ? QStringLiteral("studentvideobackgroundclose")
                      : QStringLiteral("studentvideobackground");
    return QString();
}

} // namespace

// Messages that name no sender (the short state answer) keep the behaviour
// peers rely on; a named sender must be the class's teacher or an assistant.
bool DeviceController::mayDecideForMe(const QString &senderId, const char *handler)
{
    if (senderId.isEmpty() || StreamSession::isClassAuthority(senderId))
        return true;
    qCWarning(lcDeviceMute).noquote()
            << QStringLiteral("DeviceController::%1: ignored, sent by neither the teacher nor an "
                              "assistant:")
                       .arg(QLatin1String(handler))
            << senderId;
    return false;
}

UserDevice *DeviceController::userDeviceFor(const QString &userId)
{
    if (UserDevice *device = m_userDevices.value(userId))
        return device;
    auto *device = new UserDevice;
    QWriteLocker locker(&kitReadLock());
    m_userDevices.insert(userId, device);
    return device;
}

void DeviceController::recordKnownUserMute(const QString &userId, bool video, bool muted)
{
    UserDevice *device = m_userDevices.value(userId);
    if (!device)
        return;
    QWriteLocker locker(&kitReadLock());
    if (video) {
        device->videoMuted = muted;
        device->videoMuteUnsettled = false;
        followMute(device->videoStatus, muted);
    } else {
        device->audioMuted = muted;
        device->audioMutedForAll = false;
        device->audioMuteUnsettled = false;
        followMute(device->audioStatus, muted);
    }
}

void DeviceController::recordKnownUserDevice(const QString &userId,
                                             bool video,
                                             int status,
                                             bool reportedMute)
{
    UserDevice *device = m_userDevices.value(userId);
    if (!device)
        return;
    const bool muted = status == StreamDeviceStatus_Normal  ? false
                       : status == StreamDeviceStatus_Muted ? true
                                                            : reportedMute;
    QWriteLocker locker(&kitReadLock());
    if (video) {
        device->videoStatus = status;
        device->videoMuted = muted;
        device->videoMuteUnsettled = false;
    } else {
        device->audioStatus = status;
        device->audioMuted = muted;
        device->audioMutedForAll = false;
        device->audioMuteUnsettled = false;
    }
}

void DeviceController::saveUserDevices() const
{
    DeviceStateSaver::saveDataToLocalDB(m_userDevices);
}

void DeviceController::restoreUserDevices()
{
    QWriteLocker locker(&kitReadLock());
    DeviceStateSaver::recoverDataFromDB(m_userDevices);
}

void DeviceController::clearUserDevices()
{
    QWriteLocker locker(&kitReadLock());
    qDeleteAll(m_userDevices);
    m_userDevices.clear();
}

bool DeviceController::isUserAudioMuteStateChanged(const QString &userId, bool muted) const
{
    const UserDevice *device = m_userDevices.value(userId);
    return !device || device->audioMuted != muted || device->audioMuteUnsettled;
}

void DeviceController::updateAudioMuteStateInner(const QString &userId,
                                                 bool muted,
                                                 bool mutedForAll)
{
    UserDevice *device = userDeviceFor(userId);
    {
        QWriteLocker locker(&kitReadLock());
        device->audioMuted = muted;
        device->audioMutedForAll = mutedForAll;
        device->audioMuteUnsettled = false;
        followMute(device->audioStatus, muted);
    }
    saveUserDevices();
}

bool DeviceController::muteAudio(
        bool muted, const QString &userId, bool, bool mutedForAll, bool recordMikeOfUser)
{
    if (recordMikeOfUser && !muted)
        recordMike({userId});
    if (isOwnUser(userId)) {
        if (m_selfAudioMuteUnsettled || muted != m_selfAudioMuted
            || mutedForAll != m_selfAudioMutedForAll) {
            {
                QWriteLocker locker(&kitReadLock());
                m_selfAudioMuted = muted;
                m_selfAudioMutedForAll = mutedForAll;
            }
            notifyMicrophoneStatusChanged();
            emit signal_audioMuted(muted);
        }
    } else if (isUserAudioMuteStateChanged(userId, muted)) {
        updateAudioMuteStateInner(userId, muted, mutedForAll);
        if (StreamSession *session = StreamContext::streamSession)
            session->muteRemoteAudio(userId, muted, mutedForAll);
    }
    const User *user = appcontext::currentUser();
    if (user && user->isStudent()) {
        const QString message = (muted ? QStringLiteral("toggleMic-close-student:")
                                       : QStringLiteral("toggleMic-open-student:"))
                                + userId;
        ReportKeyInfoWithParas(
                QStringLiteral("common"),
                QStringLiteral("4"),
                QStringLiteral("toggle_mic_student"),
                {{QStringLiteral("studentid"), userId},
                 {QStringLiteral("btnname"), muted ? QStringLiteral("off") : QStringLiteral("on")}},
                0,
                message,
                QString());
    }
    return true;
}

bool DeviceController::muteVideo(bool muted, const QString &userId, bool showTip)
{
    qCInfo(lcDeviceMute).noquote()
            << "DeviceController::muteVideo:" + boolText(muted) << "userId:" + userId;
    if (isOwnUser(userId)) {
        if (m_selfVideoMuted != muted) {
            {
                QWriteLocker locker(&kitReadLock());
                m_selfVideoMuted = muted;
            }
            notifyCameraStatusChanged();
            emit signal_videoMuted(muted);
        }
        return true;
    }
    if (const UserDevice *device = m_userDevices.value(userId)) {
        const QString refusal = cameraRefusal(device->videoStatus, muted);
        if (!refusal.isEmpty()) {
            if (showTip)
                makeToast(ToastTip_Auto, refusal, kRefusalToastMs);
            return false;
        }
    }
    UserDevice *device = userDeviceFor(userId);
    if (device->videoMuted != muted) {
        {
            QWriteLocker locker(&kitReadLock());
            device->videoMuted = muted;
            device->videoMuteUnsettled = false;
            followMute(device->videoStatus, muted);
        }
        if (StreamSession *session = StreamContext::streamSession)
            session->muteRemoteVideo(userId, muted);
    }
    return true;
}

void DeviceController::muteAllUsers(bool muted)
{
    const User *self = appcontext::currentUser();
    if (!self)
        return;
    const UserManager *users = UserManager::soleInstance;
    const QList<QString> userIds = users ? users->getUserIds() : QList<QString>();
    const QList<QString> joinedList = users ? users->getJoinedStudents() : QList<QString>();
    const QSet<QString> joined(joinedList.cbegin(), joinedList.cend());
    for (const QString &userId : userIds) {
        if (!userId.isEmpty() && userId != self->id && joined.contains(userId))
            muteAudio(muted, userId, false, true, false);
    }
    if (!muted)
        recordMike(userIds);
    setAllAudioMuteTag(muted);
    updateAllUserAudioMuteState(muted, true);
}

void DeviceController::setAllAudioMuteTag(bool muted)
{
    QWriteLocker locker(&kitReadLock());
    m_allAudioMuteTag = muted;
}

void DeviceController::updateAllUserAudioMuteState(bool muted, bool mutedForAll)
{
    {
        QWriteLocker locker(&kitReadLock());
        for (UserDevice *device : qAsConst(m_userDevices)) {
            device->audioMuted = muted;
            device->audioMutedForAll = mutedForAll;
            device->audioMuteUnsettled = false;
            followMute(device->audioStatus, muted);
        }
    }
    saveUserDevices();
}

void DeviceController::syncMuteAudioStateToStudent(const QString &userId)
{
    const bool muted = isAudioMuted(userId);
    const bool mutedForAll = isAudioMutedForAll(userId);
    // After the messages the caller is about to send.
    QTimer::singleShot(0, this, [this, userId, muted, mutedForAll] {
        delaySyncMuteAudioStateToStudent(userId, muted, mutedForAll);
    });
}

void DeviceController::delaySyncMuteAudioStateToStudent(QString userId,
                                                        bool muted,
                                                        bool mutedForAll)
{
    qCInfo(lcDeviceMute).noquote()
            << "DeviceController::delaySyncMuteAudioStateToStudent userid:" + userId
                       + ",muted:" + boolText(muted) + ",mutedForAll:" + boolText(mutedForAll);
    const User *user = appcontext::currentUser();
    if (!user || !user->isTeacher() || userId.isEmpty())
        return;
    updateAudioMuteStateInner(userId, muted, mutedForAll);
    if (StreamSession *session = StreamContext::streamSession)
        session->muteRemoteAudio(userId, muted, mutedForAll);
}

// Also asked from the engines' threads (isAudioMutedOnAnyThread): reads only
// what changes under the write side of kitReadLock(), and the context.
bool DeviceController::isAudioMuted(const QString &userId) const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentUser) {
        qCInfo(lcDeviceMute) << "DeviceController::isAudioMuted:user already logout";
        return false;
    }
    if (userId.isEmpty() || userId == context->currentUser->id)
        return m_selfAudioMuted;
    if (const UserDevice *device = m_userDevices.value(userId))
        return device->audioMuted;
    if (m_allAudioMuteTag)
        return true;
    // In a super small class a student nobody has decided about is muted.
    return context->appMode == AppModeSmallClass
           && context->getParameter(QStringLiteral("smallClassMode")) == QLatin1String("super");
}

bool DeviceController::isAudioMutedForAll(const QString &userId) const
{
    if (isOwnUser(userId))
        return m_selfAudioMutedForAll;
    const UserDevice *device = m_userDevices.value(userId);
    return device ? device->audioMutedForAll : m_selfAudioMutedForAll;
}

bool DeviceController::isVideoMuted(const QString &userId) const
{
    if (isOwnUser(userId))
        return m_selfVideoMuted;
    const UserDevice *device = m_userDevices.value(userId);
    return device && device->videoMuted;
}

bool DeviceController::isAudioEnabled() const
{
    return !m_currentMicrophoneId.isEmpty() && m_microphoneEnabled && !m_selfAudioMuted;
}

bool DeviceController::isVideoEnabled() const
{
    return !m_currentCameraId.isEmpty() && m_cameraEnabled && !m_selfVideoMuted;
}

void DeviceController::updateAudioMuteState(const QString &userId, bool muted)
{
    qCInfo(lcDeviceMute).noquote() << "DeviceController::updateAudioMuteState,userid:" + userId
                                              + ",muted:" + boolText(muted);
    if (!userId.isEmpty() && userId == muteCurrentUserId()) {
        if (m_selfAudioMuteUnsettled || muted != m_selfAudioMuted || m_selfAudioMutedForAll) {
            qCInfo(lcDeviceMute) << "DeviceController::updateAudioMuteState,change self state";
            {
                QWriteLocker locker(&kitReadLock());
                m_selfAudioMuted = muted;
                m_selfAudioMutedForAll = false;
            }
            emit signal_streamDeviceStatusUpdated(
                    userId, StreamType_Audio, getMicrophoneStatus(QString()));
        }
        return;
    }
    if (isUserAudioMuteStateChanged(userId, muted)) {
        qCInfo(lcDeviceMute) << "DeviceController::updateAudioMuteState,change ohters state";
        updateAudioMuteStateInner(userId, muted, false);
        emit signal_streamDeviceStatusUpdated(
                userId, StreamType_Audio, getMicrophoneStatus(userId));
    }
}

void DeviceController::onAudioMuted(QString userId, bool muted, bool mutedForAll, QString senderId)
{
    qCInfo(lcDeviceMute).noquote()
            << "DeviceController::onAudioMuted: usreId=" + userId + ",muted=" + boolText(muted);
    if (!mayDecideForMe(senderId, "onAudioMuted"))
        return;
    if (userId == muteCurrentUserId()
        && (muted != m_selfAudioMuted || mutedForAll != m_selfAudioMutedForAll))
        muteAudio(muted, userId, true, mutedForAll, true);
}

void DeviceController::onVideoMuted(QString userId, bool muted, QString senderId)
{
    qCInfo(lcDeviceMute).noquote()
            << "DeviceController::onVideoMuted: userId=" + userId + ",muted=" + boolText(muted);
    if (!mayDecideForMe(senderId, "onVideoMuted"))
        return;
    if (userId == muteCurrentUserId() && muted != m_selfVideoMuted)
        muteVideo(muted, QString(), true);
}

void DeviceController::onStreamDeviceStatusUpdated(QString streamInfo)
{
    Json reader(streamInfo);
    const QString actorId = reader.getString(QStringLiteral("actorId"));
    const auto type = StreamType(reader.getInt(QStringLiteral("streamType")));
    const auto status = StreamDeviceStatus(reader.getInt(QStringLiteral("status")));
    updateDeviceStatusInner(actorId, type, status);
    SmallClassGroupManager::instance()->studentDeviceStatusChanged(actorId, type, status);
    emit signal_streamDeviceStatusUpdated(actorId, type, status);
}

// A type with both bits concerns the microphone only.
void DeviceController::updateDeviceStatusInner(const QString &userId,
                                               StreamType type,
                                               StreamDeviceStatus status)
{
    UserDevice *device = userDeviceFor(userId);
    {
        QWriteLocker locker(&kitReadLock());
        const auto apply = [status](int &deviceStatus, bool &muted) {
            deviceStatus = status;
            if (status == StreamDeviceStatus_Muted)
                muted = true;
            else if (status == StreamDeviceStatus_Normal)
                muted = false;
        };
        if (type & StreamType_Audio)
            apply(device->audioStatus, device->audioMuted);
        else if (type & StreamType_Video)
            apply(device->videoStatus, device->videoMuted);
    }
    saveUserDevices();
}

void DeviceController::listenToStreamSession(StreamSession *session)
{
    if (!session)
        return;
    connect(session,
            &StreamSession::signal_streamDeviceStatusUpdated,
            this,
            &DeviceController::onStreamDeviceStatusUpdated,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_audioMuted,
            this,
            &DeviceController::onAudioMuted,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_videoMuted,
            this,
            &DeviceController::onVideoMuted,
            Qt::UniqueConnection);
}

void DeviceController::connectEngineMutes()
{
    StreamContextSignal *engine = StreamContext::signalObject();
    connect(engine,
            &StreamContextSignal::signal_microphoneMuteChanged,
            this,
            &DeviceController::onMicrophoneMuteChanged);
    connect(engine,
            &StreamContextSignal::signal_speakerMuteChanged,
            this,
            &DeviceController::onSpeakerMuteChanged);
    connect(engine,
            &StreamContextSignal::signal_applicationMuteChanged,
            this,
            &DeviceController::onApplicationMuteChanged);
}

void DeviceController::onMicrophoneMuteChanged(bool muted)
{
    emit signal_microphoneMuteChanged(muted);
}

void DeviceController::onSpeakerMuteChanged(bool muted)
{
    emit signal_speakerMuteChanged(muted);
}

void DeviceController::onApplicationMuteChanged(bool muted)
{
    emit signal_appAudioMuteChanged(muted);
}

bool DeviceController::isCurrentMicrophoneMuted()
{
    return StreamContext::isMicrophoneMuted();
}

bool DeviceController::isCurrentSpeakerMuted()
{
    return StreamContext::isSpeakerMuted();
}

bool DeviceController::isAppAudioMuted()
{
    return StreamContext::isApplicationMuted();
}

void DeviceController::unmuteCurrentMicrophone()
{
    StreamContext::setMicrophoneMute(false);
}

void DeviceController::unmuteCurrentSpeaker()
{
    StreamContext::setSpeakerMute(false);
}

void DeviceController::muteCurrentSpeaker()
{
    StreamContext::setSpeakerMute(true);
}

void DeviceController::unmuteAppAudio()
{
    StreamContext::setApplicationMute(false);
}

void DeviceController::resumeMutedDevices()
{
    applyCurrentSpeaker();
    StreamContext::setMicrophoneMute(false);
    StreamContext::setSpeakerMute(false);
    StreamContext::setApplicationMute(false);
}
