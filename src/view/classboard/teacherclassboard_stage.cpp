// Stage seating and stream grants on the teacher's board: which students
// are on stage, which may publish a stream of their own, and the marks
// (hands, drawing and courseware rights) that follow members coming and
// going.
//
// A "partial" small class lets up to eight students publish, the teacher
// announcing each granted stream to the room on the student's behalf.
// Every other class grants through the co-host link: one student at a time,
// only while invitations are switched on (teacherclassboard_cohost.cpp).

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/largeclassstudentinfo.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/authorize/authorizeimsession.h"
#include "modules/metricpost/metricpostmanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "utils/viewutility/viewutility.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/common/uisettings.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewcontainer/actorssmall32classpreviewframeflexible.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"

#include <QPushButton>

namespace {

constexpr StreamType kStageSeat = StreamType(StreamType_Video | StreamType_Audio);
constexpr int kMaxAuthorizedStreams = 8;

bool isPartialSmallClass()
{
    return classboard::appMode() == AppModeSmallClass && classboard::isSmallClassMode("partial");
}

UserManager *users()
{
    return UserManager::soleInstance;
}

// Tips of the stage go over the main window, or the board without one.
QWidget *tipParent(QWidget *board)
{
    return MainWindow::mainWindow ? static_cast<QWidget *>(MainWindow::mainWindow) : board;
}

void metricpost(const char *event, QMap<QString, QString> properties = {})
{
    MetricpostManager *metrics = MetricpostManager::instance();
    if (!metrics)
        return;
    if (properties.isEmpty())
        metrics->metricpost(QLatin1String(event));
    else
        metrics->metricpost(QLatin1String(event), properties);
}

// Every listener takes the student's hand as lowered, as if the student's
// own hand-down had come over the channel.
void lowerHandForAll(const QString &userId)
{
    if (ImSession *session = ImSession::imSession)
        Q_EMIT session->signal_onReceivedUserState(
                userId, QStringLiteral("{\"cmd\": \"handup\",\"needAck\": 0,\"result\": 0 }"));
}

DeviceController *stageDevicesOf(ClassController *controller)
{
    return controller ? controller->getDeviceController() : nullptr;
}

} // namespace

// Seating.

bool TeacherClassBoard::isSeatUp(const QString &userId)
{
    if (m_actorsPreviewFrame && m_actorsPreviewFrame->getFloatActorPreview(userId, kStageSeat))
        return true;
    return m_coreVideoHolder && m_coreVideoHolder->getStreamType() == kStageSeat
           && m_coreVideoHolder->getUser() && m_coreVideoHolder->getUser()->id == userId;
}

