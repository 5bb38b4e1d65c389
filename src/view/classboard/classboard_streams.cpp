#include "view/classboard/classboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/largeclasslinemanager.h"
#include "adapter/streamcontext.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "notificationcenter.h"
#include "plugins/lightweight/plugincontext.h"
#include "profile.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportmanager/reportmediaquality.h"
#include "utils/credentialmask.h"
#include "utils/json.h"
#include "utils/mac/machelper.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classboard/streamtalktracker.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/lianmaipreviewframe.h"
#include "view/previewframe/videoholder.h"
#include "view/replayer/replayer.h"
#include "view/videocanvas/videocanvas.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Numbers arrive as texts ("3") or as numbers.
int classBoardStreamsNumberOf(const QJsonObject &message, const char *key)
{
    return message.value(QLatin1String(key)).toVariant().toInt();
}

QString streamsRunningStreamService()
{
    return ClientContext::clientContext ? ClientContext::clientContext->streamService : QString();
}

// The engine plays only so many streams at once; past its limit somebody in
// the class goes unseen and unheard.
void checkPlayerLimit(int players)
{
    const int limit = StreamContext::getMaxPlayerCount();
    if (limit > 0 && players > limit)
        qCCritical(lcClassBoard) << "ClassBoard::postStreamAdded: players over the engine's limit:"
                                 << players << "of" << limit;
}

} // namespace

// Stream announcements.

void ClassBoard::streamAdded(const QString &announcement)
{
    const QJsonObject message = classboard::peerMessage(announcement, "streamAdded");
    const QString streamUrl = ns_json::textOf(message, "streamUrl");
    if (streamUrl.isEmpty())
        return;
    doAddStream(ns_json::textOf(message, "roomId"),
                ns_json::textOf(message, "actorId"),
                ns_json::textOf(message, "actorName"),
                ns_json::textOf(message, "actorType"),
                streamUrl,
                StreamType(classBoardStreamsNumberOf(message, "streamType")),
                StreamPlayMode(classBoardStreamsNumberOf(message, "playMode")),
                ns_json::textOf(message, "streamService"),
                classBoardStreamsNumberOf(message, "teacherstreamfillmode"));
}

void ClassBoard::streamRemoved(const QString &text)
{
    const QString streamUrl
            = ns_json::textOf(classboard::peerMessage(text, "streamRemoved"), "streamUrl");
    if (!streamUrl.isEmpty())
        doRemoveStream(streamUrl);
}

void ClassBoard::streamChanged(const QString &text)
{
    const QJsonObject message = classboard::peerMessage(text, "streamChanged");
    const QString streamUrl = ns_json::textOf(message, "streamUrl");
    if (!streamUrl.isEmpty())
        doChangeStream(streamUrl,
                       StreamType(classBoardStreamsNumberOf(message, "streamType")),
                       StreamPlayMode(classBoardStreamsNumberOf(message, "playMode")));
}

