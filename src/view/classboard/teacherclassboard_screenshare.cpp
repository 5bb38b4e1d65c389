// Screen sharing from the teacher's board. On the new path the share tools
// let the teacher pick a screen or a window; on the area path a frame on the
// screen marks the area the board points the screen capture at. While a
// share runs the board shows the teacher's video instead of the courseware,
// and the screen stream replaces the camera where the class type calls for it.

#include "view/classboard/teacherclassboard.h"

#include "adapter/captureadapter.h"
#include "adapter/imsession/streamsession.h"
#include "adapter/streamcontext.h"
#include "adapter/streamcontextmanager.h"
#include "adapter/windowsnapshotprovider.h"
#include "clientcontext.h"
#include "clientcontextaccess.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/authorize/authorizeimsession.h"
#include "modules/red_packet/redpacketdialog.h"
#include "modules/red_packet/redpackettool.h"
#include "modules/screenshare/screensharemanager.h"
#include "notificationcenter.h"
#include "report/modules/reportcommonlog.h"
#include "report/reportvocabulary.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/playerentry.h"
#include "view/common/framebase.h"
#include "view/common/uisettings.h"
#include "view/exercises/exercisesmanager.h"
#include "view/exploreframe/exploreframe.h"
#include "view/exploreframe/floatexploreframe.h"
#include "view/mainviewscenter.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"
#include "view/sharescreenview/sharescreenwidget.h"
#include "view/timer/timertool.h"
#include "view/videocanvas/videocanvas.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <utility>

namespace {

const int kLianMaiToastMs = 3000;
const char kHintObjectName[] = "ShareScreenOnCourseware";
// The class mode of a large-group small class, which always shares an area.
const int kLargeGroupClassMode = 9;

bool newScreenshareChosen()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->newScreenshareFlag;
}

// The engine the stream-context manager started last.
QString runningEngine()
{
    return StreamContextManager::manager ? StreamContextManager::manager->currentStreamService
                                         : QString();
}

StreamType cameraAndMicrophone()
{
    return StreamType(StreamType_Video | StreamType_Audio);
}

StreamType screenAndSound()
{
    return StreamType(StreamType_Screen | StreamType_Audio);
}

} // namespace

// --- Path choice -------------------------------------------------------------------------

void TeacherClassBoard::CalcNewScreenshareParam()
{
    ClientContext *context = ClientContext::clientContext;
    if (!context)
        return;
    const ClassEntry *entry = m_classController ? m_classController->getClassEntry() : nullptr;
    const bool largeGroupClass = classboard::appMode() == AppModeSmallClass && entry
                                 && entry->getClassMode() == kLargeGroupClassMode;
    const QString engine = runningEngine();
    const bool engineCaptures = engine == QLatin1String("zego") || engine == QLatin1String("trtc");
    // A missing parameter counts as "not 0".
    const bool parameterAllows
            = context->getParameter(QStringLiteral("newScreenshare")) != QLatin1String("0");
    context->newScreenshareFlag = !largeGroupClass && parameterAllows;
    context->newScreenshareTrtcFlag = engineCaptures && parameterAllows;
    qCInfo(lcClassBoard) << "TeacherClassBoard::CalcNewScreenshareParam: new screen share"
                         << context->newScreenshareFlag << "engine capture"
                         << context->newScreenshareTrtcFlag;
}

// --- Starting ------------------------------------------------------------------------------

bool TeacherClassBoard::coHostHoldsScreenShare() const
{
    return coHostGateApplies() && m_classController && m_classController->isLianMai();
}