bool TeacherClassBoard::seatUp(const QString &userId, bool up)
{
    if (!up) {
        if (PreviewVideoHolder *floated
            = m_actorsPreviewFrame ? m_actorsPreviewFrame->getFloatActorPreview(userId, kStageSeat)
                                   : nullptr) {
            qCInfo(lcClassBoard) << "upplatform:TeacherClassBoard::seatUp:preview "
                                    "signal_doubleClicked";
            // The road of the teacher double-clicking the floating seat.
            if (PreviewFrame *shown = floated->getVideoFrame())
                Q_EMIT shown->signal_doubleClicked(shown);
            metricpost(
                    "PC_Offstage_Click",
                    {{QStringLiteral("offstage_type"), QStringLiteral("offstage_student_list")}});
            return true;
        }
        if (m_coreVideoHolder && m_coreVideoHolder->getStreamType() == kStageSeat) {
            const User *shown = m_coreVideoHolder->getUser();
            if (!shown || shown->id != userId)
                return false;
            qCInfo(lcClassBoard) << "upplatform:TeacherClassBoard::seatUp:coreview "
                                    "signal_doubleClicked";
            if (m_coreVideoFrame)
                Q_EMIT m_coreVideoFrame->signal_doubleClicked(m_coreVideoFrame->getPreviewFrame());
            return true;
        }
        return true;
    }

    User *user = users() ? users()->getUser(userId) : nullptr;
    if (!user)
        return false;
    if (user->isStudent()) {
        const UserState *state = users()->getUserState(userId);
        if (state && !state->isOnline())
            return true;
    }
    if (isSeatUp(userId))
        return true;
    if (!m_actorsPreviewFrame || !m_actorsPreviewFrame->getPreviewFrameByID(userId))
        return false;
    if (classboard::appMode() == AppModeSmallClass
        && !m_actorsPreviewFrame->upToPlatformOK(user, false))
        return false;
    auto *flexible = qobject_cast<ActorsSmall32ClassPreviewFrameFlexible *>(m_actorsPreviewFrame);
    if (m_actorsPreviewFrame->getUpPlatformStudentNum(true) > 5 && flexible
        && flexible->is5SeatsLayout()) {
        popTipDialogWithKey(QStringLiteral("changeTo16SeatsLayout"), true, tipParent(this));
        flexible->changeTo16SeatsLayout();
    }
    if (m_autoLayoutView)
        m_autoLayoutView->slot_AutoLayoutClick();
    FloatPreviewFrame *floated = m_actorsPreviewFrame->changePreviewToFloat(userId, kStageSeat);
    if (floated)
        floated->forceSeatup();
    const bool seated = floated != nullptr;
    ReportKeyInfoWithParas(QStringLiteral("common"),
                           QStringLiteral("4"),
                           QStringLiteral("toggle_mic_student"),
                           {{QStringLiteral("studentid"), userId}},
                           0,
                           QStringLiteral("toggle_mic_student"),
                           QString());
    metricpost("PC_Onstage_Click",
               {{QStringLiteral("onstage_type"), QStringLiteral("onstage_student_list")}});
    return seated;
}

bool TeacherClassBoard::groupSeatUp(const QList<QString> &userIds, bool up)
{
    if (up && m_isScreenSharing) {
        popTipDialogWithKey(QStringLiteral("ShareScreenOnPlatformTipsText"), true, tipParent(this));
        return false;
    }
    bool anySeated = false;
    for (const QString &userId : userIds) {
        if (up) {
            const User *user = users() ? users()->getUser(userId) : nullptr;
            // A refused seat ends the group: the check has told the teacher why.
            if (!user || !m_actorsPreviewFrame
                || !m_actorsPreviewFrame->upToPlatformOK(user, false))
                break;
        }
        anySeated = seatUp(userId, up) || anySeated;
    }
    return anySeated;
}

void TeacherClassBoard::slot_allStepDown()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::slot_allStepDown click";
    if (!m_actorsPreviewFrame)
        return;
    m_actorsPreviewFrame->changeAllFloatToPreview();
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("71"),
                           QStringLiteral("offstage_all_info"),
                           {},
                           QStringLiteral("offstage_all_info"),
                           0);
    metricpost("PC_Offstage_All_Click");
}

void TeacherClassBoard::slot_seatupStatusChanged()
{
    if (m_allStepDownButton && m_actorsPreviewFrame)
        m_allStepDownButton->setVisible(m_actorsPreviewFrame->hasFloatPreviews());
}

void TeacherClassBoard::onPlatformNumberChanged()
{
    if (!m_floatPreviewInfos.isEmpty())
        showAutoLayoutView();
    else if (m_autoLayoutView)
        m_autoLayoutView->hide();
}

void TeacherClassBoard::reportStageInfo(const QString &userId, bool onStage)
{
    const User *user = users() ? users()->getUser(userId) : nullptr;
    if (!user)
        return;
    reportStudentStageInfo(userId, onStage);
    if (!user->isTeacher())
        return;
    // While the teacher is on stage, the camera toggle counts the closes.
    if (onStage) {
        m_cameraCloseCount = 0;
        m_countCameraClose = true;
        return;
    }
    m_countCameraClose = false;
    ReportUserOptWithParas(
            QStringLiteral("common"),
            QStringLiteral("61"),
            QStringLiteral("teacher_onstage_click_camera"),
            {{QStringLiteral("cameraclosecnt"), QString::number(m_cameraCloseCount)}},
            QStringLiteral("teacher_onstage_click_camera"),
            0);
}

