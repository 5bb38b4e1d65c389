// The teacher's class tools: timer, responder, dice, red packets and online
// tests. Not built yet: every operation keeps the base's behaviour or does
// nothing. Roll call, sign-in, exercises, gather mode and rewards live in
// teacherclassboard_rollcall.cpp.

#include "view/classboard/teacherclassboard.h"

// Timer, responder and dice.

void TeacherClassBoard::slot_onClickTimer() {}

void TeacherClassBoard::slot_onClickResponder() {}

void TeacherClassBoard::slot_onClickDice() {}

void TeacherClassBoard::slot_timeToSyncTimerState() {}

void TeacherClassBoard::onRecievedSyncStateRequest(const QString &, const QString &) {}

void TeacherClassBoard::onRecievedResponderCmd(const QString &, const QString &) {}

void TeacherClassBoard::syncTimerState(const QString &) {}

void TeacherClassBoard::handleSyncStateCommand(const QString &) {}

void TeacherClassBoard::restoreTimer() {}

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
