// Joining, starting and ending the class, and leaving it, on the teacher's
// board. Not built yet: every operation keeps the base's behaviour or does
// nothing.

#include "view/classboard/teacherclassboard.h"

bool TeacherClassBoard::joinClassRoom(const QString &roomId)
{
    return ClassBoard::joinClassRoom(roomId);
}

void TeacherClassBoard::onScreenCaptureError(int, const QString &) {}

void TeacherClassBoard::enteredStreamRoom(const QString &roomId)
{
    ClassBoard::enteredStreamRoom(roomId);
}

void TeacherClassBoard::prevExitClassRoom()
{
    ClassBoard::prevExitClassRoom();
}

void TeacherClassBoard::postExitClassRoom()
{
    ClassBoard::postExitClassRoom();
}

void TeacherClassBoard::classStatusUpdated(const ClassEntry *entry)
{
    ClassBoard::classStatusUpdated(entry);
}

void TeacherClassBoard::onDesktopRecordFailed(int code, const QString &message)
{
    ClassBoard::onDesktopRecordFailed(code, message);
}

void TeacherClassBoard::onNetworkStateChanged(bool connected)
{
    ClassBoard::onNetworkStateChanged(connected);
}

void TeacherClassBoard::resetToNormalState() {}

void TeacherClassBoard::classStarted(const ClassEntry *entry)
{
    ClassBoard::classStarted(entry);
}

void TeacherClassBoard::classEnd(const ClassEntry *entry)
{
    ClassBoard::classEnd(entry);
}

void TeacherClassBoard::setCurrentClass(const ClassEntry *) {}

void TeacherClassBoard::joinUnfinishedClassRoom()
{
    ClassBoard::joinUnfinishedClassRoom();
}

void TeacherClassBoard::startRecord() {}

void TeacherClassBoard::classEndReset()
{
    ClassBoard::classEndReset();
}

void TeacherClassBoard::setChargingClassEntTime(const QDateTime &) {}

void TeacherClassBoard::startClass() {}

bool TeacherClassBoard::popStartClassTipBox(bool)
{
    return false;
}

void TeacherClassBoard::doEndClass() {}

void TeacherClassBoard::popClassOperateFailedTipBox(bool, const QString &) {}

void TeacherClassBoard::popTipBox(const QString &) {}

void TeacherClassBoard::postClassStarted(const ClassEntry *) {}

void TeacherClassBoard::postClassEnd(const ClassEntry *) {}

void TeacherClassBoard::onStartClassFailed(const ClassEntry *, const QString &) {}

void TeacherClassBoard::onEndClassFailed(const ClassEntry *, const QString &) {}

void TeacherClassBoard::onRecordStarted(ClassController::RecordMode) {}

void TeacherClassBoard::onRecordStopped(ClassController::RecordMode) {}

void TeacherClassBoard::onRecordServerChanged(const QString &) {}

void TeacherClassBoard::onQxCaptureAdapterNetworkError() {}

void TeacherClassBoard::onQxCaptureAdapterNetworkResume() {}

void TeacherClassBoard::startQxNetworkErrorTrack() {}

void TeacherClassBoard::stopQxNetworkErrorTrack() {}

void TeacherClassBoard::slot_chargingClassEndClass() {}

void TeacherClassBoard::onNetSessionResumed() {}

void TeacherClassBoard::onTeacherKickOff(const QString &) {}

void TeacherClassBoard::reportOffStageOnExit() {}

void TeacherClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
}