void TeacherClassBoard::onShareScreen()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::shareScreen";
    if (m_isScreenSharing)
        return;
    if (RedPacketDialog *game = redPacket()->shownGame()) {
        // Over the game window, which the window manager keeps above the
        // board's dialogs: a modal tip under it would hold the room hidden.
        popTipDialogWithKey(QStringLiteral("closeRedPackagesThenStartScreenshare"), true, game);
        Q_EMIT signal_unShareScreen();
        return;
    }
    if (coHostHoldsScreenShare()) {
        toastTip(QStringLiteral("forbitShareScreenOnLianMai"), kLianMaiToastMs);
        return;
    }
    // A student steering the courseware would steer a picture of it now.
    if (CleanAuthorizeCourswareState() && m_authorizeImSession)
        m_authorizeImSession->authorizeCourswareChange(QString());
    const bool newPath = newScreenshareChosen();
    if (newPath) {
        if (!m_screenshareManager)
            m_screenshareManager = new ScreenshareManager;
        if (!m_screenshareManager->selectDialog(MainWindow::mainWindow, m_screenCapture, false)) {
            qCInfo(lcClassBoard) << "TeacherClassBoard::shareScreen: no source chosen";
            Q_EMIT signal_unShareScreen();
            return;
        }
    }
    ExercisesManager::instance()->closeView();
    enterScreenSharingState(newPath);
    if (newPath)
        startNewPathShare();
    else
        startAreaShare();
    if (!appcontext::isLargeClass()) {
        if (m_scribbleFrame)
            m_scribbleFrame->hide();
        if (m_whiteBoardPanel)
            m_whiteBoardPanel->hide();
    }
    ReportUserOptWithParas(QStringLiteral("common"),
                           ReportUserOptCode::shareScreenButton,
                           QStringLiteral("screen_share"),
                           {{QStringLiteral("btn_name"), QStringLiteral("startshare")}},
                           QStringLiteral("screen_share_btn_click"),
                           0);
}

// The board's side of a share, whichever path captures: the flags, the
// picture over the courseware, the tools out of the way and the teacher's
// video in the main area.
void TeacherClassBoard::enterScreenSharingState(bool newPath)
{
    m_isScreenSharing = true;
    if (m_classController)
        m_classController->setScreenSharing(true);
    Q_EMIT NotificationCenter::instance()->signal_onshareScreen();
    Q_EMIT signal_updateRecordType(0);
    showShareScreenHintOnCourseware();
    const bool largeClass = appcontext::isLargeClass();
    if (newPath || !largeClass)
        closeIsolatedDocs();
    XSpaceCloseAnimation(true);
    closeIsolatedToolsOnScreenshare();
    Q_EMIT signal_revokeAuthorizeAllUsers();

    // Both absent counts as the camera in the core video.
    if (largeClass
        && (!m_coreVideoHolder || m_coreVideoHolder->getStream() == m_cameraCapture.data()))
        addScreenCaptureStreamSession();
    switchCorePlayerToSeat();
    changeCoreVideoToPreview(nullptr);
    if (largeClass) {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->hide();
        if (m_refreshFrame)
            m_refreshFrame->hide();
        adjustCameraCapture();
    } else {
        flipContentToVideo();
    }
    if (m_coreVideoFrame && m_coreVideoFrame->getVideoCanvas())
        m_coreVideoFrame->getVideoCanvas()->hide();
    if (m_actorsPreviewFrame) {
        m_actorsPreviewFrame->onSharingScreen();
        if (newPath)
            m_actorsPreviewFrame->showAllSeatFrames(false);
    }
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->shareScreen();
}

void TeacherClassBoard::startNewPathShare()
{
    StreamSession *session = StreamContext::streamSession;
    if (getCurrentClassStatus() == 2 && !appcontext::isLargeClass() && session && m_classController)
        publishOwnScreen();
    connect(m_screenshareManager,
            &ScreenshareManager::signal_onStopScreenshare,
            this,
            &TeacherClassBoard::onSharedScreenCancelled,
            Qt::UniqueConnection);
    connect(m_screenshareManager,
            &ScreenshareManager::signal_largeClassUpdateMixStreams,
            this,
            &TeacherClassBoard::slot_largeClassUpdateMixStreams,
            Qt::UniqueConnection);
    m_screenshareManager->start(m_screenCapture);
    if (appcontext::isLargeClass() && MainViewsCenter::viewsCenter)
        if (ExploreFrame *panel = MainViewsCenter::viewsCenter->getExploreFrame())
            panel->shareScreen();
}

