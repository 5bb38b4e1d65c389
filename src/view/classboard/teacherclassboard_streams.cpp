// Remote streams and devices on the teacher's board. Mixing lives in
// teacherclassboard_mixstream.cpp, float seats in teacherclassboard_float.cpp,
// stage seating and stream grants in teacherclassboard_stage.cpp, the co-host
// link in teacherclassboard_cohost.cpp.

#include "view/classboard/teacherclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "notificationcenter.h"
#include "utils/json.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/previewframe/videoholder.h"

#include <QJsonObject>

namespace {

// Numbers arrive as texts ("3") or as numbers.
int teacherClassBoardStreamsNumberOf(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toVariant().toInt();
}

} // namespace

// Remote streams and devices.

// In a large class with co-hosts, a student's stream plays only while the
// teacher has it on the co-host link. With the backup mixed stream the
// teacher's board lets every stream through.
bool TeacherClassBoard::coHostGateApplies() const
{
    return classboard::appMode() == AppModeLargeClass && m_currentClass
           && m_currentClass->needLianMai
           && (!classboard::backupMixStreamOn()
               || (classboard::currentUser() && classboard::currentUser()->isStudent()));
}

void TeacherClassBoard::streamAdded(const QString &streamInfo)
{
    if (coHostGateApplies()) {
        const QString actorId
                = ns_json::textOf(classboard::peerMessage(streamInfo, "streamAdded"), "actorId");
        if (!m_authorizedStreams.contains(actorId)) {
            qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::streamAdded: reject the user "
                                              "stream because it's lianmai is cancelled"
                                           << actorId;
            if (StreamSession *stream = StreamContext::streamSession)
                stream->authorizeStream(actorId, StreamType_None, false, QString());
            Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(
                    actorId, StreamType_None);
            return;
        }
    }
    ClassBoard::streamAdded(streamInfo);
}

void TeacherClassBoard::postStreamAdded(PlayerEntry *playerEntry)
{
    ClassBoard::postStreamAdded(playerEntry);
    if (!playerEntry || playerEntry->playMode == StreamPlayMode_None)
        return;
    const QString uid = playerEntry->actorId;
    StreamSession *stream = StreamContext::streamSession;
    NotificationCenter *hub = NotificationCenter::instance();
    const bool partial = classboard::isSmallClassMode("partial");
    if (!m_authorizedStreams.contains(uid)) {
        if (partial && stream)
            stream->removeStream(playerEntry->streamUrl);
        Q_EMIT hub->signal_userStreamAuthorizationAccept(uid, StreamType_None);
    } else {
        if (partial && stream) {
            // Everybody in the class plays the student's stream.
            stream->addPlayerStream(playerEntry->streamUrl,
                                    playerEntry->streamType,
                                    playerEntry->playMode,
                                    uid,
                                    playerEntry->user ? playerEntry->user->name : QString(),
                                    playerEntry->actorType);
        } else if (coHostGateApplies()) {
            m_mixStreamIds = QStringList{playerEntry->streamUrl};
            updateMixStreams();
            if (m_classController)
                m_classController->setLianMai(true);
            startMonitorStreamTalker(uid);
        }
        stopStreamTalkTracker(uid);
        Q_EMIT hub->signal_userStreamAuthorizationAccept(uid, playerEntry->streamType);
    }
    // A student coming back sees its floated seat where the teacher left it.
    if (const FloatPreviewInfo *info = getFloatPreviewInfo(uid, playerEntry->streamType)) {
        const FloatPreviewInfo floated = *info;
        const StreamType type = StreamType(floated.streamType);
        sendFloatPreviewLayoutModeMessage(m_floatPreviewLayoutMode, uid);
        sendChangePreviewToFloat(floated.userId, type, uid);
        sendFloatPreviewGeometryChanged(
                floated.userId, type, floated.geometry, floated.containerSize, uid, 0);
    }
}

void TeacherClassBoard::postStreamChanged(PlayerEntry *playerEntry)
{
    ClassBoard::postStreamChanged(playerEntry);
    StreamSession *stream = StreamContext::streamSession;
    if (!playerEntry || !stream || !classboard::isSmallClassMode("partial")
        || !m_authorizedStreams.contains(playerEntry->actorId))
        return;
    stream->changePlayerStream(playerEntry->streamUrl,
                               playerEntry->streamType,
                               playerEntry->playMode,
                               playerEntry->actorId,
                               playerEntry->user ? playerEntry->user->name : QString(),
                               playerEntry->actorType,
                               true);
}

