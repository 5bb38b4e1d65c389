// The teacher's half of the co-host link of a large class: switching
// invitations on and off, waiting for the invited student to connect, the
// student's refusal, watching the running link with pings, and placing the
// co-host preview. The grant itself is in teacherclassboard_stage.cpp.
//
// Per co-host: none -> invited (grant sent, pending tracker running) ->
// linked (stream arrived, monitor pinging) -> none. Every way back to none
// ends in stopCurrentStreamTalkToUser.

#include "view/classboard/teacherclassboard.h"

#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/streamtalkerwatch.h"
#include "model/largeclassstudentinfo.h"
#include "model/statelocalsaver.h"
#include "model/usermanager.h"
#include "modules/screenshare/screensharemanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportmediaquality.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/streamtalktracker.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/videoholder.h"

namespace {

constexpr int kCohostDefaultPromptSeconds = 12;
constexpr int kDefaultConnectingSeconds = 3;
// The student's prompt runs the parameter's seconds; the teacher waits two
// more for the student's "timeout" answer to arrive.
constexpr int kAnswerMarginSeconds = 2;

// A whole number of seconds from the parameter; 0 when missing, no number
// or not above 0.
int positiveSecondsParameter(const char *key)
{
    const ClientContext *context = ClientContext::clientContext;
    bool ok = false;
    const int seconds = context ? context->getParameter(QLatin1String(key)).toInt(&ok) : 0;
    return ok && seconds > 0 ? seconds : 0;
}

// The screen share's drawing layer when the co-host preview belongs on it.
QWidget *screenShareLayer(bool sharing, ScreenshareManager *manager)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!sharing || !context || !context->newScreenshareFlag || !manager)
        return nullptr;
    return manager->getScribbleLayer();
}

// The seconds the teacher waits for an invited student: the student's
// prompt, or the connection of a student who is not asked.
int pendingSeconds(bool prompt)
{
    const int configured
            = positiveSecondsParameter(prompt ? "lianMaiPromptTime" : "lianMaiConnectingTime");
    if (configured > 0)
        return configured + kAnswerMarginSeconds;
    return prompt ? kCohostDefaultPromptSeconds : kDefaultConnectingSeconds;
}

// The frame's place on the screen.
QRect globalGeometry(const QWidget *frame)
{
    return QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
}

} // namespace

// The switch.

void TeacherClassBoard::onEnableStreamTalk(bool enabled)
{
    qCInfo(lcClassBoard).noquote()
            << "TeacherClassBoard::onEnableStreamTalk:" << (enabled ? "true" : "false");
    if (!m_classController || m_classController->isStreamTalkEnabled() == enabled)
        return;
    if (StreamSession *stream = StreamContext::streamSession)
        stream->enableTalk(enabled, QString());
    m_classController->setStreamTalkEnabled(enabled);
    if (enabled)
        return;
    // Switching off ends the link only in a small room; a missing or
    // unreadable limit ends nothing.
    const ClientContext *context = ClientContext::clientContext;
    const int limit
            = context ? context->getParameter(QStringLiteral("large_stop_connect_student")).toInt()
                      : 0;
    const LargeClassStudentInfo *students = LargeClassStudentInfo::instance();
    const int online = students ? students->getOnlineMemberCount() : 0;
    if (online >= limit)
        return;
    while (!m_authorizedStreams.isEmpty()) {
        const QString userId = m_authorizedStreams.firstKey();
        controlUserStreamForLargeClass(userId, StreamType_None);
        m_authorizedStreams.remove(userId);
    }
}

// Waiting for the invited student.

void TeacherClassBoard::waitStreamTalkToConnect(const QString &userId, bool prompt)
{
    toastTip(prompt ? QStringLiteral("waitAcceptStreamTalkInvite")
                    : QStringLiteral("connectingStreamTalk"),
             3000);
    startStreamTalkTracker(userId, scaledMs(pendingSeconds(prompt) * 1000));
}

void TeacherClassBoard::pendingStreamTalkTimeout(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::pendingStreamTalkTimeout:" << userId;
    if (!m_authorizedStreams.contains(userId))
        return;
    controlUserStreamForLargeClass(userId, StreamType_None);
    toastTip(QStringLiteral("pendingStreamTalkTimeout"), 3000);
}

void TeacherClassBoard::onRejectStreamTalk(const QString &actorId,
                                           const QString &actorName,
                                           const QString &reason)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onRejectStreamTalk:actorId=" + actorId
                                              + ",actorName=" + actorName + ", reason=" + reason;
    // Only a refusal of the invitation still pending is told; a late one of
    // an invitation already replaced drops its grant silently.
    const bool pending = m_streamTalkTracker && m_streamTalkTracker->userId() == actorId;
    if (pending && m_classController && m_classController->isStreamTalkEnabled()) {
        const QString key = reason == QLatin1String("notSupport")
                                    ? QStringLiteral("streamTalkInviteIsDeviceError")
                            : reason == QLatin1String("timeout")
                                    ? QStringLiteral("streamTalkInviteIsTimeout")
                                    : QStringLiteral("streamTalkInviteIsRejected");
        toastTip(key, 3000);
    }
    ReportClientLog(QStringLiteral("lianmai"),
                    QStringLiteral("lianmai-reject-%1-%2").arg(actorId, reason));
    stopStreamTalkTracker(actorId);
    // The student publishes nothing after refusing: no revocation is sent.
    m_authorizedStreams.remove(actorId);
    Q_EMIT NotificationCenter::instance()->signal_userStreamAuthorizationAccept(actorId,
                                                                                StreamType_None);
}