void ClassBoard::doAddStream(const QString &roomId,
                             const QString &actorId,
                             const QString &actorName,
                             const QString &actorType,
                             const QString &streamUrl,
                             StreamType streamType,
                             StreamPlayMode playMode,
                             const QString &streamService,
                             int fillMode)
{
    Q_UNUSED(roomId)
    if (!streamService.isEmpty() && streamService != streamsRunningStreamService()) {
        qCWarning(lcClassBoard).noquote()
                << "-- the stream service not matched: " + streamService << "running"
                << streamsRunningStreamService() << "stream" << loggableUrl(streamUrl);
        return;
    }
    const User *self = classboard::currentUser();
    if (self && actorId == self->id) {
        qCInfo(lcClassBoard).noquote()
                << "ClassBoard::doAddStream: own stream ignored" << loggableUrl(streamUrl);
        return;
    }
    if (findPlayerEntry(streamUrl)
        && Profile::instance()->getStringArray(QStringLiteral("test.copystream")).isEmpty()
        && !streamUrl.endsWith(QLatin1String("_test"))) {
        doChangeStream(streamUrl, streamType, playMode);
        return;
    }
    if (actorType == QLatin1String("teacher")) {
        ReportMediaQuality::instance()->teacherStreamId = streamUrl;
    } else if (actorType == QLatin1String("student") && classboard::appMode() == AppModeLargeClass
               && self && self->isTeacher()) {
        ReportMediaQuality::instance()->talkUserId = actorId;
    }
    std::unique_ptr<PlayerAdapter> player = StreamContext::createPlayerAdapter();
    if (!player) {
        qCWarning(lcClassBoard).noquote()
                << "ClassBoard::doAddStream: no media engine to play" << loggableUrl(streamUrl);
        return;
    }
    qCInfo(lcClassBoard).noquote()
            << "ClassBoard::doAddStream:" << actorId << loggableUrl(streamUrl) << "type"
            << streamType << "mode" << playMode;
    player->setStream(streamUrl, streamType);
    player->setFillMode(PlayerAdapter::FillMode(fillMode));

    auto *entry = new PlayerEntry;
    UserManager *users = UserManager::soleInstance;
    entry->user = users ? users->getUser(actorId) : nullptr;
    if (!entry->user && users && !actorId.isEmpty())
        entry->user = users->addUser(actorId, actorName, actorType, QString(), QString());
    entry->actorId = actorId;
    entry->actorType = actorType;
    entry->streamUrl = streamUrl;
    entry->streamType = streamType;
    entry->playMode = playMode;
    entry->fillMode = fillMode;
    entry->player = std::move(player);
    m_playerEntries.append(entry);

    // A large-class student watches the teacher over the CDN lines.
    if (appcontext::isLargeClass() && actorType == QLatin1String("teacher") && self
        && self->isStudent() && !(m_classController && m_classController->isLianMai())
        && LargeClassLineManager::soleInstance)
        LargeClassLineManager::soleInstance->attachPlayer(entry->player.get());
    postStreamAdded(entry);
}

void ClassBoard::postStreamAdded(PlayerEntry *entry)
{
    if (!entry)
        return;
    checkPlayerLimit(m_playerEntries.size());
    if (entry->playMode == StreamPlayMode_Main && (entry->streamType & StreamType_Screen)) {
        if (m_mainContent == 1)
            changeCoreVideoToPreview(nullptr);
        else
            flipContentToVideo();
        showInCoreVideo(entry);
        m_isScreenSharing = true;
        const User *self = classboard::currentUser();
        if (self && !self->isTeacher())
            onShareScreen();
        return;
    }
    placeStream(entry);
}

void ClassBoard::doRemoveStream(const QString &streamUrl)
{
    PlayerEntry *entry = findPlayerEntry(streamUrl);
    if (!entry) {
        qCInfo(lcClassBoard).noquote()
                << "ClassBoard::doRemoveStream: not played" << loggableUrl(streamUrl);
        return;
    }
    qCInfo(lcClassBoard).noquote() << "ClassBoard::doRemoveStream:" << loggableUrl(streamUrl);
    m_playerEntries.removeOne(entry);
    postStreamRemoved(entry);
    // Any screen stream ends the share; a share carries its sound as type 6.
    if (entry->streamType & StreamType_Screen)
        m_isScreenSharing = false;
    destroyPlayerEntry(entry);
}

void ClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    if (!entry || !m_coreVideoHolder || m_coreVideoHolder->getStream() != entry->player.get()
        || !(m_coreVideoHolder->getStreamType() & StreamType_Screen))
        return;
    const User *self = classboard::currentUser();
    if (!self || !self->isTeacher())
        unshareScreen();
    flipContentToSlide();
}

