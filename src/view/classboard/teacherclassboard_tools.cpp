// The teacher's class tools: timer, responder, dice, red packets, online
// tests, roll call, sign-in, exercises, gather mode and rewards. Not built
// yet: every operation keeps the base's behaviour or does nothing.

#include "view/classboard/teacherclassboard.h"

// Red packets and online tests.

void TeacherClassBoard::slot_redPacketClicked() {}

void TeacherClassBoard::slot_redPacketStart(const QString &message)
{
    ClassBoard::slot_redPacketStart(message);
}

void TeacherClassBoard::slot_redPacketAward(const QString &message)
{
    ClassBoard::slot_redPacketAward(message);
}

void TeacherClassBoard::slot_redPacketStop(const QString &message)
{
    ClassBoard::slot_redPacketStop(message);
}

bool TeacherClassBoard::RedPacketRestoreLastInteractive()
{
    return false;
}

void TeacherClassBoard::OpenNormalRedPacket(int) {}

void TeacherClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    ClassBoard::onReceivedRedPacketCmd(command, version);
}

void TeacherClassBoard::openOnlineTest() {}

void TeacherClassBoard::openOnlineTestFor1vN() {}

void TeacherClassBoard::onOnlineTestStartFromApp(const QString &, const QString &) {}

void TeacherClassBoard::onOnlineTestCloseDialogFromApp(int, const QString &) {}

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