void TeacherClassBoard::startAreaShare()
{
    StreamSession *session = StreamContext::streamSession;
    if (getCurrentClassStatus() == 2 && !appcontext::isLargeClass() && session
        && m_classController) {
        // The screen takes the camera's place in a one-to-N or small class.
        if (m_cameraCapture) {
            session->removeStream(m_classController->getCameraPublishUrl());
            m_cameraCapture->stop();
        }
        publishOwnScreen();
    }
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->teahcerSeatShowImage(m_currentClass ? m_currentClass->teacherName
                                                                  : QString());
    if (!m_shareScreenWidget) {
        m_shareScreenWidget = new ShareScreenWidget;
        connect(m_shareScreenWidget,
                &ShareScreenWidget::signal_ShareAreaChanged,
                this,
                &TeacherClassBoard::onSharedScreenUpdated);
        connect(m_shareScreenWidget,
                &ShareScreenWidget::signal_ShareAreaCancelled,
                this,
                &TeacherClassBoard::onSharedScreenCancelled);
        connect(m_shareScreenWidget,
                &ShareScreenWidget::signal_SetAudioSpeakerCapture,
                this,
                [this](bool enable) { onSetAudioSpeakerCapture(enable, false); });
        UiHelper::centerWindow(m_shareScreenWidget);
        // The teacher moves and sizes the area with the frame itself.
        m_shareScreenWidget->show();
    }
    m_shareArea = m_shareScreenWidget->getShareArea();
    captureSharedScreen();
    const bool computerSound = m_shareScreenWidget->computerSoundOn;
    if (auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data())) {
        screen->setAudioSpeakerCapture(computerSound, nullptr);
        if (m_classController)
            m_classController->setShareComputerSound(computerSound);
    }
}

// A played stream in the core video goes back to a seat for everyone.
void TeacherClassBoard::switchCorePlayerToSeat()
{
    StreamSession *session = StreamContext::streamSession;
    if (!session || !m_coreVideoHolder || m_coreVideoHolder->getVideoSource() != VideoSourcePlayer)
        return;
    const PlayerEntry *entry
            = findPlayerEntry(qobject_cast<const PlayerAdapter *>(m_coreVideoHolder->getStream()));
    if (!entry || !entry->user)
        return;
    session->changePlayerStream(entry->streamUrl,
                                entry->streamType,
                                StreamPlayMode_Seat,
                                entry->user->id,
                                entry->user->name,
                                entry->user->type,
                                false);
}

// --- The share tools and the area frame ---------------------------------------------

void TeacherClassBoard::onSharedScreenUpdated(int x, int y, int width, int height)
{
    qCInfo(lcClassBoard).nospace() << "TeacherClassBoard::onSharedScreenUpdated: x=" << x
                                   << ",y=" << y << ",width=" << width << ",height=" << height;
    m_shareArea = QRect(x, y, width, height);
    captureSharedScreen();
    if (appcontext::isLargeClass())
        updateMixStreams();
}

void TeacherClassBoard::onSharedScreenCancelled()
{
    // The game covers the screen being shared: it goes first.
    if (RedPacketDialog *game = redPacket()->shownGame()) {
        popTipDialogWithKey(QStringLiteral("closeRedPackagesThenStopScreenshare"), true, game);
        return;
    }
    qCInfo(lcClassBoard) << "TeacherClassBoard::onSharedScreenCancelled";
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->unshareScreen();
    unshareScreen();
}

void TeacherClassBoard::captureSharedScreen()
{
    if (m_shareArea.width() <= 0 || m_shareArea.height() <= 0)
        return;
    qCInfo(lcClassBoard) << "TeacherClassBoard::captureSharedScreen";
    auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data());
    if (!screen)
        return;
    const bool largeClass = appcontext::isLargeClass();
    if (largeClass) {
        // The area replaces the backup mix's picture of the window.
        if (m_backupMixSnapshotProvider)
            m_backupMixSnapshotProvider->stop();
        screen->setExternalScreenProvider(nullptr);
    }
    if (m_screenCapture->isStoped()) {
        _CaptureContent content;
        content.screenPos = m_shareArea.topLeft();
        content.screenSize = m_shareArea.size();
        screen->setCaptureContent(content);
        m_screenCapture->start();
    } else {
        screen->updateCaptureScreen(m_shareArea.topLeft(), m_shareArea.size());
    }
    if (largeClass)
        updateMixStreams();
}

void TeacherClassBoard::adjustScreenCapture()
{
    if (m_isScreenSharing)
        captureSharedScreen();
    else
        ClassBoard::adjustScreenCapture();
}

void TeacherClassBoard::adjustCapture()
{
    ClassBoard::adjustCapture();
    if (!appcontext::isLargeClass() || getCurrentClassStatus() != 2 || !m_cameraPublishReady
        || !m_classController)
        return;
    const DeviceController *devices = m_classController->getDeviceController();
    if (devices && devices->isInStreamRoom())
        updateMixStreams();
}

