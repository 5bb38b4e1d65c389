// The student's web class tools: the red-packet game, the red-packet
// interaction page and the online test.

#include "view/classboard/studentclassboard.h"

#include "modules/red_packet/redpackettool.h"
#include "view/classboard/classboard_p.h"
#include "view/onlinetest/onlinetesttool.h"

// --- The red packets ---

void StudentClassBoard::slot_redPacketStart(const QString &message)
{
    redPacket()->startGameForStudent(*this, message);
}

void StudentClassBoard::slot_redPacketAward(const QString &message)
{
    redPacket()->awardGame(message);
}

void StudentClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
    redPacket()->stopGame(true);
}

void StudentClassBoard::redPacketDialogSetup()
{
    redPacket()->setUpInteractionPage(*this);
}

void StudentClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    qCInfo(lcClassBoard).noquote()
            << "StudentClassBoard::onReceivedRedPacketCmd: version" << version;
    redPacket()->receive(*this, QString(), command);
}

void StudentClassBoard::onRedReadyHandle()
{
    redPacket()->interactionPageReady();
}

void StudentClassBoard::onForciblyStopRPInteraction()
{
    redPacket()->stopInteraction(*this);
}

// --- The online test ---

void StudentClassBoard::onOnlineTestStarted(int testId, const QString &url, const QString &args)
{
    onlineTest()->started(*this, testId, url, args);
}

void StudentClassBoard::onOnlineTestStoped(int testId, const QString &args)
{
    onlineTest()->stopped(testId, args);
}

void StudentClassBoard::onOnlineTestCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    onlineTest()->closeNow();
}

void StudentClassBoard::onOnlineTestDelayCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
    onlineTest()->closeAfterDelay(*this);
}
