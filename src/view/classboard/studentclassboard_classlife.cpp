#include "view/classboard/studentclassboard.h"

// The student's class life: joining, class status, the teacher's presence
// and leaving. Until it is built the board follows the shared class life.

bool StudentClassBoard::joinClassRoom(const QString &roomId)
{
    return ClassBoard::joinClassRoom(roomId);
}

void StudentClassBoard::updateUserState(const UserState *state)
{
    Q_UNUSED(state)
}

void StudentClassBoard::streamContextInitialized() {}

void StudentClassBoard::postExitClassRoom()
{
    ClassBoard::postExitClassRoom();
}

void StudentClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    ClassBoard::classStatusUpdated(entry);
}

void StudentClassBoard::onDesktopRecordFailed(int code, const QString &message)
{
    ClassBoard::onDesktopRecordFailed(code, message);
}

void StudentClassBoard::onNetworkStateChanged(bool connected)
{
    ClassBoard::onNetworkStateChanged(connected);
}

void StudentClassBoard::classStarted(const ClassEntry *entry)
{
    ClassBoard::classStarted(entry);
}

void StudentClassBoard::classEnd(const ClassEntry *entry)
{
    ClassBoard::classEnd(entry);
}

void StudentClassBoard::setContentToDefault() {}

void StudentClassBoard::joinUnfinishedClassRoom()
{
    ClassBoard::joinUnfinishedClassRoom();
}

void StudentClassBoard::maskContentFrame(const QString &key, bool largeFont)
{
    ClassBoard::maskContentFrame(key, largeFont);
}

void StudentClassBoard::unmaskContentFrame()
{
    ClassBoard::unmaskContentFrame();
}

void StudentClassBoard::doReplay(const QStringList &urls)
{
    Q_UNUSED(urls)
}

void StudentClassBoard::classEndReset()
{
    ClassBoard::classEndReset();
}

void StudentClassBoard::reportStudentOffStage() {}

void StudentClassBoard::slot_onRecievedUnKnownCmd(const QString &api, const QString &message)
{
    Q_UNUSED(api)
    Q_UNUSED(message)
}

void StudentClassBoard::showTeacherOutofClassRoomMask() {}

void StudentClassBoard::onNetSessionResumed() {}

void StudentClassBoard::onTeacherOffline() {}

void StudentClassBoard::onTeacherOnline() {}

void StudentClassBoard::onTeacherIdChanged() {}

void StudentClassBoard::slot_onTeacherOffline() {}