// The screen capture sends under the address the students are told to play;
// it starts sending once the share starts it.
void TeacherClassBoard::publishOwnScreen()
{
    StreamSession *session = StreamContext::streamSession;
    if (!session || !m_classController)
        return;
    const QString url = m_classController->getScreenPublishUrl();
    if (m_screenCapture) {
        m_screenCapture->addPublishUrl(url);
        m_screenCapture->setSendStreamEnabled(true);
    }
    session->addStream(url, screenAndSound(), StreamPlayMode_Main);
}

StreamType TeacherClassBoard::addScreenCaptureStreamSession()
{
    StreamSession *session = StreamContext::streamSession;
    if (!session || !m_classController)
        return StreamType_None;
    if (appcontext::isLargeClass()) {
        session->addLargeClassStream(m_classController->getLargeClassMixStreamId(),
                                     m_classController->getLargeClassScreenStreamId(),
                                     m_classController->getLargeClassCameraStreamId(),
                                     StreamContext::getLocalVideoRenderMode(),
                                     m_classController->getLargeClassH5MixStreamId());
        m_classController->keepLargeClassScreenStreamId(
                m_classController->getLargeClassScreenStreamId());
        m_classController->keepLargeClassCameraStreamId(
                m_classController->getLargeClassCameraStreamId());
        return screenAndSound();
    }
    if (m_cameraCapture && m_coreVideoHolder
        && m_coreVideoHolder->getStream() == m_cameraCapture.data())
        session->changeStream(m_classController->getCameraPublishUrl(),
                              cameraAndMicrophone(),
                              StreamPlayMode_Seat);
    else
        switchCorePlayerToSeat();
    if (!shouldPublishScreen())
        return StreamType_None;
    publishOwnScreen();
    return screenAndSound();
}

void TeacherClassBoard::closeIsolatedToolsOnScreenshare()
{
    closeOnlineTestPopup();
    closeClassTools();
    if (TimerTool *tool = timer())
        tool->closeTellingClass();
    showCourseArea();
    if (m_coursewarePreviewFrame && m_coursewarePreviewFrame->isVisible())
        m_coursewarePreviewFrame->hideWindow();
    if (m_coursewareNotesFrame && m_coursewareNotesFrame->isVisible())
        m_coursewareNotesFrame->hideWindow();
}

// --- The picture over the courseware -----------------------------------------------

QRect TeacherClassBoard::shareScreenHintGeometry() const
{
    if (classboard::appMode() == AppModeSmallClass) {
        const int top = m_actorsPreviewFrame ? m_actorsPreviewFrame->height() : 0;
        const int right = m_teacherChatButton ? m_teacherChatButton->x() : width();
        return QRect(0, top, right, height() - top);
    }
    const int panel = m_exploreFrame && m_exploreFrame->isVisible() ? m_exploreFrame->width() : 0;
    return QRect(0, 0, width() - panel, height());
}

void TeacherClassBoard::showShareScreenHintOnCourseware()
{
    if (appcontext::isLargeClass())
        return;
    auto *hint = findChild<QLabel *>(QLatin1String(kHintObjectName));
    if (!hint) {
        hint = new QLabel(this);
        hint->setObjectName(QLatin1String(kHintObjectName));
        hint->setAttribute(Qt::WA_TranslucentBackground);
        hint->setAlignment(Qt::AlignCenter);
    }
    hint->setGeometry(shareScreenHintGeometry());
    QPixmap picture
            = QPixmap(QStringLiteral(":/bkg/images/classboard_background"))
                      .scaled(hint->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) {
        picture = QPixmap(hint->size());
        picture.fill(Qt::black);
    }
    QPainter painter(&picture);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    painter.drawText(
            picture.rect(),
            Qt::AlignCenter,
            UISettings::soleInstance()->getString(QStringLiteral("ShareScreenOnCoursewareText")));
    painter.end();
    hint->setPixmap(picture);
    hint->show();
    hint->raise();
}

