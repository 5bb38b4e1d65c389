// Float seats on the teacher's board: seats floated over the courseware, their
// record, the messages that mirror them on the students' screens, and the
// switch between free and automatic placement.

#include "view/classboard/teacherclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/docadapter/slideadapter.h"
#include "adapter/imsession/imsession.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "docmanager/mutidocmanager.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "docmanager/view/doccontainer.h"
#include "docmanager/view/docitem.h"
#include "model/channelmsgdefine/floatpreviewmessage.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "modules/metricpost/metricpostmanager.h"
#include "modules/tab-bar/tabbarwidget.h"
#include "utils/viewutility/viewutility.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/classreward/classreward.h"
#include "view/common/framebase.h"
#include "view/pagecontrol/scrollbarframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/scribbleviews/scribbleframe.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Space between the auto-layout switch and the slide frame's bottom edge.
const int kAutoLayoutViewBottomMargin = 40;

bool isOwnId(const QString &userId)
{
    return classboard::currentUser() && classboard::currentUser()->id == userId;
}

bool isStudentId(const QString &userId)
{
    const UserManager *users = UserManager::soleInstance;
    const User *user = users ? users->getUser(userId) : nullptr;
    return user && user->isStudent();
}

// A text as it stands inside a JSON string, quotes left out: the list
// template carries user ids that must not break out of it.
QString jsonStringBody(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."]
    return QString::fromUtf8(array.mid(2, array.size() - 4));
}

} // namespace

// --- Floating, moving and returning a seat ---

void TeacherClassBoard::slot_changePreviewToFloat(const PreviewVideoHolder *preview,
                                                  const QString &actorId,
                                                  StreamType streamType)
{
    Q_UNUSED(preview)
    // The teacher's own video does not float in a large class: it becomes
    // the main content.
    if (classboard::appMode() == AppModeLargeClass && isOwnId(actorId)) {
        if (m_actorsPreviewFrame)
            m_actorsPreviewFrame->removeFloatActorPreview(actorId, streamType);
        flipPreviewToPrimary(m_selfPreviewHolder.data());
        return;
    }
    if (canAuthorizeStreamToUser(actorId))
        controlUserStreamForSmallClass(actorId, StreamType(StreamType_Video | StreamType_Audio));
    if (!getFloatPreviewInfo(actorId, streamType)) {
        FloatPreviewInfo info;
        info.userId = actorId;
        info.streamType = streamType;
        m_floatPreviewInfos.append(info);
        if (m_floatPreviewLayoutMode == FloatPreviewFrame::LayoutMode_Auto)
            sendFloatPreviewLayoutModeMessage(FloatPreviewFrame::LayoutMode_Auto, QString());
        showAutoLayoutView();
    }
    sendChangePreviewToFloat(actorId, streamType, QString());
    reportStageInfo(actorId, true);
}

void TeacherClassBoard::slot_floatPreviewGeometryChanged(const QString &actorId,
                                                         StreamType streamType,
                                                         QRect geometry)
{
    const QSize containerSize = m_slideFrame ? m_slideFrame->size() : QSize(-1, -1);
    if (FloatPreviewInfo *info = getFloatPreviewInfo(actorId, streamType)) {
        info->geometry = geometry;
        info->containerSize = containerSize;
    }
    // A seat the record misses still moves on the students' screens.
    sendFloatPreviewGeometryChanged(actorId, streamType, geometry, containerSize, QString(), 0);
}

void TeacherClassBoard::slot_changeFloatToPreview(const QString &actorId, StreamType streamType)
{
    if (classboard::appMode() == AppModeSmallClass && m_classController
        && m_classController->isAutoReward() && getFloatPreviewInfo(actorId, streamType)
        && isStudentId(actorId))
        rewardLeavingStage(actorId, "slot_changeFloatToPreview");
    removeFloatPreviewInfo(actorId, streamType);
    sendChangeFloatToPreview(actorId, streamType, QString());
    if (m_authorizedStreams.contains(actorId))
        controlUserStream(actorId, StreamType_None);
    if (!m_floatPreviewInfos.isEmpty())
        showAutoLayoutView();
    else if (m_autoLayoutView)
        m_autoLayoutView->hide();
    reportStageInfo(actorId, false);
}