void ClassBoard::doChangeStream(const QString &streamUrl,
                                StreamType streamType,
                                StreamPlayMode playMode)
{
    PlayerEntry *entry = findPlayerEntry(streamUrl);
    if (!entry)
        return;
    qCInfo(lcClassBoard).noquote() << "ClassBoard::doChangeStream:" << loggableUrl(streamUrl)
                                   << "type" << streamType << "mode" << playMode;
    const bool moves = entry->playMode != playMode;
    if (moves)
        unplaceStream(entry);
    entry->streamType = streamType;
    entry->playMode = playMode;
    entry->player->controlPlay(streamType);
    if (entry->seatHolder)
        entry->seatHolder->setStreamType(streamType);
    if (moves)
        placeStream(entry);
    postStreamChanged(entry);
}

void ClassBoard::postStreamChanged(PlayerEntry *entry)
{
    Q_UNUSED(entry)
}

void ClassBoard::destroyPlayerEntry(PlayerEntry *entry)
{
    const std::unique_ptr<PlayerEntry> owned(entry);
    unplaceStream(entry);
    entry->player->stop();
}

void ClassBoard::clearPlayerEntries()
{
    const QList<PlayerEntry *> entries = std::exchange(m_playerEntries, {});
    for (PlayerEntry *entry : entries)
        destroyPlayerEntry(entry);
}

PlayerEntry *ClassBoard::findPlayerEntry(const PlayerAdapter *player) const
{
    for (PlayerEntry *entry : m_playerEntries) {
        if (player && entry->player.get() == player)
            return entry;
    }
    return nullptr;
}

PlayerEntry *ClassBoard::findPlayerEntry(const QString &streamUrl) const
{
    for (PlayerEntry *entry : m_playerEntries) {
        if (entry->streamUrl == streamUrl)
            return entry;
    }
    return nullptr;
}

// Where a stream is shown.

bool ClassBoard::showsCoHostPreview(const PlayerEntry *entry) const
{
    if (!appcontext::isLargeClass() || !m_currentClass || !m_currentClass->needLianMai
        || entry->actorType != QLatin1String("student"))
        return false;
    // With the backup mixed stream only the students show a co-host apart.
    const User *self = classboard::currentUser();
    return appcontext::parameter(QStringLiteral("backupMixStream")) != QLatin1String("true")
           || (self && self->isStudent());
}

void ClassBoard::placeStream(PlayerEntry *entry)
{
    if (entry->playMode == StreamPlayMode_Main) {
        if (m_mainContent == 1)
            changeCoreVideoToPreview(nullptr);
        else
            flipContentToVideo();
        showInCoreVideo(entry);
        return;
    }
    if (showsCoHostPreview(entry)) {
        addLianMaiPreview(entry->user, entry->player.get(), VideoSourcePlayer, entry->streamType);
        return;
    }
    if (m_actorsPreviewFrame)
        entry->seatHolder = m_actorsPreviewFrame->addActorPreview(
                entry->user, entry->player.get(), VideoSourcePlayer, entry->streamType);
    if (entry->seatHolder)
        entry->seatHolder->render();
    else
        entry->player->play(); // no seat: the sound plays all the same
}

void ClassBoard::unplaceStream(PlayerEntry *entry)
{
    if (m_coreVideoHolder && m_coreVideoHolder->getStream() == entry->player.get())
        clearCoreVideo();
    if (m_lianMaiHolder && m_lianMaiHolder->getStream() == entry->player.get())
        destroyLianMaiPreview();
    if (PreviewVideoHolder *seat = entry->seatHolder) {
        if (m_coreSeatHolder == seat)
            m_coreSeatHolder = nullptr;
        // The container frees the seat, or keeps a fixed one vacant; a seat
        // it left bound to the stream is reset here.
        if (m_actorsPreviewFrame)
            m_actorsPreviewFrame->removeActorPreview(entry->actorId, entry->streamType);
        if (entry->seatHolder && seat->getStream() == entry->player.get())
            seat->reset();
        entry->seatHolder = nullptr;
    }
}

VideoHolder *ClassBoard::coreVideoHolder()
{
    if (!m_coreVideoHolder) {
        m_coreVideoHolder = new VideoHolder;
        m_coreVideoHolder->setParent(this);
    }
    return m_coreVideoHolder;
}

