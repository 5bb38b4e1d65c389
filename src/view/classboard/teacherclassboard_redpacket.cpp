// The teacher's web class tools: the red-packet game, the red-packet
// interaction page and the online test.

#include "view/classboard/teacherclassboard.h"

#include "modules/red_packet/redpacketgamestate.h"
#include "modules/red_packet/redpackettool.h"
#include "view/onlinetest/onlinetesttool.h"

// --- The red packets ---

void TeacherClassBoard::slot_redPacketClicked()
{
    redPacket()->openForTeacher(*this);
}

void TeacherClassBoard::slot_redPacketStart(const QString &message)
{
    redPacket()->startGame(message);
}

void TeacherClassBoard::slot_redPacketAward(const QString &message)
{
    redPacket()->awardGame(message);
}

void TeacherClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
    redPacket()->stopGame(false);
}

bool TeacherClassBoard::RedPacketRestoreLastInteractive()
{
    return RedPacketGameState::savedGameRunning();
}

void TeacherClassBoard::OpenNormalRedPacket(int redType)
{
    redPacket()->openInteractionPage(*this, redType);
}

void TeacherClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    redPacket()->receiveOnTeacher(*this, command);
    ClassBoard::onReceivedRedPacketCmd(command, version);
}

// --- The online test ---

void TeacherClassBoard::openOnlineTest()
{
    onlineTest()->openForTeacher(*this);
}

void TeacherClassBoard::onOnlineTestStartFromApp(const QString &strTestType,
                                                 const QString &strRightAnswer)
{
    onlineTest()->startFromApp(*this, strTestType, strRightAnswer);
}

void TeacherClassBoard::onOnlineTestCloseDialogFromApp(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    onlineTest()->closeFromApp();
}