// A student leaving the stage in a small class earns a star when the teacher
// switched automatic rewards on; a refused reward is only logged.
void TeacherClassBoard::rewardLeavingStage(const QString &userId, const char *where)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->classReward)
        return;
    const int code = context->classReward->reward(userId, 1);
    if (code != ClassReward::RewardOk)
        qCWarning(lcClassBoard) << "--[reward ERROR]" << where << ":" << code;
}

void TeacherClassBoard::slot_AutoAdjustLayoutStatuChange(bool bisAutoAdjust)
{
    m_floatPreviewLayoutMode = bisAutoAdjust ? FloatPreviewFrame::LayoutMode_Auto
                                             : FloatPreviewFrame::LayoutMode_Free;
    sendFloatPreviewLayoutModeMessage(m_floatPreviewLayoutMode, QString());
}

// A student asking where a floated stream sits: the asking student alone
// hears the float and its last place.
void TeacherClassBoard::requestStreamGeometry(const QString &userId,
                                              StreamType streamType,
                                              const QString &streamUrl,
                                              const QString &from)
{
    ClassBoard::requestStreamGeometry(userId, streamType, streamUrl, from);
    const FloatPreviewInfo *info = getFloatPreviewInfo(userId, streamType);
    if (!info)
        return;
    const FloatPreviewInfo floated = *info;
    sendChangePreviewToFloat(floated.userId, streamType, from);
    sendFloatPreviewGeometryChanged(
            floated.userId, streamType, floated.geometry, floated.containerSize, from, 0);
}

// --- The record ---

FloatPreviewInfo *TeacherClassBoard::getFloatPreviewInfo(const QString &userId,
                                                         StreamType streamType)
{
    for (FloatPreviewInfo &info : m_floatPreviewInfos) {
        if (info.userId == userId && info.streamType == streamType)
            return &info;
    }
    return nullptr;
}

void TeacherClassBoard::removeFloatPreviewInfo(const QString &userId, StreamType streamType)
{
    for (int i = 0; i < m_floatPreviewInfos.size(); ++i) {
        const FloatPreviewInfo &info = m_floatPreviewInfos.at(i);
        if (info.userId != userId || info.streamType != streamType)
            continue;
        m_floatPreviewInfos.removeAt(i);
        if (m_floatPreviewLayoutMode == FloatPreviewFrame::LayoutMode_Auto)
            sendFloatPreviewLayoutModeMessage(FloatPreviewFrame::LayoutMode_Auto, QString());
        return;
    }
}

// --- The messages ---

// Students of a "super" small class are heard while floated and muted again
// when they go back; everybody else's audio is left alone.
QString TeacherClassBoard::floatMuteAudio(const QString &userId, bool toFloat) const
{
    if (!classboard::isSmallClassMode("super") || isOwnId(userId))
        return QString();
    return toFloat ? QStringLiteral("false") : QStringLiteral("true");
}

// A document published as video carries the seats in its picture already.
bool TeacherClassBoard::documentPublishedByVideo() const
{
    return m_classController && m_classController->publicDocumentByVideo();
}

void TeacherClassBoard::sendChangePreviewToFloat(const QString &userId,
                                                 StreamType streamType,
                                                 const QString &toUserId)
{
    if (documentPublishedByVideo())
        return;
    sendChangePreviewToFloatMsg(userId, streamType, floatMuteAudio(userId, true), toUserId);
}

void TeacherClassBoard::sendChangeFloatToPreview(const QString &userId,
                                                 StreamType streamType,
                                                 const QString &toUserId)
{
    if (documentPublishedByVideo())
        return;
    sendChangeFloatToPreviewMsg(userId, streamType, floatMuteAudio(userId, false), toUserId);
}