void ClassBoard::showInCoreVideo(PlayerEntry *entry)
{
    showInCoreVideo(entry->user, VideoSourcePlayer, entry->player.get(), entry->streamType);
}

void ClassBoard::showInCoreVideo(User *user,
                                 VideoSourceType source,
                                 QObject *stream,
                                 StreamType type)
{
    // Every video gets a seat of its own in the slot: the holder lets go of
    // the old one before the slot throws it away.
    VideoHolder *core = coreVideoHolder();
    core->reset();
    if (m_coreVideoFrame)
        m_coreVideoFrame->attachVideo(core);
    core->setUser(user);
    core->setVideoSource(source, stream);
    core->setStreamType(type);
    core->setVideoFrame(m_coreVideoFrame ? m_coreVideoFrame->getPreviewFrame() : nullptr);
    core->render();
    coreVideoSeatChanged();
}

void ClassBoard::clearCoreVideo()
{
    if (!m_coreVideoHolder)
        return;
    m_coreVideoHolder->reset();
    if (m_coreVideoFrame)
        m_coreVideoFrame->detachVideo();
    coreVideoSeatChanged();
}

bool ClassBoard::isCorevideoRuning() const
{
    return m_coreVideoHolder && m_coreVideoHolder->getStream();
}

bool ClassBoard::isActorCorevideoRuning(const QString &userId) const
{
    return isCorevideoRuning() && m_coreVideoHolder->getUser()
           && m_coreVideoHolder->getUser()->id == userId;
}

CoreVideoFrame *ClassBoard::getCoreVideoFrameByID(const QString &userId) const
{
    return isActorCorevideoRuning(userId) ? m_coreVideoFrame : nullptr;
}

void ClassBoard::changePreviewToCoreVideo(const PreviewVideoHolder *holder)
{
    if (!holder || !holder->getStream())
        return;
    if (isCorevideoRuning())
        changeCoreVideoToPreview(nullptr);
    // The stream leaves the seat's canvas for the core video's; the seat's
    // holder keeps its seat to take the stream back.
    showInCoreVideo(holder->getUser(),
                    holder->getVideoSource(),
                    holder->getStream(),
                    holder->getStreamType());
    m_coreSeatHolder = const_cast<PreviewVideoHolder *>(holder);
    flipContentToVideo();
    adjustCapture();
}

void ClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    if (!isCorevideoRuning())
        return;
    PreviewVideoHolder *seat = holder ? holder : m_coreSeatHolder.data();
    clearCoreVideo();
    m_coreSeatHolder = nullptr;
    if (seat)
        seat->render();
    adjustCapture();
}

// The own streams.

void ClassBoard::publishSelfStream(StreamPlayMode mode)
{
    StreamSession *session = StreamContext::streamSession;
    const User *self = classboard::currentUser();
    if (!session || !m_classController || !self)
        return;
    QString cameraUrl;
    if (appcontext::isLargeClass()) {
        cameraUrl = m_classController->getLargeClassCameraUrl();
        session->addLargeClassStream(m_classController->getLargeClassPlayUrl(),
                                     m_classController->getLargeClassScreenUrl(),
                                     cameraUrl,
                                     0,
                                     m_classController->getLargeClassH5MixStreamId());
    } else {
        cameraUrl = m_classController->getCameraPublishUrl();
        session->addStream(cameraUrl, StreamType(StreamType_Video | StreamType_Audio), mode);
    }
    if (DeviceController *devices = m_classController->getDeviceController()) {
        session->updateStreamDeviceStatus(cameraUrl,
                                          StreamType_Video,
                                          StreamDeviceStatus(devices->getCameraStatus(self->id)));
        session->updateStreamDeviceStatus(
                cameraUrl,
                StreamType_Audio,
                StreamDeviceStatus(devices->getMicrophoneStatus(self->id)));
    }
}

