// The student board while the teacher shares the screen. The shared board
// plays the teacher's screen in the core video; in a plain group class this
// board gives it the whole content area, floats the class videos over it and
// moves the student's buttons onto it.

#include "view/classboard/studentclassboard.h"

#include "model/small_class_group_manager.h"
#include "modules/cef-web-adapter/cef_web_ppt_adapter.h"
#include "utils/viewutility/viewutility.h"
#include "view/classboard/classboard_p.h"
#include "view/classboard/classboardcontentlayoutpolicy.h"
#include "view/common/animationbutton.h"
#include "view/common/toasttipmanager.h"
#include "view/common/transparentlayer.h"
#include "view/exercises/exercisesmanager.h"
#include "view/headview/classboardheaderbar.h"
#include "view/mainwindow.h"
#include "view/previewcontainer/actorspreviewframe.h"
#include "view/previewframe/corevideoframe.h"
#include "view/previewframe/videoforegroundframe.h"
#include "view/sharescreenview/studentscreensharevideoview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const int kPausedToastMs = 5000;
// The strip's right edge keeps this far from the content frame's.
const int kStripRightMargin = 50;
// And its top this far below the header bar.
const int kStripTopMargin = 50;

bool groupsExist()
{
    return !SmallClassGroupManager::instance()->getGroupIds().isEmpty();
}

void showTransparentLayer(bool show)
{
    if (MainWindow::mainWindow)
        if (QWidget *layer = MainWindow::mainWindow->transparentLayer())
            layer->setVisible(show);
}

} // namespace

void StudentClassBoard::slot_screenshareCommand(const QString &cmd, const QString &param)
{
    Q_UNUSED(param)
    // Sent by the teacher's share tools when the shared window is minimised.
    if (cmd == QLatin1String("teacherPausedScreenshare"))
        makeToast(ToastTip_Auto, QStringLiteral("teacherPausedScreenshare"), kPausedToastMs);
}

void StudentClassBoard::onShareScreen()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::onShareScreen";
    if (classboard::isPlainGroupClass())
        showSharedScreenLayout();
    ExercisesManager::instance()->closeView();
    if (auto *webPage = qobject_cast<CefWebPPTAdapter *>(m_currentDocAdapter))
        webPage->notifyWebPageShow(false);
}

void StudentClassBoard::unshareScreen()
{
    qCInfo(lcClassBoard) << "StudentClassBoard::unshareScreen";
    if (classboard::isPlainGroupClass())
        leaveSharedScreenLayout();
    if (auto *webPage = qobject_cast<CefWebPPTAdapter *>(m_currentDocAdapter))
        webPage->notifyWebPageShow(true);
}

void StudentClassBoard::showSharedScreenLayout()
{
    if (m_actorsPreviewFrame) {
        m_actorsPreviewFrame->hide();
        m_actorsPreviewFrame->hideAllSeatFrames();
    }
    // The seat row goes: the content takes the board's whole height.
    if (m_contentVLayout && m_actorsPreviewFrameLayout)
        m_contentVLayout->removeItem(m_actorsPreviewFrameLayout);
    m_showingSharedScreen = true;
    relayoutCoreVideo();
    showTransparentLayer(false);

    // One strip at a time: a second start keeps the strip it finds.
    if (!m_screenShareVideoView && m_coreVideoFrame) {
        m_screenShareVideoView = new StudentScreenShareVideoView(sharedScreenHost());
        m_screenShareVideoView->setShowVideoModeButtons(true);
        m_screenShareVideoView->setShowMultiVideoButton(true);
        m_screenShareVideoView->setShowAllMicButton(false);
        m_screenShareVideoView->setShowRewardAllButton(false);
        // The strip is a window of its own: its place is on the screen.
        const QWidget *content = m_contentFrame ? m_contentFrame : this;
        const int header = m_headerBar ? m_headerBar->height() : 0;
        const QPoint place = content->mapToGlobal(
                QPoint(content->width() - ScreenshareVideoView::kWidth - kStripRightMargin,
                       header + kStripTopMargin));
        m_screenShareVideoView->setup(place.x(), place.y());
        m_screenShareVideoView->setVideoWindowsMode(SCREENSHARE_VIDEO_WINDOWS_MULTI_VIDEO);
        m_screenShareVideoView->show();
    }
    moveStudentButtons(sharedScreenHost(), true);
}

void StudentClassBoard::leaveSharedScreenLayout()
{
    if (m_actorsPreviewFrame) {
        m_actorsPreviewFrame->show();
        m_actorsPreviewFrame->recoverAllSeatFrames();
    }
    m_isScreenSharing = false;
    if (m_contentVLayout && m_actorsPreviewFrameLayout
        && m_contentVLayout->indexOf(m_actorsPreviewFrameLayout) < 0)
        m_contentVLayout->insertLayout(0, m_actorsPreviewFrameLayout, 0);
    m_showingSharedScreen = false;
    relayoutCoreVideo();
    if (StudentScreenShareVideoView *strip = std::exchange(m_screenShareVideoView, nullptr)) {
        strip->unSetup();
        strip->close();
        delete strip;
    }
    showTransparentLayer(true);
    moveStudentButtons(m_contentFrame ? m_contentFrame : this, false);
}

QWidget *StudentClassBoard::sharedScreenHost()
{
    QWidget *layer = m_coreVideoFrame ? m_coreVideoFrame->getForegroundFrame() : nullptr;
    if (layer)
        return layer;
    return m_contentFrame ? m_contentFrame : this;
}

void StudentClassBoard::coreVideoSeatChanged()
{
    if (!m_showingSharedScreen || !m_coreVideoFrame)
        return;
    // The strip and the buttons live on the layer over the shared screen;
    // a seat about to be thrown away must not take them along.
    QWidget *host = sharedScreenHost();
    if (m_screenShareVideoView && m_screenShareVideoView->parentWidget() != host) {
        const QPoint place = m_screenShareVideoView->pos();
        m_screenShareVideoView->setParent(host, m_screenShareVideoView->windowFlags());
        m_screenShareVideoView->move(place);
        m_screenShareVideoView->show();
    }
    moveStudentButtons(host, true);
}

void StudentClassBoard::relayoutCoreVideo()
{
    if (m_contentLayoutPolicy)
        m_contentLayoutPolicy->setup(true);
    if (m_coreVideoFrame)
        m_coreVideoFrame->resize();
}

// The buttons go onto host: the frame in front of the teacher's screen while
// it shows, the content frame after. The save-blackboard button stays where
// it is and only hides while the screen shows; the hands-up tip stays hidden
// until it is next shown.
void StudentClassBoard::moveStudentButtons(QWidget *host, bool overSharedScreen)
{
    if (m_studentRankButton) {
        m_studentRankButton->setParent(host);
        m_studentRankButton->setVisible(groupsExist());
    }
    if (m_studentSaveBlackboardButton)
        m_studentSaveBlackboardButton->setVisible(!overSharedScreen);
    const QList<QWidget *> shown{m_studentChatButton, m_handsUpButton};
    for (QWidget *button : shown) {
        if (!button)
            continue;
        button->setParent(host);
        button->show();
    }
    if (m_handsUpTipLabel)
        m_handsUpTipLabel->setParent(host);
    adjustBtnsSizePos();
}
