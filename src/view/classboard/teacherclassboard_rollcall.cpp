// TeacherClassBoard: the class tools the teacher starts from the tool case
// and the tool bars (random roll call, the sign-in window, exercises, gather
// mode) and the rewards.

#include "view/classboard/teacherclassboard.h"

#include "clientcontext.h"
#include "docmanager/view/cefcoursewarepreviewframe.h"
#include "docmanager/view/coursewarenotesframe.h"
#include "model/classentry.h"
#include "model/user.h"
#include "modules/gathermode/gathermanager.h"
#include "modules/randomrollcall/randomrollcallmanger.h"
#include "modules/screenshare/screensharemanager.h"
#include "notificationcenter.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/autoLayoutView/autolayoutview.h"
#include "view/classboard/classboard_p.h"
#include "view/classreward/classrewardplayer.h"
#include "view/common/framebase.h"
#include "view/common/uisettings.h"
#include "view/dialog/confirmdialog.h"
#include "view/exercises/exercisestool.h"
#include "view/signin/signintool.h"
#include "view/startclassview/startclasscenterview.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int kRewardTooFrequentToastMs = 3000;

// The text key explaining a refused reward; empty for an unknown code.
QString rewardFailureKey(ClassReward::ClassRewardErrorCode code)
{
    switch (code) {
    case ClassReward::RewardTooFrequent:
        return QStringLiteral("classreward_too_frequency");
    case ClassReward::RewardMaxReached:
        return QStringLiteral("classreward_max_reward");
    case ClassReward::RewardNotSupported:
        return QStringLiteral("classreward_not_supported");
    case ClassReward::RewardNetError:
        return QStringLiteral("classreward_neterror");
    default:
        return QString();
    }
}

} // namespace

// --- roll call, sign-in and exercises ---------------------------------------------------

void TeacherClassBoard::slot_randomRollCall()
{
    if (ClassTool *tool = randomCall())
        tool->openForTeacher(*this);
}

void TeacherClassBoard::onLargeClassSignIn()
{
    if (ClassTool *tool = classTool(SignInTool::kindName))
        tool->openForTeacher(*this);
}

void TeacherClassBoard::slot_showExercise()
{
    qCDebug(lcClassBoard) << "fun="
                          << "slot_showExercise";
    exercises()->openForTeacher(*this);
}

// --- gather mode ------------------------------------------------------------------------

void TeacherClassBoard::slot_openGatherMode()
{
    gatherManager()->openForTeacher(*this);
}

void TeacherClassBoard::makeWayForGathering()
{
    if (RandomRollCallManger *randomCall = this->randomCall())
        randomCall->closeView();
    XSpaceCloseAnimation(true);
    if (m_coursewarePreviewFrame && m_coursewarePreviewFrame->isVisible())
        m_coursewarePreviewFrame->hideWindow();
    if (m_coursewareNotesFrame && m_coursewareNotesFrame->isVisible())
        m_coursewareNotesFrame->hideWindow();
}

void TeacherClassBoard::slot_gatherClose()
{
    XSpaceCloseAnimation(false);
}

void TeacherClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
    if (m_startClassCenterView) {
        m_startClassCenterView->tempHideBtn();
        qCInfo(lcClassBoard) << "temphide:hide startClassCenterView";
    }
    if (m_refreshFrame && m_refreshFrame->isVisible()) {
        UiHelper::setWidgetOpacity(m_refreshFrame, 0.01);
        qCInfo(lcClassBoard) << "temphide:hide slideRefreshFrame";
    }
    if (m_slideControlBarContainer && m_slideControlBarContainer->isVisible()) {
        UiHelper::setWidgetOpacity(m_slideControlBarContainer, 0.01);
        qCInfo(lcClassBoard) << "temphide:hide slideControlBarContainerFrame";
    }
}

void TeacherClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
    if (m_startClassCenterView) {
        m_startClassCenterView->recoverBtnFromTempHide();
        qCInfo(lcClassBoard) << "temphide:recoverDisplay startClassCenterView";
    }
    if (m_refreshFrame) {
        UiHelper::setWidgetOpacity(m_refreshFrame, 1.0);
        qCInfo(lcClassBoard) << "temphide:recoverDisplay slideRefreshFrame";
    }
    if (m_slideControlBarContainer) {
        UiHelper::setWidgetOpacity(m_slideControlBarContainer, 1.0);
        qCInfo(lcClassBoard) << "temphide:recoverDisplay slideControlBarContainerFrame";
    }
}

// --- rewards ----------------------------------------------------------------------------

void TeacherClassBoard::playClassRewardList(const QList<QString> &userIds, const int &count)
{
    if (userIds.isEmpty())
        return;
    m_lastRewardUserIds = userIds;
    m_lastRewardCount = count;
    const ClientContext *context = ClientContext::clientContext;
    if (!m_currentClass || !context || !context->currentUser || !context->classReward)
        return;
    // A refusal is explained by onSendClassRewardFailed.
    const ClassReward::ClassRewardErrorCode result
            = context->classReward->reward(userIds, count, true);
    if (result != ClassReward::RewardOk) {
        qCCritical(lcClassBoard) << "--[ERROR] onClickClassRewardButton:" << int(result);
        return;
    }
    reportStudentRewardNum();
}

void TeacherClassBoard::playClassReward(QList<QString> target_userIds,
                                        int count,
                                        QString animationId)
{
    if (!m_isScreenSharing) {
        playClassRewardInner(target_userIds, count, animationId);
        return;
    }
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->newScreenshareFlag) {
        playClassRewardInner(target_userIds, count, animationId);
        return;
    }
    // The share's video strip plays it; without a share manager nothing does.
    if (m_screenshareManager)
        m_screenshareManager->playClassReward(target_userIds, count);
}

void TeacherClassBoard::playClassRewardInner(QList<QString> target_userIds,
                                             int count,
                                             QString animationId)
{
    if (m_autoLayoutView)
        m_autoLayoutView->hide();
    ClassRewardPlayer *player = classRewardPlayer(animationId);
    player->setInClassRoom(true);
    player->playPNGA(target_userIds, count, false);
}

void TeacherClassBoard::onSendClassRewardFailed(ClassReward::ClassRewardErrorCode code)
{
    const QString key = rewardFailureKey(code);
    if (code == ClassReward::RewardTooFrequent) {
        toastTip(key, kRewardTooFrequentToastMs);
        return;
    }
    const QString text = key.isEmpty() ? QString() : UISettings::soleInstance()->getString(key);
    if (m_currentClass && !m_currentClass->isLiteWeightClassEntry())
        qCCritical(lcClassBoard).noquote()
                << "onSendClassRewardFailed: code=" << int(code) << ", msg=" << text;
    if (text.isEmpty())
        return;
    ConfirmDialog *dialog = ConfirmDialog::createInst(m_contentFrame, ConfirmDlg_Tip, true, {}, {});
    dialog->setText(text);
    UiHelper::centerWindow(dialog, m_contentFrame);
    NotificationCenter *hub = NotificationCenter::instance();
    Q_EMIT hub->signal_showPopWindow(dialog, true);
    const QPointer<ConfirmDialog> running(dialog);
    dialog->exec();
    // Gone with the board during its run: nothing left to take down.
    if (!running)
        return;
    dialog->deleteLater();
    Q_EMIT hub->signal_showPopWindow(dialog, false);
}