// Stream grants.

bool TeacherClassBoard::canAuthorizeStreamToUser(const QString &userId)
{
    const User *self = classboard::currentUser();
    if (self && self->id == userId)
        return false;
    if (isPartialSmallClass())
        return !m_authorizedStreams.contains(userId)
               && m_authorizedStreams.size() < kMaxAuthorizedStreams;
    if (classboard::appMode() != AppModeLargeClass)
        return false;
    if (!m_currentClass || !m_currentClass->needLianMai)
        return false;
    if (classboard::backupMixStreamOn() && !(self && self->isStudent()))
        return false;
    return m_authorizedStreams.isEmpty();
}

void TeacherClassBoard::controlUserStream(const QString &userId, StreamType streamType)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::controlUserStream:userId=" + userId
                                              + ",streamType=" + QString::number(streamType);
    if (userId.isEmpty())
        return;
    if (isPartialSmallClass())
        controlUserStreamForSmallClass(userId, streamType);
    else
        controlUserStreamForLargeClass(userId, streamType);
}

void TeacherClassBoard::controlUserStreamForSmallClass(const QString &userId, StreamType streamType)
{
    const auto played = std::find_if(
            m_playerEntries.cbegin(), m_playerEntries.cend(), [&userId](const PlayerEntry *entry) {
                return entry->user && entry->user->id == userId;
            });
    // A student whose stream is not played cannot be granted.
    if (played == m_playerEntries.cend())
        return;
    const PlayerEntry &entry = **played;
    StreamSession *stream = StreamContext::streamSession;
    NotificationCenter *hub = NotificationCenter::instance();

    const bool granted = m_authorizedStreams.contains(userId);
    const bool changesType
            = streamType != StreamType_None && streamType != m_authorizedStreams.value(userId);
    if (granted && !changesType) {
        qCInfo(lcClassBoard) << "-- unauthorize stream";
        if (stream) {
            stream->removeStream(entry.streamUrl);
            stream->authorizeStream(userId, StreamType_None, false, QString());
        }
        m_authorizedStreams.remove(userId);
        Q_EMIT hub->signal_userStreamAuthorizationAccept(userId, StreamType_None);
        // The grant is gone first, so the seat's own way down finds none to
        // revoke again.
        if (m_actorsPreviewFrame && getFloatPreviewInfo(userId, kStageSeat)) {
            m_actorsPreviewFrame->changeFloatToPreview(userId, kStageSeat);
            slot_changeFloatToPreview(userId, kStageSeat);
        }
        return;
    }
    if (!granted) {
        if (streamType == StreamType_None)
            return;
        if (m_authorizedStreams.size() >= kMaxAuthorizedStreams) {
            popOutofMaxAuthorizeStreamNumHint(0);
            Q_EMIT hub->signal_userStreamAuthorizationAccept(userId, StreamType_None);
            return;
        }
    }
    qCInfo(lcClassBoard) << "-- authorize stream";
    if (stream) {
        // The session announces a url once; a changed grant is announced
        // again with its new play mode.
        if (granted)
            stream->removeStreamSessionMemoment(entry.streamUrl);
        const StreamPlayMode mode
                = streamType == StreamType_Audio ? StreamPlayMode_AudioOnly : StreamPlayMode_Seat;
        stream->addPlayerStream(entry.streamUrl,
                                entry.streamType,
                                mode,
                                userId,
                                entry.user ? entry.user->name : QString(),
                                entry.actorType);
        if (DeviceController *devices = stageDevicesOf(m_classController)) {
            stream->updatePlayerStreamDeviceStatus(
                    userId, entry.streamUrl, StreamType_Video, devices->getCameraStatus(userId));
            stream->updatePlayerStreamDeviceStatus(userId,
                                                   entry.streamUrl,
                                                   StreamType_Audio,
                                                   devices->getMicrophoneStatus(userId));
        }
        stream->authorizeStream(userId, streamType, false, QString());
    }
    m_authorizedStreams.insert(userId, streamType);
    Q_EMIT hub->signal_userStreamAuthorizationAccept(userId, streamType);
}