void TeacherClassBoard::sendFloatPreviewGeometryChanged(const QString &userId,
                                                        StreamType streamType,
                                                        QRect geometry,
                                                        QSize containerSize,
                                                        const QString &toUserId,
                                                        int floatCount)
{
    if (documentPublishedByVideo()) {
        // Only a large class's co-host seat moves over the video picture.
        const bool coHostClass = classboard::appMode() == AppModeLargeClass && m_currentClass
                                 && m_currentClass->needLianMai;
        const bool mixedForStudents
                = !classboard::backupMixStreamOn()
                  || (classboard::currentUser() && classboard::currentUser()->isStudent());
        if (!coHostClass || !mixedForStudents)
            return;
    }
    if (floatCount == 0)
        floatCount = m_floatPreviewInfos.size();
    sendFloatPreviewGeometryChangedMsg(userId,
                                       streamType,
                                       geometry.left(),
                                       geometry.top(),
                                       geometry.width(),
                                       geometry.height(),
                                       containerSize.width(),
                                       containerSize.height(),
                                       floatCount,
                                       toUserId);
}

void TeacherClassBoard::sendFloatPreviewLayoutModeMessage(FloatPreviewFrame::LayoutMode mode,
                                                          const QString &toUserId)
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::sendVideoPreviewModeMessage:" << mode;
    const QString seats = mode == FloatPreviewFrame::LayoutMode_Auto
                                  ? floatedUserIds().join(QLatin1Char(';'))
                                  : QString();
    sendFloatPreviewLayoutModeMsg(mode, seats, toUserId);
}

// The floated seats for one newcomer, cached until the channel can send.
void TeacherClassBoard::syncFloatPreviewInfosList(const QString &toUserId)
{
    ImSession *session = ImSession::imSession;
    if (!session)
        return;
    QStringList ids;
    for (const QString &id : floatedUserIds())
        ids << jsonStringBody(id);
    const QString message
            = QStringLiteral("{\"api\": \"floatstream\",\"command\": {\"requestID\": %1,"
                             "\"needAck\": 0,\"cmd\": \"floatPreviewList\",\"seats\":\"%2\"},"
                             "\"version\": \"2\"}")
                      .arg(QString::number(session->nextRequestId()), ids.join(QLatin1Char(',')));
    session->sendInclassMessageWithCache(message, toUserId);
}

QStringList TeacherClassBoard::floatedUserIds() const
{
    QStringList ids;
    for (const FloatPreviewInfo &info : m_floatPreviewInfos)
        ids << info.userId;
    return ids;
}

// --- The auto-layout switch ---

QPoint TeacherClassBoard::autoLayoutViewPosition(QSize slideSize, QSize viewSize)
{
    return {(slideSize.width() - viewSize.width()) / 2,
            slideSize.height() - viewSize.height() - kAutoLayoutViewBottomMargin};
}

void TeacherClassBoard::showAutoLayoutView()
{
    const int appMode = classboard::appMode();
    if (!m_autoLayoutView || !m_slideFrame
        || (appMode != AppMode1vsN && appMode != AppModeSmallClass))
        return;
    placeAutoLayoutView();
    m_autoLayoutView->showView();
}

// --- Seats and the main content ---

void TeacherClassBoard::flipPreviewToPrimary(const PreviewVideoHolder *preview)
{
    if (!preview || !preview->getStream())
        return;
    if (m_isScreenSharing) {
        popTipDialogWithKey(QStringLiteral("ShareScreenOnPlatformTipsText"), true, this);
        return;
    }
    const User *user = preview->getUser();
    const QString uid = user ? user->id : QString();
    DeviceController *devices
            = m_classController ? m_classController->getDeviceController() : nullptr;
    if (!devices || devices->getCameraStatus(uid) != StreamDeviceStatus_Normal) {
        qCInfo(lcClassBoard) << "--video camera is not open, cannot fullscreen";
        return;
    }
    if (m_flippingPreview) {
        qCInfo(lcClassBoard) << "--in changing preview to primary";
        return;
    }
    m_flippingPreview = true;
    if (canAuthorizeStreamToUser(uid))
        controlUserStreamForSmallClass(uid, StreamType(StreamType_Video | StreamType_Audio));
    announceMainContent(preview);
    changePreviewToCoreVideo(preview);
    adjustCapture();
    m_flippingPreview = false;
}

