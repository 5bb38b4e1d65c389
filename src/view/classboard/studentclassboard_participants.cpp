#include "view/classboard/studentclassboard.h"

#include "adapter/captureadapter.h"
#include "clientcontext.h"
#include "controller/classcontroller.h"
#include "controller/devicecontroller.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "modules/note_board/noteboardtool.h"
#include "view/classboard/classboard_p.h"
#include "view/common/animationbutton.h"
#include "view/common/framebase.h"
#include "view/exercises/exercisesmanager.h"
#include "view/headview/classboardactionframe.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoholder.h"
#include "view/scribbleviews/scribbleframe.h"
#include "view/scribbleviews/whiteboardpanel.h"

#include <QLabel>

/*
 * The student's side of the class's participants: what the teacher's join
 * and leave take back or reset on the board, and the main content area
 * flipping between the courseware and the core video as streams come and go.
 */

namespace {

const char kParticipantsTeacherAbsentKey[] = "teacherOutofClassRoom";
const char kNetworkErrorToast[] = "largeClassPlayError_Network";
const char kNoStreamToast[] = "largeClassPlayError_NoStream";

QString participantsOwnUserId()
{
    return classboard::currentUser() ? classboard::currentUser()->id : QString();
}

} // namespace

User *StudentClassBoard::userJoined(const QString &text)
{
    User *user = ClassBoard::userJoined(text);
    if (!isBelievedTeacher(user, text))
        return user;
    teacherJoinReset();
    m_teacherId = user->id;
    if (m_classController)
        m_classController->setTeacherJoined(true);
    forgetTeacherStreams();
    if (takeTeacherId(QStringLiteral("StudentClassBoard::userJoined"), user->id))
        return user;
    if (followTeacherStreamService(text))
        return nullptr;
    takeBackTeacherControlledState();
    if (getCurrentClassStatus() == 2) {
        showTeacherPresent();
        detachCurrentDocument();
    }
    if (m_actionFrame)
        m_actionFrame->teacherJoin();
    if (noteBoard()->shownPanel())
        showCourseArea();
    return user;
}

// The teacher (re)joined: a co-host link to its earlier streams ends and its
// large-class announcement is forgotten until it announces again.
void StudentClassBoard::forgetTeacherStreams()
{
    if (classboard::appMode() == AppModeLargeClass && m_currentClass && m_currentClass->needLianMai
        && m_classController && m_classController->isLianMai()
        && (!classboard::backupMixStreamOn()
            || (classboard::currentUser() && classboard::currentUser()->isStudent())))
        stopLianMai(m_teacherScreenStreamUrl, m_teacherCameraStreamUrl);
    m_teacherScreenStreamUrl.clear();
    m_teacherCameraStreamUrl.clear();
    m_largeClassStreamJson.clear();
}

// What the teacher granted or placed before it (re)joined goes back.
void StudentClassBoard::takeBackTeacherControlledState()
{
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->changeAllFloatToPreview();
    const bool coreShowsOwnCamera = m_coreVideoHolder && m_coreVideoHolder->getUser()
                                    && m_coreVideoHolder->getUser()->id == participantsOwnUserId()
                                    && m_coreVideoHolder->getStream() == m_cameraCapture.data();
    if (coreShowsOwnCamera)
        changeCoreVideoToPreview(nullptr);
    if (classboard::isSmallClassMode("partial"))
        removeAllAuthorizedStreams();
    resetStatesControlledByTeacher();
    clearIsolatedWindowDocs();
}

void StudentClassBoard::detachCurrentDocument()
{
    detachAdapterFromSlide(m_currentDocAdapter);
    m_currentDocAdapter = nullptr;
    m_slideAdapters.clear();
}

QString StudentClassBoard::userLeft(const QString &text)
{
    const QString id = ClassBoard::userLeft(text);
    qCInfo(lcClassBoard).noquote() << "StudentClassBoard::userLeft:" << text;
    if (id.isEmpty() || id != m_teacherId)
        return id;
    if (m_currentClass && m_currentClass->sameCity)
        resetMainPlayerStatus(true);
    teacherLeaveReset();
    resetStatesControlledByTeacher();
    m_teacherId.clear();
    if (m_classController)
        m_classController->setTeacherJoined(false);
    clearIsolatedWindowDocs();
    if (m_handsUpButton)
        m_handsUpButton->hide();
    if (m_handsUpTipLabel)
        m_handsUpTipLabel->hide();
    if (getCurrentClassStatus() == 2) {
        if (m_whiteBoardPanel) {
            m_whiteBoardPanel->hide();
            m_whiteBoardPanel->resetScribbleRoom();
        }
        detachCurrentDocument();
        flipContentToSlide();
        m_contentStateKey = QLatin1String(kParticipantsTeacherAbsentKey);
        maskContentFrame(m_contentStateKey, false);
    }
    dropTeacherGrantsOnLeave();
    // The seats the teacher floated go back, the own one first.
    if (m_actorsPreviewFrame && m_selfPreviewHolder)
        m_actorsPreviewFrame->changeFloatToPreview(
                m_selfPreviewHolder->getUser() ? m_selfPreviewHolder->getUser()->id : QString(),
                m_selfPreviewHolder->getStreamType());
    if (m_actionFrame)
        m_actionFrame->teacherLeft();
    if (m_actorsPreviewFrame)
        m_actorsPreviewFrame->changeAllFloatToPreview();
    if (noteBoard()->shownPanel())
        showCourseArea();
    ExercisesManager::instance()->closeView();
    return id;
}

