// Streams on the teacher's board: mixing, stage seating and stream grants,
// co-hosts, participants and engines, float seats. Built so far: an
// assistant's engine change request, the engine choice for a student and
// the old-client tip; every other operation keeps the base's
// behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/streamsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/common/uisettings.h"

namespace {

const int kOldClientToastMs = 8000;
// The engines this client can run.
const char kKnownStreamServices[] = "trtc;zego;rtc;qx";

} // namespace

// Mixed streams.

bool TeacherClassBoard::needMixStreams() const
{
    return false;
}

void TeacherClassBoard::startMixStreams() {}

void TeacherClassBoard::updateMixStreams() {}

void TeacherClassBoard::doUpdateMixStreams() {}

void TeacherClassBoard::stopMixStreams() {}

void TeacherClassBoard::mixStreams(const QString &, const QString &, const QStringList &, float) {}

void TeacherClassBoard::mixStreamsForH5(const QString &,
                                        const QString &,
                                        const QStringList &,
                                        float)
{}

void TeacherClassBoard::onMixStreamResult(int, QStringList) {}

void TeacherClassBoard::slot_largeClassUpdateMixStreams() {}

// Stage seating and stream grants.

bool TeacherClassBoard::seatUp(const QString &, bool)
{
    return false;
}

bool TeacherClassBoard::groupSeatUp(const QList<QString> &, bool)
{
    return false;
}

bool TeacherClassBoard::isSeatUp(const QString &)
{
    return false;
}

void TeacherClassBoard::slot_allStepDown() {}

void TeacherClassBoard::slot_seatupStatusChanged() {}

void TeacherClassBoard::onPlatformNumberChanged() {}

bool TeacherClassBoard::canAuthorizeStreamToUser(const QString &)
{
    return false;
}

void TeacherClassBoard::controlUserStream(const QString &, StreamType) {}

void TeacherClassBoard::controlUserStreamForSmallClass(const QString &, StreamType) {}

void TeacherClassBoard::controlUserStreamForLargeClass(const QString &, StreamType) {}

void TeacherClassBoard::reauthorizeUserStreamForSmallClass(const QString &, StreamType) {}

int TeacherClassBoard::getMaxAuthorizeStreamNum() const
{
    return 8;
}

void TeacherClassBoard::popOutofMaxAuthorizeStreamNumHint(int) {}

bool TeacherClassBoard::userHasAuthorizeStream(const QString &userId)
{
    return m_authorizedStreams.contains(userId);
}

void TeacherClassBoard::revokeAuthorizeAllUsers()
{
    Q_EMIT signal_revokeAuthorizeAllUsers();
}

void TeacherClassBoard::reportStageInfo(const QString &, bool) {}

void TeacherClassBoard::slotMemberEnterRoom(OnlineMemberItem) {}

void TeacherClassBoard::slotMemberOffline(const QString &, bool) {}

void TeacherClassBoard::cancelAuthorizeCoursware(const QString &, UserState *) {}

void TeacherClassBoard::setAuthorizeCoursware(const QString &, bool) {}

void TeacherClassBoard::CleanStudentHandUpState() {}

void TeacherClassBoard::slot_handUpClicked() {}

void TeacherClassBoard::slot_floathandUpClicked() {}

// Co-hosts.

void TeacherClassBoard::onEnableStreamTalk(bool) {}

void TeacherClassBoard::onRejectStreamTalk(const QString &, const QString &, const QString &) {}

void TeacherClassBoard::waitStreamTalkToConnect(const QString &, bool) {}

void TeacherClassBoard::pendingStreamTalkTimeout(const QString &) {}

void TeacherClassBoard::startMonitorStreamTalker(const QString &) {}

void TeacherClassBoard::stopMonitorStreamTalker() {}

void TeacherClassBoard::onPingStreamTalkerTimeout(const QString &) {}

void TeacherClassBoard::stopCurrentStreamTalkToUser(const QString &) {}

void TeacherClassBoard::removeLianMaiPlayer(const QString &) {}

void TeacherClassBoard::onLianPreviewGeometryChanged(const FloatPreviewFrame *, QRect) {}

PreviewVideoHolder *TeacherClassBoard::addLianMaiPreview(const User *user,
                                                         QObject *player,
                                                         VideoSourceType source,
                                                         StreamType streamType)
{
    return ClassBoard::addLianMaiPreview(user, player, source, streamType);
}

void TeacherClassBoard::layoutLianMaiPreview()
{
    ClassBoard::layoutLianMaiPreview();
}

QWidget *TeacherClassBoard::getLianMaiContainerWidget()
{
    return ClassBoard::getLianMaiContainerWidget();
}

QWidget *TeacherClassBoard::getLianMaiParentWidget()
{
    return ClassBoard::getLianMaiParentWidget();
}

// Participants, engines and devices.

User *TeacherClassBoard::userJoined(const QString &userInfo)
{
    return ClassBoard::userJoined(userInfo);
}

User *TeacherClassBoard::userJoinedAck(const QString &userInfo)
{
    return ClassBoard::userJoinedAck(userInfo);
}

QString TeacherClassBoard::userLeft(const QString &userInfo)
{
    return ClassBoard::userLeft(userInfo);
}

void TeacherClassBoard::judgeStudentIsOldVersionAndMakeTip(const QString &actorName,
                                                           const QString &clientType,
                                                           int version)
{
    if (!m_currentClass || m_currentClass->isLiteWeightClassEntry())
        return;
    const bool desktopClient
            = clientType == QLatin1String("windows") || clientType == QLatin1String("mac");
    // Desktop clients before version 2 (or sending none) cannot switch engines.
    if (!desktopClient || version > 1)
        return;
    const QString text = UISettings::instance()
                                 ->getString(QStringLiteral("studentStreamServiceNotSupported"))
                                 .arg(actorName);
    makeToast(ToastTip_Auto, text, kOldClientToastMs);
}