void ClassBoard::publishOwnCamera()
{
    const User *self = classboard::currentUser();
    // Where every student has a seat with a picture: one-to-one, 1-to-N and
    // the small class of the sixteen-seat grid; the other classes' students
    // publish once the teacher grants a stream or the stage. A small class's
    // teacher, a large-group class's too, always has her seat and picture:
    // nothing else publishes her camera there. So has a large class's, in
    // the panel: her camera is the teacher's input of the class's mixed
    // stream.
    const bool everyonePublishes
            = classboard::appMode() == AppMode1vs1 || classboard::isPlainGroupClass();
    const bool teacherOfLargeClass
            = self && self->isTeacher() && classboard::appMode() == AppModeLargeClass;
    const bool teacherOfSmallClass
            = self && self->isTeacher() && classboard::appMode() == AppModeSmallClass;
    if (!self || (!self->isTeacher() && !self->isStudent()) || !m_cameraCapture
        || !m_classController || !(everyonePublishes || teacherOfSmallClass || teacherOfLargeClass))
        return;
    const QString url = m_classController->getCameraPublishUrl();
    if (url.isEmpty() || m_cameraCapture->hasPublishUrl(url))
        return;
    qCInfo(lcClassBoard).noquote() << "ClassBoard::publishOwnCamera:" << loggableUrl(url);
    handOwnDevicesToCapture();
    m_cameraCapture->addPublishUrl(url);
    m_cameraCapture->setSendStreamEnabled(true);
    if (m_actorsPreviewFrame && !m_selfPreviewHolder) {
        m_selfPreviewHolder = m_actorsPreviewFrame->addActorPreview(
                self,
                m_cameraCapture,
                VideoSourceCapture,
                StreamType(StreamType_Video | StreamType_Audio));
        if (m_selfPreviewHolder)
            m_selfPreviewHolder->render();
    }
    adjustCameraCapture();
    m_cameraCapture->start();
    // The large class's streams are announced as one set, the mixed stream
    // the students play first (the teacher's board does that with the
    // content it shows).
    if (!teacherOfLargeClass)
        publishSelfStream(StreamPlayMode_Seat);
}

void ClassBoard::handOwnDevicesToCapture()
{
    DeviceController *devices = m_classController->getDeviceController();
    if (!devices)
        return;
    // A class entered without the device test before it has never listed
    // the devices: no camera is chosen then, and the own seat would be
    // announced to everyone as having none, covering its picture.
    if (!devices->isDevicesRefreshed())
        devices->refreshDevices();
    m_cameraCapture->setDeviceId(devices->currentCameraId(), devices->currentMicrophoneId());
}

void ClassBoard::withdrawOwnCamera()
{
    const QString url = m_classController ? m_classController->getCameraPublishUrl() : QString();
    if (url.isEmpty() || !m_cameraCapture || !m_cameraCapture->hasPublishUrl(url))
        return;
    qCInfo(lcClassBoard).noquote() << "ClassBoard::withdrawOwnCamera:" << loggableUrl(url);
    if (StreamSession *session = StreamContext::streamSession)
        session->removeStream(url);
    m_cameraCapture->stop();
    m_cameraCapture->removePublishUrl(url);
    const User *self = classboard::currentUser();
    if (m_selfPreviewHolder && m_actorsPreviewFrame && self)
        m_actorsPreviewFrame->removeActorPreview(self->id, m_selfPreviewHolder->getStreamType());
    m_selfPreviewHolder = nullptr;
}

bool ClassBoard::shouldPublishScreen() const
{
    if (!m_screenCapture || !m_cameraPublishReady)
        return false;
    return shouldPublishSlideByScreen() || m_isScreenSharing;
}

void ClassBoard::adjustCapture()
{
    adjustCameraCapture();
    adjustScreenCapture();
}