// Tells the room which stream becomes the main content and which one leaves
// it for a seat.
void TeacherClassBoard::announceMainContent(const PreviewVideoHolder *preview)
{
    StreamSession *stream = StreamContext::streamSession;
    if (!stream || !m_classController)
        return;
    const QString cameraUrl = m_classController->getCameraPublishUrl();
    const QString screenUrl = m_classController->getScreenPublishUrl();
    const StreamType cameraAndMicrophone = StreamType(StreamType_Video | StreamType_Audio);
    const bool screen = preview->getStreamType() & StreamType_Screen;
    const bool onlineDocument = m_classController->useOnlineDocument();
    switch (classboard::appMode()) {
    case AppModeLargeClass:
        stream->addLargeClassStream(m_classController->getLargeClassMixStreamId(),
                                    QString(),
                                    m_classController->getLargeClassCameraStreamId(),
                                    StreamContext::getLocalVideoRenderMode(),
                                    m_classController->getLargeClassH5MixStreamId());
        // The camera stream takes the main place a screen share would
        // hold, with no second camera picture beside it.
        m_classController->keepLargeClassScreenStreamId(
                m_classController->getLargeClassCameraStreamId());
        m_classController->keepLargeClassCameraStreamId(QString());
        return;
    case AppMode1vs1:
        if (!screen) {
            stream->changeStream(cameraUrl, cameraAndMicrophone, StreamPlayMode_Main);
            stream->removeStream(screenUrl);
        } else {
            stream->changeStream(cameraUrl, cameraAndMicrophone, StreamPlayMode_Seat);
            if (!onlineDocument)
                stream->addStream(screenUrl, StreamType_Screen, StreamPlayMode_Main);
        }
        return;
    default:
        break;
    }
    if (preview->getVideoSource() == VideoSourcePlayer) {
        const PlayerEntry *entry
                = findPlayerEntry(qobject_cast<const PlayerAdapter *>(preview->getStream()));
        if (entry && entry->user) {
            stream->changePlayerStream(entry->streamUrl,
                                       entry->streamType,
                                       StreamPlayMode_Main,
                                       entry->user->id,
                                       entry->user->name,
                                       entry->user->type,
                                       false);
            reportStageInfo(entry->user->id, true);
        }
    } else if (preview == m_selfPreviewHolder && preview->getStreamType() == cameraAndMicrophone) {
        stream->changeStream(cameraUrl, cameraAndMicrophone, StreamPlayMode_Main);
    } else if (screen && !onlineDocument) {
        stream->addStream(screenUrl, StreamType_Screen, StreamPlayMode_Main);
    }
    demoteCoreVideo();
}

// The video in the main content area goes back to a seat.
void TeacherClassBoard::demoteCoreVideo()
{
    StreamSession *stream = StreamContext::streamSession;
    if (!m_coreVideoHolder || !stream)
        return;
    if (m_coreVideoHolder->getVideoSource() == VideoSourcePlayer) {
        switchCorePlayerToSeat();
    } else if (m_coreVideoHolder->getVideoSource() == VideoSourceCapture) {
        if (m_coreVideoHolder->getStreamType() & StreamType_Screen)
            stream->removeStream(m_classController->getScreenPublishUrl());
        else
            stream->changeStream(m_classController->getCameraPublishUrl(),
                                 StreamType(StreamType_Video | StreamType_Audio),
                                 StreamPlayMode_Seat);
    }
}

void TeacherClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *preview)
{
    const User *coreUser = m_coreVideoHolder ? m_coreVideoHolder->getUser() : nullptr;
    if (coreUser) {
        const QString coreId = coreUser->id;
        if (m_coreVideoHolder->getVideoSource() != VideoSourceNone)
            reportStageInfo(coreId, false);
        if (m_authorizedStreams.contains(coreId))
            controlUserStream(coreId, StreamType_None);
        if (classboard::appMode() == AppModeSmallClass && m_classController
            && m_classController->isAutoReward() && !coreUser->isTeacher())
            rewardLeavingStage(coreId, "changeCoreVideoToPreview");
    }
    ClassBoard::changeCoreVideoToPreview(preview);
}

void TeacherClassBoard::flipContentToSlide()
{
    if (m_coreVideoFrame && m_coreVideoFrame->isVisible())
        bringSlideForward();
    if (m_scribbleFrame && m_scribbleFrame->isHidden())
        m_scribbleFrame->show();
    ClassBoard::flipContentToSlide();
}

