#include "classroomexecutivecenter.h"

#include "clientcontext.h"
#include "controller/contextcontrollers.h"
#include "controller/teacherclasscontroller.h"
#include "model/classentry.h"
#include "model/classstatus.h"
#include "model/usermanager.h"
#include "utils/viewutility/uihelper.h"
#include "utils/viewutility/viewutility.h"
#include "view/common/roomaccess.h"
#include "view/common/toasttipmanager.h"
#include "view/common/uisettings.h"
#include "view/exploreframe/rewardpopviewright.h"

#include <QCoreApplication>
#include <QRect>
#include <QSize>

namespace {

constexpr int kExecutiveRefusalToastMs = 3000;

bool classRoomExecutiveCenterClassOngoing()
{
    const ClientContext *context = ClientContext::clientContext;
    return context && context->currentClass && context->currentClass->status == kClassOngoing;
}

void toastRefusal(const QString &key)
{
    ToastTipManager::instance()->makeToast(ToastTip_Auto, key, kExecutiveRefusalToastMs, nullptr);
}

} // namespace

ClassRoomExecutiveCenter *ClassRoomExecutiveCenter::instance()
{
    static ClassRoomExecutiveCenter *center = [] {
        auto *created = new ClassRoomExecutiveCenter;
        // Gone with the program, before the widgets it may still point at.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, created, &QObject::deleteLater);
        return created;
    }();
    return center;
}

void ClassRoomExecutiveCenter::toggleMuteAllAudio()
{
    if (TeacherClassController *controller = appcontext::teacherController()) {
        const ClientContext *context = ClientContext::clientContext;
        // In the older sharing mode the students' microphones would take up
        // the shared computer sound.
        const bool unmuteWouldCatchSharedSound
                = !context->newScreenshareFlag && controller->isAllAudioMuted()
                  && controller->isScreenSharing() && controller->isShareComputerSound();
        if (unmuteWouldCatchSharedSound)
            popTipDialogWithKey(QStringLiteral("ShareScreenCannotMuteTipsText"),
                                true,
                                roomaccess::mainWindow());
        else
            controller->toggleMuteAllAudio();
    }
    emit signal_toggleMuteAllAudioEnd();
}

void ClassRoomExecutiveCenter::toggleAuthorizeAll(bool authorize)
{
    TeacherClassController *controller = appcontext::teacherController();
    if (!controller) {
        emit signal_toggleAuthorizeAllEnd();
        return;
    }
    if (!classRoomExecutiveCenterClassOngoing()) {
        toastRefusal(QStringLiteral("AuthorizedNotSupportedBeforeClass"));
        emit signal_toggleAuthorizeAllEnd();
        return;
    }
    if (controller->isAllUsersAuthorized() || authorizeLimitAllows(controller))
        controller->authorizeAllUsers(authorize);
    emit signal_toggleAuthorizeAllEnd();
}

bool ClassRoomExecutiveCenter::authorizeLimitAllows(TeacherClassController *controller)
{
    const int most = controller->getMaxAuthorizeNum();
    if (UserManager::soleInstance->getJoinedStudents().size() <= most)
        return true;
    QString tip = UISettings::soleInstance()->getString(QStringLiteral("authMaxNumberTip"));
    if (tip.isEmpty())
        tip = QStringLiteral("error:%1");
    popTipDialog(tip.arg(most), true, roomaccess::mainWindow());
    return false;
}

void ClassRoomExecutiveCenter::rewardAll(QWidget *anchor, int placement)
{
    if (!classRoomExecutiveCenterClassOngoing()) {
        toastRefusal(QStringLiteral("RewardsNotSupportedBeforeClass"));
        return;
    }
    if (!anchor)
        return;
    if (!m_rewardPopView) {
        m_rewardPopView = new RewardPopViewRight(roomaccess::mainWindow());
        m_rewardPopView->setupView();
    }
    const QRect anchorArea(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // The pop-up is a window of its own: placed in screen coordinates.
    UiHelper::moveToGlobal(m_rewardPopView,
                           rewardPopUpPosition(anchorArea, m_rewardPopView->size(), placement));
    m_rewardPopView->show();
}

QPoint ClassRoomExecutiveCenter::rewardPopUpPosition(const QRect &anchor,
                                                     const QSize &popUp,
                                                     int placement)
{
    const int aw = anchor.width();
    const int ah = anchor.height();
    const int pw = popUp.width();
    const int ph = popUp.height();
    QPoint offset;
    switch (placement) {
    case 0:
        offset = {-pw, (ah - ph) / 2};
        break;
    case 1:
        offset = {-pw, ah};
        break;
    case 3:
        offset = {aw, ah};
        break;
    case 4:
        offset = {aw, (ah - ph) / 2};
        break;
    case 5:
        offset = {aw, -ph};
        break;
    case 6:
        offset = {(aw - pw) / 2, -ph};
        break;
    case 7:
        offset = {-pw, -ph};
        break;
    default:
        offset = {(aw - pw) / 2, ah};
        break;
    }
    return anchor.topLeft() + offset;
}