void TeacherClassBoard::hideShareScreenOnCourseware()
{
    if (appcontext::isLargeClass())
        return;
    if (auto *hint = findChild<QLabel *>(QLatin1String(kHintObjectName))) {
        hint->close();
        // Gone at once for the next lookup, deleted on the next turn.
        hint->setObjectName(QString());
        hint->deleteLater();
    }
}

// --- Ending ------------------------------------------------------------------------------

void TeacherClassBoard::unshareScreen()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::unshareScreen";
    if (!m_isScreenSharing)
        return;
    if (coHostHoldsScreenShare()) {
        toastTip(QStringLiteral("stopShareScreenOnLianMai"), kLianMaiToastMs);
        return;
    }
    const bool newPath = newScreenshareChosen();
    const bool largeClass = appcontext::isLargeClass();
    m_isScreenSharing = false;
    if (m_classController)
        m_classController->setScreenSharing(false);
    Q_EMIT NotificationCenter::instance()->signal_onUnshareScreen();
    Q_EMIT signal_updateRecordType(1);
    XSpaceCloseAnimation(false);
    closeIsolatedToolsOnScreenshare();
    if (newPath)
        stopNewPathShare();
    else
        closeShareScreenWidget();
    hideShareScreenOnCourseware();
    if (MainWindow::mainWindow)
        MainWindow::mainWindow->unshareScreen();

    // Leaving: the leave sequence and the reset finish the rest.
    if (m_leaveFrom != eLeaveFromNone)
        return;
    StreamSession *session = StreamContext::streamSession;
    if (m_screenCapture && !largeClass) {
        if (session && m_classController)
            session->removeStream(m_classController->getScreenPublishUrl());
        m_screenCapture->stop();
    }
    Q_EMIT signal_unShareScreen();
    if (!newPath && m_actorsPreviewFrame)
        m_actorsPreviewFrame->recoverTeacherSeatShowDefaultImage();
    m_shareArea = QRect();
    if (largeClass)
        if (auto *screen = dynamic_cast<IScreenCapture *>(m_screenCapture.data()))
            screen->setAudioSpeakerCapture(false, nullptr);
    bringCameraBack(newPath);
    leaveScreenSharingLayout();
}

void TeacherClassBoard::stopNewPathShare()
{
    if (appcontext::isLargeClass() && MainViewsCenter::viewsCenter)
        if (ExploreFrame *panel = MainViewsCenter::viewsCenter->getExploreFrame())
            panel->unshareScreen();
    if (!m_screenshareManager)
        return;
    disconnect(m_screenshareManager, nullptr, this, nullptr);
    m_screenshareManager->stop();
    m_screenshareManager->deleteLater();
    m_screenshareManager = nullptr;
}

void TeacherClassBoard::closeShareScreenWidget()
{
    if (ShareScreenWidget *frame = std::exchange(m_shareScreenWidget, nullptr)) {
        // The share is already ending: the frame's own end is not heard.
        disconnect(frame, nullptr, this, nullptr);
        frame->close();
        frame->deleteLater();
    }
}

// The camera publishes again where the screen took its place.
void TeacherClassBoard::bringCameraBack(bool newPath)
{
    if (!m_cameraCapture || getCurrentClassStatus() != 2 || appcontext::isLargeClass())
        return;
    StreamSession *session = StreamContext::streamSession;
    if (newPath) {
        if (runningEngine() == QLatin1String("zego")) {
            m_cameraCapture->stop();
            m_cameraCapture->start();
        }
        if (session && m_classController)
            session->removeStreamSessionMemoment(m_classController->getCameraPublishUrl());
    } else {
        m_cameraCapture->start();
    }
    publishSelfStream(StreamPlayMode_Seat);
}

// The courseware comes back in the main area.
void TeacherClassBoard::leaveScreenSharingLayout()
{
    const bool largeClass = appcontext::isLargeClass();
    flipContentToSlide();
    if (m_scribbleFrame) {
        m_scribbleFrame->raise();
        m_scribbleFrame->show();
    }
    if (m_whiteBoardPanel)
        m_whiteBoardPanel->show();
    adjustScreenCapture();
    if (largeClass)
        updateMixStreams();
    if (m_floatExploreFrame)
        m_floatExploreFrame->hideTools();
    if (largeClass && m_mainContent == 2) {
        if (m_slideControlBarContainer)
            m_slideControlBarContainer->show();
        if (m_refreshFrame)
            m_refreshFrame->show();
    }
}