void TeacherClassBoard::bringSlideForward()
{
    const bool largeClass = classboard::appMode() == AppModeLargeClass;
    if (!largeClass || !window()->isMinimized()) {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->show();
        if (m_refreshFrame)
            m_refreshFrame->show();
    }
    if (m_scrollBarFrame)
        m_scrollBarFrame->show();
    m_coreVideoFrame->hide();
    if (m_slideFrame)
        m_slideFrame->show();
    if (m_slideAdapter)
        m_slideAdapter->enableSimulatedMouseEvent(true);
    if (!documentPublishedByVideo() && ImSession::imSession)
        ImSession::imSession->setSlideVisible(true);
    if (classboard::currentUser() && classboard::currentUser()->isTeacher() && m_tabBar)
        m_tabBar->show();
    auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
    if (shouldPublishSlideByScreen() && !m_isScreenSharing && screen && m_slideFrame)
        screen->updateCaptureScreen(m_slideFrame->mapToGlobal(QPoint(0, 0)), m_slideFrame->size());
    if (m_slideAdapter)
        m_slideAdapter->resize(nullptr);
    const bool coreShowsOwnCamera
            = !m_coreVideoHolder || m_coreVideoHolder->getStream() == m_cameraCapture.data();
    if (!largeClass || coreShowsOwnCamera)
        publishSlideAsMainContent();
    adjustCapture();
}

// The slide goes out as the main content; a screen capture of it fills the
// core video holder.
void TeacherClassBoard::publishSlideAsMainContent()
{
    const StreamType streamType = addScreenCaptureStreamSession();
    changeCoreVideoToPreview(nullptr);
    if (!(streamType & StreamType_Screen)) {
        clearCoreVideo();
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    showInCoreVideo(context ? context->currentUser.data() : nullptr,
                    VideoSourceCapture,
                    m_screenCapture.data(),
                    streamType);
}

void TeacherClassBoard::flipContentToVideo()
{
    if (m_slideFrame && m_slideFrame->isVisible())
        bringVideoForward();
    if (m_scribbleFrame && m_scribbleFrame->isVisible())
        m_scribbleFrame->hide();
    hideMediaDocuments();
    ClassBoard::flipContentToVideo();
}

// Audio and video windows would cover the seat's video.
void TeacherClassBoard::hideMediaDocuments()
{
    if (!m_DocManager)
        return;
    for (const DocContainer *container : m_DocManager->getDocContainers())
        if (container->doc()->isIsolatedWindow())
            container->doc()->hide();
}

void TeacherClassBoard::bringVideoForward()
{
    if (m_coursewarePreviewFrame && m_coursewarePreviewFrame->isVisible())
        m_coursewarePreviewFrame->hideWindow();
    if (m_coursewareNotesFrame && m_coursewareNotesFrame->isVisible())
        m_coursewareNotesFrame->hideWindow();
    if (m_DocManager)
        m_DocManager->onSlideToolFrameHide();
    if (m_slideControlBarContainer)
        m_slideControlBarContainer->hide();
    hideRefreshFrame();
    if (m_scrollBarFrame)
        m_scrollBarFrame->hide();
    m_slideFrame->hide();
    if (m_slideAdapter)
        m_slideAdapter->enableSimulatedMouseEvent(false);
    if (!documentPublishedByVideo() && ImSession::imSession)
        ImSession::imSession->setSlideVisible(false);
    if (classboard::currentUser() && classboard::currentUser()->isTeacher() && m_tabBar)
        m_tabBar->hide();
    if (!m_coreVideoFrame)
        return;
    if (m_coreVideoFrame->needResize())
        m_coreVideoFrame->resize();
    m_coreVideoFrame->show();
}

// The current document takes the content area back from a seat's video.
void TeacherClassBoard::setContentToDefault()
{
    if (m_DocManager)
        m_DocManager->openCurrentDoc();
}

void TeacherClassBoard::doubleClickedPreview(const PreviewFrame *)
{
    if (m_isScreenSharing)
        return;
    setContentToDefault();
    QMap<QString, QString> properties{
            {QStringLiteral("offstage_type"), QStringLiteral("offstage_double_click")}};
    MetricpostManager::instance()->metricpost(QStringLiteral("PC_Offstage_Click"), properties);
}