void ClassBoard::adjustCameraCapture()
{
    auto *camera = dynamic_cast<ICameraCapture *>(m_cameraCapture.data());
    if (!camera)
        return;
    if (const PreviewFrame *seat = ownCameraSeat())
        camera->setPreviewFrame(seat->getVideoCanvas());
}

const PreviewFrame *ClassBoard::ownCameraSeat() const
{
    // The engine draws the own camera in one place only: the main area
    // while the user shows it there (a large class's teacher keeps her seat
    // in the panel beside it), her seat otherwise.
    const bool coreShowsOwnCamera = isCorevideoRuning()
                                    && m_coreVideoHolder->getVideoSource() == VideoSourceCapture
                                    && m_coreVideoHolder->getStream() == m_cameraCapture.data();
    if (coreShowsOwnCamera && m_coreVideoHolder->getVideoFrame())
        return m_coreVideoHolder->getVideoFrame();
    return m_selfPreviewHolder ? m_selfPreviewHolder->getVideoFrame() : nullptr;
}

void ClassBoard::adjustScreenCapture()
{
    auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
    if (!screen)
        return;
    if (appcontext::isLargeClass()
        && appcontext::parameter(QStringLiteral("backupMixStream")) == QLatin1String("true")) {
        // The backup mixed stream is the content area as the window shows it.
        if (!m_backupMixSnapshotProvider)
            m_backupMixSnapshotProvider = new WindowSnapShotProvider(this);
        if (!m_backupMixSnapshotProvider->isRunning() && m_contentFrame)
            m_backupMixSnapshotProvider->setWindow(m_contentFrame);
        screen->setExternalScreenProvider(m_backupMixSnapshotProvider);
        return;
    }
    const QWidget *area = getCurCourseAreaFrame();
    if (!area)
        return;
    screen->updateCaptureScreen(area->mapToGlobal(QPoint(0, 0)), area->size());
}

void ClassBoard::onScreenCaptureError(int errorCode, const QString &message)
{
    qCWarning(lcClassBoard).noquote() << "ClassBoard::onScreenCaptureError:" << errorCode
                                      << captureErrorName(errorCode) << message;
}

void ClassBoard::onStreamDeviceStatusChanged(const QString &userId,
                                             StreamType streamType,
                                             StreamDeviceStatus status)
{
    // The seats follow the device controller themselves; the role boards add
    // their own handling.
    qCDebug(lcClassBoard).noquote()
            << "ClassBoard::onStreamDeviceStatusChanged:" << userId << streamType << status;
}

void ClassBoard::requestStreamGeometry(const QString &actorId,
                                       StreamType streamType,
                                       const QString &streamUrl,
                                       const QString &from)
{
    // Only the teacher's board answers.
    qCDebug(lcClassBoard).noquote()
            << "ClassBoard::requestStreamGeometry:" << actorId << streamType << streamUrl << from;
}

// The co-host preview.

PreviewVideoHolder *ClassBoard::addLianMaiPreview(const User *user,
                                                  QObject *player,
                                                  VideoSourceType source,
                                                  StreamType type)
{
    User *shown = const_cast<User *>(user);
    if (!m_lianMaiHolder) {
        m_lianMaiHolder
                = std::make_unique<PreviewVideoHolder>(shown, source, player, nullptr, type, false);
    } else if (m_lianMaiHolder->getUser() != user || m_lianMaiHolder->getStream() != player) {
        m_lianMaiHolder->reset();
        m_lianMaiHolder->setUser(shown);
        m_lianMaiHolder->setVideoSource(source, player);
        m_lianMaiHolder->setStreamType(type);
    }
    if (!m_lianMaiPreviewFrame) {
        QWidget *container = getLianMaiContainerWidget();
        m_lianMaiPreviewFrame = new LianMaiPreviewFrame(getLianMaiParentWidget(),
                                                        container ? QList<QWidget *>{container}
                                                                  : QList<QWidget *>{});
    }
    m_lianMaiPreviewFrame->setCurrentContainerWidget(getLianMaiContainerWidget());
    // Attached, the seat is a window of its own: placed on the screen after.
    m_lianMaiPreviewFrame->attachPreview(m_lianMaiHolder.get());
    layoutLianMaiPreview();
    // Above the shared screen while a share runs. Only a frame that is a
    // window of its own can take a window level; a child frame would lift
    // the whole main window, so it rises among its siblings instead.
    if (m_isScreenSharing) {
        if (m_lianMaiPreviewFrame->isWindow())
            machelper::setMacWindowLevel(m_lianMaiPreviewFrame, machelper::PopUpMenuLevel);
        else
            m_lianMaiPreviewFrame->raise();
    }
    m_lianMaiPreviewFrame->show();
    return m_lianMaiHolder.get();
}