void TeacherClassBoard::controlUserStreamForLargeClass(const QString &userId, StreamType streamType)
{
    if (!classboard::currentUser() || !m_currentClass)
        return;
    if (streamType != StreamType_None && m_currentClass->status != 2) {
        popTipDialogWithKey(QStringLiteral("cannotauthorizeaudio"), true, this);
        return;
    }
    if (m_authorizedStreams.contains(userId)) {
        if (streamType == StreamType_None || streamType == m_authorizedStreams.value(userId)) {
            qCInfo(lcClassBoard) << "-- unauthorize stream";
            revokeLargeClassGrant(userId);
            return;
        }
    } else if (streamType == StreamType_None) {
        stopMonitorStreamTalker();
        return;
    } else {
        // One co-host at a time: a new invitation replaces the old co-host.
        const QStringList others = m_authorizedStreams.keys();
        for (const QString &other : others) {
            qCInfo(lcClassBoard).noquote() << "-- unauthorize user's stream:" << other;
            revokeLargeClassGrant(other);
        }
    }
    qCInfo(lcClassBoard) << "-- authorize stream";
    if (!m_classController || !m_classController->isStreamTalkEnabled())
        return;
    // A student who raised the hand is linked without being asked.
    const LargeClassStudentInfo *students = LargeClassStudentInfo::instance();
    const bool prompt = appcontext::parameter("testLianMai") != QLatin1String("true")
                        && !(students && students->getHandup(userId));
    if (StreamSession *stream = StreamContext::streamSession)
        stream->authorizeStream(userId, streamType, prompt, QString());
    m_authorizedStreams.insert(userId, streamType);
    waitStreamTalkToConnect(userId, prompt);
}

void TeacherClassBoard::revokeLargeClassGrant(const QString &userId)
{
    if (StreamSession *stream = StreamContext::streamSession)
        stream->authorizeStream(userId, StreamType_None, false, QString());
    m_authorizedStreams.remove(userId);
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(userId,
                                                                                StreamType_None);
    if (m_classController)
        m_classController->setLianMai(false);
    stopCurrentStreamTalkToUser(userId);
}

void TeacherClassBoard::reauthorizeUserStreamForSmallClass(const QString &userId,
                                                           StreamType streamType)
{
    qCInfo(lcClassBoard).noquote()
            << "TeacherClassBoard::reauthorizeUserStreamForSmallClass:userId=" + userId
                       + ", streamType=" + QString::number(streamType);
    const bool played = std::any_of(
            m_playerEntries.cbegin(), m_playerEntries.cend(), [&userId](const PlayerEntry *entry) {
                return entry->user && entry->user->id == userId;
            });
    if (!played)
        return;
    if (StreamSession *stream = StreamContext::streamSession)
        stream->authorizeStream(userId, streamType, false, QString());
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(userId, streamType);
}

int TeacherClassBoard::getMaxAuthorizeStreamNum() const
{
    return kMaxAuthorizedStreams;
}

void TeacherClassBoard::popOutofMaxAuthorizeStreamNumHint(int num)
{
    const QString text = UISettings::soleInstance()
                                 ->getString(QStringLiteral("outofAuthorizeStreamNum"))
                                 .arg(num == 0 ? kMaxAuthorizedStreams : num);
    popTipDialog(text, true, this);
}

bool TeacherClassBoard::userHasAuthorizeStream(const QString &userId)
{
    return m_authorizedStreams.contains(userId);
}

