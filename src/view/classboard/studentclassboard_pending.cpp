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

// --- Roll call, sign-in, exercises, gather and the buttons ---

void StudentClassBoard::slot_saveSingleBlackBoard() {}

void StudentClassBoard::tempHideContentOnGatherOpen()
{
    ClassBoard::tempHideContentOnGatherOpen();
}

void StudentClassBoard::recoverDisplayContentOnGatherStop()
{
    ClassBoard::recoverDisplayContentOnGatherStop();
}

void StudentClassBoard::slot_gatherOpen() {}

void StudentClassBoard::slot_gatherClose() {}

void StudentClassBoard::slot_studentChatBtnPressed() {}

void StudentClassBoard::slot_unreadMsgChanged(int count)
{
    Q_UNUSED(count)
}

void StudentClassBoard::slot_studentSaveBlackboardBtnPressed() {}

void StudentClassBoard::slot_studentRankButtonClicked() {}

void StudentClassBoard::onLargeClassSignIn(const QString &cmd, const QString &ver)
{
    Q_UNUSED(cmd)
    Q_UNUSED(ver)
}

void StudentClassBoard::onLargeClassSignOut(const QString &cmd, const QString &ver)
{
    Q_UNUSED(cmd)
    Q_UNUSED(ver)
}

void StudentClassBoard::slot_randomRollCallStart(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::slot_randomRollCallClose() {}

void StudentClassBoard::slot_exercisesStart(const QString &cmd, bool flag)
{
    Q_UNUSED(cmd)
    Q_UNUSED(flag)
}

void StudentClassBoard::slot_exercisesTeaching(const QString &cmd)
{
    Q_UNUSED(cmd)
}

void StudentClassBoard::slot_exercisesAnswerEnd(const QString &cmd)
{
    Q_UNUSED(cmd)
}

void StudentClassBoard::slot_exerciseCorrectAnswer(const QString &strcmd)
{
    Q_UNUSED(strcmd)
}

void StudentClassBoard::slot_exercisesClose() {}