void ClassBoard::destroyLianMaiPreview()
{
    if (m_lianMaiPreviewFrame) {
        m_lianMaiPreviewFrame->hide();
        m_lianMaiPreviewFrame->detachPreview();
    }
    if (m_lianMaiHolder) {
        m_lianMaiHolder->reset();
        m_lianMaiHolder.reset();
    }
    delete m_lianMaiPreviewFrame;
    m_lianMaiPreviewFrame = nullptr;
}

void ClassBoard::reportStudentStageInfo(const QString &userId, bool onStage)
{
    const UserManager *users = UserManager::soleInstance;
    const User *user = users ? users->getUser(userId) : nullptr;
    if (!user || !user->isStudent())
        return;
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("60"),
                           QStringLiteral("student_stage_info"),
                           {{QStringLiteral("guestid"), userId},
                            {QStringLiteral("stageinfo"),
                             onStage ? QStringLiteral("onstage") : QStringLiteral("offstage")}},
                           QStringLiteral("student_stage_info"),
                           0);
}

void ClassBoard::reportCoHostPingTimeout(const QString &userId)
{
    ReportUserOptWithParas(QStringLiteral("media"),
                           QStringLiteral("1012"),
                           QStringLiteral("end_lianmaiStu"),
                           {{QStringLiteral("guestid"), userId},
                            {QStringLiteral("reason"), QStringLiteral("3")},
                            {QStringLiteral("sktime"), QStringLiteral("0")}},
                           QStringLiteral("timeout_end_lianmaiStu:%1").arg(userId),
                           0);
}

void ClassBoard::layoutLianMaiPreview()
{
    QWidget *container
            = m_lianMaiPreviewFrame ? m_lianMaiPreviewFrame->getCurrentContainerWidget() : nullptr;
    if (!container || !m_lianMaiPreviewFrame)
        return;
    // A 4:3 seat in the container's top right corner.
    const int width = container->width() / 4;
    const QRect seat(container->width() - width, 0, width, width * 3 / 4);
    m_lianMaiPreviewFrame->setGlobalGeometry(
            QRect(container->mapToGlobal(seat.topLeft()), seat.size()));
}

QWidget *ClassBoard::getLianMaiContainerWidget()
{
    return m_contentFrame ? m_contentFrame : this;
}

QWidget *ClassBoard::getLianMaiParentWidget()
{
    return this;
}

// The pending co-host request.

void ClassBoard::startStreamTalkTracker(const QString &userId, int ms)
{
    dropStreamTalkTracker();
    m_streamTalkTracker = new StreamTalkTracker(userId, ms, this);
    connect(m_streamTalkTracker,
            &StreamTalkTracker::signal_timeout,
            this,
            &ClassBoard::pendingStreamTalkTimeout);
}

void ClassBoard::stopStreamTalkTracker(const QString &userId)
{
    if (!m_streamTalkTracker)
        return;
    if (userId.isEmpty() || userId == m_streamTalkTracker->userId())
        dropStreamTalkTracker();
}

// The time-out's own handling may end the wait: the tracker then goes on the
// next turn, no longer heard.
void ClassBoard::dropStreamTalkTracker()
{
    if (StreamTalkTracker *tracker = std::exchange(m_streamTalkTracker, nullptr)) {
        tracker->disconnect(this);
        tracker->deleteLater();
    }
}