void TeacherClassBoard::postStreamRemoved(PlayerEntry *playerEntry)
{
    if (!playerEntry)
        return;
    if (classboard::isSmallClassMode("partial")) {
        if (StreamSession *stream = StreamContext::streamSession)
            stream->removeStream(playerEntry->streamUrl);
    }
    ClassBoard::postStreamRemoved(playerEntry);
    const QString uid = playerEntry->actorId;
    if (!m_authorizedStreams.contains(uid))
        return;
    if (coHostGateApplies()) {
        controlUserStreamForLargeClass(uid, StreamType_None);
        return;
    }
    m_authorizedStreams.remove(uid);
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(uid,
                                                                                StreamType_None);
}

void TeacherClassBoard::streamRemoved(const QString &streamInfo)
{
    const QString streamUrl
            = ns_json::textOf(classboard::peerMessage(streamInfo, "streamRemoved"), "streamUrl");
    if (const PlayerEntry *entry = streamUrl.isEmpty() ? nullptr : findPlayerEntry(streamUrl)) {
        if (entry->user)
            removeFloatPreviewInfo(entry->user->id, entry->streamType);
    }
    ClassBoard::streamRemoved(streamInfo);
    if (!m_floatPreviewInfos.isEmpty())
        showAutoLayoutView();
    else if (m_autoLayoutView)
        m_autoLayoutView->hide();
}

void TeacherClassBoard::streamDeviceStatusUpdated(const QString &streamInfo)
{
    if (!classboard::isSmallClassMode("partial"))
        return;
    const QJsonObject message = classboard::peerMessage(streamInfo, "streamDeviceStatusUpdated");
    const QString actorId = ns_json::textOf(message, "actorId");
    StreamSession *stream = StreamContext::streamSession;
    if (!stream || !m_authorizedStreams.contains(actorId))
        return;
    // Everybody in the class sees the device state of an authorised seat.
    stream->updatePlayerStreamDeviceStatus(
            actorId,
            ns_json::textOf(message, "streamUrl"),
            StreamType(teacherClassBoardStreamsNumberOf(message, "streamType")),
            StreamDeviceStatus(teacherClassBoardStreamsNumberOf(message, "status")));
}

void TeacherClassBoard::onStreamDeviceStatusChanged(const QString &userId,
                                                    StreamType streamType,
                                                    StreamDeviceStatus status)
{
    ClassBoard::onStreamDeviceStatusChanged(userId, streamType, status);
    // A seat in the core area whose camera went gives the area back to the
    // teacher's document.
    const bool coreShowsUser
            = m_coreVideoHolder && m_coreVideoHolder->getUser()
              && m_coreVideoHolder->getUser()->id == userId
              && m_coreVideoHolder->getStreamType() == (StreamType_Video | StreamType_Audio);
    if (coreShowsUser && (streamType & StreamType_Video) && m_coreVideoHolder->getStream()
        && status != StreamDeviceStatus_Normal)
        setContentToDefault();
    DeviceController *devices
            = m_classController ? m_classController->getDeviceController() : nullptr;
    if (streamType == StreamType_Video && classboard::appMode() == AppModeLargeClass
        && getCurrentClassStatus() == 2 && devices && devices->isInStreamRoom())
        updateMixStreams();
}

void TeacherClassBoard::resetSdkSpeaker() {}

void TeacherClassBoard::slot_TeacherCammeraToggle(bool bisOpen)
{
    if (!bisOpen && m_countCameraClose)
        ++m_cameraCloseCount;
}

void TeacherClassBoard::onSetAudioSpeakerCapture(bool enable, bool tootip)
{
    Q_UNUSED(tootip)
    auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
    if (!screen)
        return;
    screen->setAudioSpeakerCapture(enable, nullptr);
    if (m_classController)
        m_classController->setShareComputerSound(enable);
}

void TeacherClassBoard::slot_changeLocalVideoRenderMode()
{
    if (classboard::appMode() == AppModeLargeClass)
        doUpdateMixStreams();
}