bool TeacherClassBoard::matchStudentStreamService(const QString &, bool)
{
    return true;
}

QString TeacherClassBoard::evaluateStreamService(const QString &supportStreamServices,
                                                 const QString &studentService) const
{
    const ClientContext *context = ClientContext::clientContext;
    const QString teacherService = context ? context->streamService : QString();
    // Membership is a substring test, as the clients have always matched
    // engine names: "rtc" is found in "trtc".
    if (supportStreamServices.isEmpty() || supportStreamServices.contains(teacherService))
        return teacherService;
    const QString known = QLatin1String(kKnownStreamServices);
    if (!known.contains(studentService)) {
        // A newer engine: the server decides whether the class can move to it.
        qCInfo(lcClassBoard).noquote()
                << "TeacherClassBoard::evaluateStreamService: unknown engine passed through:"
                << studentService;
        return studentService;
    }
    const QStringList supported = supportStreamServices.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &service : supported) {
        if (known.contains(service))
            return service;
    }
    return QString();
}

void TeacherClassBoard::prepareChangeStreamSdk(const QString &serviceName, bool force)
{
    ClassBoard::prepareChangeStreamSdk(serviceName, force);
}

void TeacherClassBoard::onStreamServiceChangeNotify(const QString &serviceName,
                                                    const QString &fromActorId)
{
    // Students must not move the class: only an assistant asks for a change.
    if (!StreamSession::isClassAuthority(fromActorId)) {
        qCWarning(lcClassBoard).noquote()
                << "TeacherClassBoard::onStreamServiceChangeNotify: not from an assistant, ignored:"
                << fromActorId;
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    const QString running = context ? context->streamService : QString();
    if (serviceName == running) {
        qCInfo(lcClassBoard) << "-- has changed to the notified stream service";
        return;
    }
    if (StreamSession *stream = StreamContext::streamSession)
        stream->notifyChangeStreamServiceAck(serviceName, fromActorId);
    onChangeStreamSdk(running, serviceName);
}

void TeacherClassBoard::streamAdded(const QString &streamInfo)
{
    ClassBoard::streamAdded(streamInfo);
}

void TeacherClassBoard::postStreamAdded(PlayerEntry *playerEntry)
{
    ClassBoard::postStreamAdded(playerEntry);
}

void TeacherClassBoard::postStreamChanged(PlayerEntry *playerEntry)
{
    ClassBoard::postStreamChanged(playerEntry);
}

void TeacherClassBoard::postStreamRemoved(PlayerEntry *playerEntry)
{
    ClassBoard::postStreamRemoved(playerEntry);
}

void TeacherClassBoard::streamRemoved(const QString &streamInfo)
{
    ClassBoard::streamRemoved(streamInfo);
}

void TeacherClassBoard::streamDeviceStatusUpdated(const QString &) {}

void TeacherClassBoard::onStreamDeviceStatusChanged(const QString &userId,
                                                    StreamType streamType,
                                                    StreamDeviceStatus status)
{
    ClassBoard::onStreamDeviceStatusChanged(userId, streamType, status);
}

void TeacherClassBoard::resetSdkSpeaker() {}

void TeacherClassBoard::slot_TeacherCammeraToggle(bool) {}

void TeacherClassBoard::onSetAudioSpeakerCapture(bool, bool) {}

void TeacherClassBoard::slot_changeLocalVideoRenderMode() {}

// Float seats.

void TeacherClassBoard::slot_changePreviewToFloat(const PreviewVideoHolder *,
                                                  const QString &,
                                                  StreamType)
{}

void TeacherClassBoard::slot_floatPreviewGeometryChanged(const QString &, StreamType, QRect) {}

void TeacherClassBoard::slot_changeFloatToPreview(const QString &, StreamType) {}

void TeacherClassBoard::slot_AutoAdjustLayoutStatuChange(bool) {}

void TeacherClassBoard::requestStreamGeometry(const QString &userId,
                                              StreamType streamType,
                                              const QString &streamUrl,
                                              const QString &from)
{
    ClassBoard::requestStreamGeometry(userId, streamType, streamUrl, from);
}

FloatPreviewInfo *TeacherClassBoard::getFloatPreviewInfo(const QString &, StreamType)
{
    return nullptr;
}

void TeacherClassBoard::removeFloatPreviewInfo(const QString &, StreamType) {}

void TeacherClassBoard::sendChangePreviewToFloat(const QString &, StreamType, const QString &) {}

void TeacherClassBoard::sendChangeFloatToPreview(const QString &, StreamType, const QString &) {}

void TeacherClassBoard::sendFloatPreviewGeometryChanged(
        const QString &, StreamType, QRect, QSize, const QString &, int)
{}

void TeacherClassBoard::sendFloatPreviewLayoutModeMessage(FloatPreviewFrame::LayoutMode,
                                                          const QString &)
{}

void TeacherClassBoard::syncFloatPreviewInfosList(const QString &) {}

void TeacherClassBoard::showAutoLayoutView() {}

void TeacherClassBoard::flipPreviewToPrimary(const PreviewVideoHolder *) {}

void TeacherClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *preview)
{
    ClassBoard::changeCoreVideoToPreview(preview);
}

void TeacherClassBoard::flipContentToSlide()
{
    ClassBoard::flipContentToSlide();
}

void TeacherClassBoard::flipContentToVideo()
{
    ClassBoard::flipContentToVideo();
}

void TeacherClassBoard::setContentToDefault() {}

void TeacherClassBoard::doubleClickedPreview(const PreviewFrame *) {}
