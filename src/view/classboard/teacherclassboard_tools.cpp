// The teacher's class tools: timer, responder, dice, red packets, online
// tests, roll call, sign-in, exercises, gather mode and rewards. Not built
// yet: every operation keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

// Roll call, sign-in, exercises, gather mode and rewards.

void TeacherClassBoard::slot_randomRollCall() {}

void TeacherClassBoard::onLargeClassSignIn() {}

void TeacherClassBoard::slot_showExercise() {}

void TeacherClassBoard::slot_openGatherMode() {}

void TeacherClassBoard::slot_gatherClose()
{
    ClassBoard::slot_gatherClose();
}

void TeacherClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
}

void TeacherClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
}

void TeacherClassBoard::playClassRewardList(const QList<QString> &, const int &) {}

void TeacherClassBoard::playClassReward(QList<QString>, int, QString) {}

void TeacherClassBoard::playClassRewardInner(QList<QString>, int, QString) {}

void TeacherClassBoard::onSendClassRewardFailed(ClassReward::ClassRewardErrorCode) {}