void TeacherClassBoard::revokeAuthorizeAllUsers()
{
    Q_EMIT signal_revokeAuthorizeAllUsers();
}

// Members coming and going.

void TeacherClassBoard::slotMemberEnterRoom(OnlineMemberItem member)
{
    const QString &userId = member.uid;
    const User *user = users() ? users()->getUser(userId) : nullptr;
    if (!user)
        return;
    UserState *state = users()->getUserState(userId);
    if (!state)
        return;
    state->setOnline(true);
    cancelAuthorizeCoursware(userId, state);
    const int mode = classboard::appMode();
    if ((mode != AppModeSmallClass && mode != AppMode1vsN) || !user->isStudent()
        || !state->isJoined() || getCurrentClassStatus() != 2)
        return;

    // A returning student is brought up to date.
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::slotMemberEnterRoom online " + userId;
    state->synchronizeAllState(QString());
    StreamSession *stream = StreamContext::streamSession;
    DeviceController *devices = stageDevicesOf(m_classController);
    if (stream && devices) {
        const StreamDeviceStatus microphone = devices->getMicrophoneStatus(QString());
        if (m_isScreenSharing) {
            const User *self = classboard::currentUser();
            stream->updatePlayerStreamDeviceStatus(self ? self->id : QString(),
                                                   m_classController->getScreenPublishUrl(),
                                                   StreamType_Audio,
                                                   microphone);
        } else {
            const QString cameraUrl = m_classController->getCameraPublishUrl();
            stream->updateStreamDeviceStatus(
                    cameraUrl, StreamType_Video, devices->getCameraStatus(QString()));
            stream->updateStreamDeviceStatus(cameraUrl, StreamType_Audio, microphone);
        }
        stream->muteRemoteVideo(userId, devices->isVideoMuted(userId));
    }
    state->setAuthorize(state->isAuthorized(), true, true);
}

void TeacherClassBoard::slotMemberOffline(const QString &uid, bool isLogout)
{
    if (UserState *state = users() ? users()->getUserState(uid) : nullptr) {
        state->setOnline(false);
        cancelAuthorizeCoursware(uid, state);
    }
    const User *user = users() ? users()->getUser(uid) : nullptr;
    if (user && user->isStudent())
        lowerHandForAll(uid);
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::slotMemberOffline offline " + uid
                                   << (isLogout ? "true" : "false");
}

void TeacherClassBoard::cancelAuthorizeCoursware(const QString &userId, UserState *state)
{
    if (!state)
        return;
    if (state->isAuthorized()) {
        state->setAuthorize(false, true, true);
        state->notifyAuthorizeStatus();
    }
    if (state->getAuthorizeCoursware()) {
        state->setAuthorizeCoursware(false);
        state->notifyAuthorizeCourswareStatus();
        setAuthorizeCoursware(userId, false);
    }
}

void TeacherClassBoard::setAuthorizeCoursware(const QString &targetId, bool flag)
{
    qCInfo(lcClassBoard).noquote() << "setAuthorizeCoursware"
                                   << "targetId" << targetId << "flag" << (flag ? "true" : "false");
    // The change names exactly one holder; the empty id names nobody.
    if (m_authorizeImSession)
        m_authorizeImSession->authorizeCourswareChange(flag ? targetId : QString());
}

void TeacherClassBoard::CleanStudentHandUpState()
{
    if (!users())
        return;
    const QList<QString> online = users()->getOnlineStudents();
    for (const QString &userId : online)
        lowerHandForAll(userId);
}

void TeacherClassBoard::slot_handUpClicked()
{
    qCInfo(lcClassBoard) << "slot_handUpClicked";
    toastTip(QStringLiteral("handupclicked_teacher"), 5000);
}

void TeacherClassBoard::slot_floathandUpClicked()
{
    qCInfo(lcClassBoard) << "slot_floathandUpClicked";
}