// Wiring.

void ClassBoard::setupStreams()
{
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub,
            &NotificationCenter::signal_changeStreamService,
            this,
            &ClassBoard::onChangeStreamSdk,
            Qt::UniqueConnection);
    connect(hub,
            &NotificationCenter::signal_vodUrlChanged,
            this,
            &ClassBoard::playbackChannelChanged,
            Qt::UniqueConnection);
    connect(StreamContext::signalObject(),
            &StreamContextSignal::signal_initializeSuccessed,
            this,
            &ClassBoard::streamContextInitialized,
            Qt::UniqueConnection);
    if (DeviceController *devices
        = m_classController ? m_classController->getDeviceController() : nullptr) {
        connect(devices,
                &DeviceController::signal_streamDeviceStatusUpdated,
                this,
                &ClassBoard::onStreamDeviceStatusChanged,
                Qt::UniqueConnection);
        // A camera or microphone chosen in the settings during the class
        // goes to the running capture at once: what the others see and hear
        // is what the user chose, not what the capture started with.
        const auto chosen = [this, devices] {
            if (m_cameraCapture)
                m_cameraCapture->setDeviceId(devices->currentCameraId(),
                                             devices->currentMicrophoneId());
        };
        connect(devices, &DeviceController::signal_microphoneChanged, this, chosen);
        connect(devices, &DeviceController::signal_cameraChanged, this, chosen);
    }
    initMainStreamPlayer();
    if (StreamContext::initialized)
        streamContextInitialized();
}

void ClassBoard::streamContextInitialized()
{
    qCInfo(lcClassBoard) << "ClassBoard::streamContextInitialized";
    if (PluginContext *plugins = classboard::pluginContext())
        plugins->attachStreamSession(StreamContext::streamSession);
    connectStreamSession();
    createCaptures();
}

void ClassBoard::connectStreamSession()
{
    StreamSession *session = StreamContext::streamSession;
    if (!session)
        return;
    connect(session,
            &StreamSession::signal_streamAdded,
            this,
            &ClassBoard::streamAdded,
            Qt::UniqueConnection);
    // A stream the shared memo knew from before (an engine change, a
    // re-join) is announced as resumed; the board plays it all the same.
    connect(session,
            &StreamSession::signal_streamResumed,
            this,
            &ClassBoard::streamAdded,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_streamRemoved,
            this,
            &ClassBoard::streamRemoved,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_streamChanged,
            this,
            &ClassBoard::streamChanged,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_enableTalk,
            this,
            &ClassBoard::onEnableStreamTalk,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_requestStreamGeometry,
            this,
            &ClassBoard::requestStreamGeometry,
            Qt::UniqueConnection);
    connect(session,
            &StreamSession::signal_enteredStreamRoom,
            this,
            &ClassBoard::enteredStreamRoom,
            Qt::UniqueConnection);
}

void ClassBoard::createCaptures()
{
    if (!m_cameraCapture)
        m_cameraCapture = StreamContext::createCameraCaptureAdapter();
    if (!m_screenCapture && StreamContext::supportScreenCapture()) {
        m_screenCapture = StreamContext::createScreenCaptureAdapter();
        if (m_screenCapture)
            connect(m_screenCapture,
                    &CaptureAdapter::signal_screenCaptureError,
                    this,
                    &ClassBoard::onScreenCaptureError,
                    Qt::UniqueConnection);
    }
}

void ClassBoard::resetStreams()
{
    clearPlayerEntries();
    destroyLianMaiPreview();
    stopStreamTalkTracker(QString());
    clearCoreVideo();
    m_coreSeatHolder = nullptr;
    resetMainPlayerStatus(true);
    if (m_replayer) {
        // The replay resumes where it stood the next time.
        if (getCurrentClassStatus() == 3)
            m_replayer->savePlayPosition();
        m_replayer->hide();
    }
}