// Watching the link.

void TeacherClassBoard::startMonitorStreamTalker(const QString &userId)
{
    m_streamTalkerMonitor.reset();
    m_streamTalkerMonitor = std::make_unique<StreamTalkerMonitor>(userId);
    connect(m_streamTalkerMonitor.get(),
            &StreamTalkerMonitor::signal_pingTimeout,
            this,
            &TeacherClassBoard::onPingStreamTalkerTimeout);
    m_streamTalkerMonitor->start();
}

void TeacherClassBoard::stopMonitorStreamTalker()
{
    // Also reached from the monitor's own time-out signal: it goes once that
    // has returned.
    if (m_streamTalkerMonitor) {
        disconnect(m_streamTalkerMonitor.get(), nullptr, this, nullptr);
        m_streamTalkerMonitor.release()->deleteLater();
    }
}

void TeacherClassBoard::onPingStreamTalkerTimeout(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onPingStreamTalkerTimeout:" << userId;
    if (m_authorizedStreams.contains(userId))
        toastTip(QStringLiteral("lianMaiPingStudentTimeout"), 3000);
    // The co-host's start time kept for the member list.
    if (StateLocalSaver *saver = StateLocalSaver::instance())
        saver->clearDataInMemory(QStringLiteral("lianmaistart"));
    reportCoHostPingTimeout(userId);
    controlUserStream(userId, StreamType_None);
}

// Ending the link.

void TeacherClassBoard::stopCurrentStreamTalkToUser(const QString &userId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::stopCurrentStreamTalkToUser:" << userId;
    const UserManager *users = UserManager::soleInstance;
    if (!users || !users->getUser(userId)) {
        qCInfo(lcClassBoard) << "--user is null";
        return;
    }
    stopStreamTalkTracker(userId);
    m_mixStreamIds.clear();
    updateMixStreams();
    destroyLianMaiPreview();
    removeLianMaiPlayer(userId);
    stopMonitorStreamTalker();
    if (ReportMediaQuality *quality = ReportMediaQuality::instance())
        quality->talkUserId.clear();
}

void TeacherClassBoard::removeLianMaiPlayer(const QString &userId)
{
    QList<PlayerEntry *> removed;
    for (PlayerEntry *entry : qAsConst(m_playerEntries)) {
        if (entry->user && entry->user->id == userId)
            removed.append(entry);
    }
    for (PlayerEntry *entry : qAsConst(removed))
        m_playerEntries.removeOne(entry);
    qDeleteAll(removed);
}

// The co-host preview.

QWidget *TeacherClassBoard::getLianMaiContainerWidget()
{
    if (QWidget *layer = screenShareLayer(m_isScreenSharing, m_screenshareManager))
        return layer;
    return ClassBoard::getLianMaiContainerWidget();
}

QWidget *TeacherClassBoard::getLianMaiParentWidget()
{
    if (QWidget *layer = screenShareLayer(m_isScreenSharing, m_screenshareManager))
        return layer;
    return ClassBoard::getLianMaiParentWidget();
}

PreviewVideoHolder *TeacherClassBoard::addLianMaiPreview(const User *user,
                                                         QObject *player,
                                                         VideoSourceType source,
                                                         StreamType streamType)
{
    PreviewVideoHolder *holder = ClassBoard::addLianMaiPreview(user, player, source, streamType);
    if (!m_lianMaiPreviewFrame)
        return holder;
    // The students' boards follow the teacher moving the co-host's seat.
    connect(m_lianMaiPreviewFrame,
            &FloatPreviewFrame::signal_onGeometryChanged,
            this,
            &TeacherClassBoard::onLianPreviewGeometryChanged,
            Qt::UniqueConnection);
    if (screenShareLayer(m_isScreenSharing, m_screenshareManager))
        Q_EMIT NotificationCenter::instance()->signal_showPopWindow(m_lianMaiPreviewFrame, true);
    sendLianMaiPreviewGeometry(globalGeometry(m_lianMaiPreviewFrame));
    return holder;
}

void TeacherClassBoard::onLianPreviewGeometryChanged(const FloatPreviewFrame *frame, QRect rect)
{
    const QObject *moved = frame;
    if (!moved || moved != m_lianMaiPreviewFrame)
        return;
    sendLianMaiPreviewGeometry(rect);
}

void TeacherClassBoard::sendLianMaiPreviewGeometry(QRect globalRect)
{
    const User *user = m_lianMaiHolder ? m_lianMaiHolder->getUser() : nullptr;
    QWidget *container
            = m_lianMaiPreviewFrame ? m_lianMaiPreviewFrame->getCurrentContainerWidget() : nullptr;
    if (!user || !container)
        return;
    const QRect inContainer(container->mapFromGlobal(globalRect.topLeft()), globalRect.size());
    sendFloatPreviewGeometryChanged(user->id,
                                    m_lianMaiHolder->getStreamType(),
                                    inContainer,
                                    container->size(),
                                    user->id,
                                    0);
    updateMixStreams();
}

void TeacherClassBoard::layoutLianMaiPreview()
{
    QWidget *container
            = m_lianMaiPreviewFrame ? m_lianMaiPreviewFrame->getCurrentContainerWidget() : nullptr;
    if (!container)
        return;
    // A quarter of the container, whole multiples of 4 wide, 4:3.
    const int width = int(container->width() * 0.25f) / 4 * 4;
    const int height = int(width * 0.75f);
    m_lianMaiPreviewFrame->setGlobalGeometry(
            QRect(container->mapToGlobal(QPoint(0, 0)), QSize(width, height)));
}
