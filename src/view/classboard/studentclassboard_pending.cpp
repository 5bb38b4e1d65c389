#include "view/classboard/studentclassboard.h"

// The operations of the board's areas still to be built: documents, float
// seats, the class tools and the screen share. Each does nothing, or what the
// shared board does, until its area's own file defines it and its entry here goes.

// --- Documents and scribble modes ---

void StudentClassBoard::onLineDocumentMouseEvent(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::load_loadend(bool ok)
{
    Q_UNUSED(ok)
}

// --- Timer, responder and dice ---

void StudentClassBoard::onRecievedTimerCmd(const QString &msg, const QString &version)
{
    Q_UNUSED(msg)
    Q_UNUSED(version)
}

void StudentClassBoard::onRecievedResponderCmd(const QString &msg, const QString &version)
{
    Q_UNUSED(msg)
    Q_UNUSED(version)
}

void StudentClassBoard::onRecievedDiceCmd(const QString &command, const QString &version)
{
    Q_UNUSED(command)
    Q_UNUSED(version)
}

// --- Red packets and online tests ---

void StudentClassBoard::redPacketDialogSetup() {}

void StudentClassBoard::onReceivedRedPacketCmd(const QString &command, const QString &version)
{
    ClassBoard::onReceivedRedPacketCmd(command, version);
}

void StudentClassBoard::slot_redPacketStart(const QString &message)
{
    Q_UNUSED(message)
}

void StudentClassBoard::slot_redPacketAward(const QString &message)
{
    Q_UNUSED(message)
}

void StudentClassBoard::slot_redPacketStop(const QString &message)
{
    Q_UNUSED(message)
}

void StudentClassBoard::onOnlineTestStarted(int testId, const QString &url, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(url)
    Q_UNUSED(args)
}

void StudentClassBoard::onOnlineTestStoped(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
}

void StudentClassBoard::onOnlineTestCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
}

void StudentClassBoard::onOnlineTestDelayCloseDialog(int testId, const QString &args)
{
    Q_UNUSED(testId)
    Q_UNUSED(args)
}

void StudentClassBoard::onForciblyStopRPInteraction() {}

void StudentClassBoard::onRedReadyHandle() {}

// --- Screen share ---

void StudentClassBoard::onShareScreen() {}

void StudentClassBoard::unshareScreen() {}

void StudentClassBoard::slot_screenshareCommand(const QString &cmd, const QString &param)
{
    Q_UNUSED(cmd)
    Q_UNUSED(param)
}