// What the class type lets the teacher hold over the student ends with it.
void StudentClassBoard::dropTeacherGrantsOnLeave()
{
    if (classboard::isSmallClassMode("super")) {
        // Nobody is left to let the student speak.
        DeviceController *devices
                = m_classController ? m_classController->getDeviceController() : nullptr;
        if (devices)
            devices->muteAudio(true, QString(), true, false, true);
    } else if (classboard::appMode() == AppModeLargeClass) {
        toastManualCloseTip(QLatin1String(kNetworkErrorToast), false);
        toastManualCloseTip(QLatin1String(kNoStreamToast), false);
    }
}

// Main content.

void StudentClassBoard::flipContentToSlide()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::flipContentToSlide";
    if (m_classController && m_classController->useOnlineDocument()) {
        if (m_coreVideoFrame && m_coreVideoFrame->isVisible()) {
            m_coreVideoFrame->hide();
            if (m_slideFrame)
                m_slideFrame->show();
        }
        if (m_scribbleFrame)
            showScribbleFrameOnSlide();
    }
    ClassBoard::flipContentToSlide();
}

// The drawing layer over the slide: always while the class waits, otherwise
// only for a student the teacher lets draw or work the courseware.
void StudentClassBoard::showScribbleFrameOnSlide()
{
    if (getCurrentClassStatus() == 1) {
        m_scribbleFrame->show();
        return;
    }
    if (classboard::currentUser() && classboard::currentUser()->isAssistant())
        return;
    UserManager *users = UserManager::soleInstance;
    const UserState *state = users && classboard::currentUser()
                                     ? users->getUserState(classboard::currentUser()->id)
                                     : nullptr;
    if (state && (state->isAuthorized() || state->getAuthorizeCoursware())) {
        m_scribbleFrame->show();
        return;
    }
    m_scribbleStatus = ScribbleStatus_None;
    m_scribbleFrame->hide();
}

void StudentClassBoard::flipContentToVideo()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::flipContentToVideo";
    ExercisesManager::instance()->closeView();
    if (m_classController && m_classController->useOnlineDocument() && m_slideFrame
        && m_slideFrame->isVisible()) {
        m_slideFrame->hide();
        if (m_coreVideoFrame) {
            if (m_coreVideoFrame->needResize())
                m_coreVideoFrame->resize();
            m_coreVideoFrame->show();
        }
    }
    if (m_scribbleFrame && m_scribbleFrame->isVisible())
        m_scribbleFrame->hide();
    hideRefreshFrame();
    ClassBoard::flipContentToVideo();
}

void StudentClassBoard::switchMainstreamToCoreVideo(bool show)
{
    if (!m_mainStreamPlayer || !m_mainStreamCanvas || !m_mainStreamFrame)
        return;
    if (show)
        flipContentToVideo();
    else
        flipContentToSlide();
    ClassBoard::switchMainstreamToCoreVideo(show);
}

void StudentClassBoard::changePreviewToCoreVideo(const PreviewVideoHolder *holder)
{
    if (!holder)
        return;
    hideRefreshFrame();
    ClassBoard::changePreviewToCoreVideo(holder);
}

void StudentClassBoard::changeCoreVideoToPreview(PreviewVideoHolder *holder)
{
    ClassBoard::changeCoreVideoToPreview(holder);
}

// The large class's CDN view: the core video over the class area, the
// streamer's name beside it.
void StudentClassBoard::changeToNormalLargeClassView()
{
    if (!m_coreVideoFrame || !m_largeClassFrame)
        return;
    const bool isGlobalPos = m_largeClassFrame->isWindow();
    const QPoint pos
            = isGlobalPos ? mapFromGlobal(m_largeClassFrame->pos()) : m_largeClassFrame->pos();
    m_coreVideoFrame->move(pos);
    m_coreVideoFrame->setFixedSize(m_largeClassFrame->size());
    if (m_largeClassActorNameLabel)
        m_largeClassActorNameLabel->show();
    qCInfo(lcClassBoard).nospace()
            << "resize-hint:StudentClassBoard::changeToNormalLargeClassView:coreVideoFrame w:"
            << m_coreVideoFrame->width() << ",videoHeight:" << m_coreVideoFrame->height()
            << ",pos:" << pos << ",isGlobalPos:" << (isGlobalPos ? "true" : "false");
}

// Devices.

void StudentClassBoard::onStreamDeviceStatusChanged(const QString &userId,
                                                    StreamType streamType,
                                                    StreamDeviceStatus status)
{
    qCInfo(lcClassBoard).noquote().nospace()
            << "StudentClassBoard::onStreamDeviceStatusChanged:userId:" << userId
            << ",streamType:" << int(streamType) << ",status:" << int(status);
    ClassBoard::onStreamDeviceStatusChanged(userId, streamType, status);
}

void StudentClassBoard::onVideoMuted(bool muted)
{
    if (muted)
        ExercisesManager::instance()->closeView();
    ClassBoard::onVideoMuted(muted);
}
