#include "view/classboard/studentclassboard.h"

#include <QTimerEvent>

// The operations of the board's areas still to be built: stream grants and
// hands-up, documents, float seats, the class tools and the screen share. Each does nothing, or
// what the shared board does, until its area's own file defines it and its entry here goes.

// --- Stream grants, hands-up and co-host ---

void StudentClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
}

void StudentClassBoard::onEnableStreamTalk(bool enabled)
{
    Q_UNUSED(enabled)
}

void StudentClassBoard::pendingStreamTalkTimeout(const QString &userId)
{
    Q_UNUSED(userId)
}

void StudentClassBoard::layoutLianMaiPreview()
{
    ClassBoard::layoutLianMaiPreview();
}

void StudentClassBoard::removeAllAuthorizedStreams() {}

void StudentClassBoard::resetStatesControlledByTeacher() {}

void StudentClassBoard::stopLianMai(const QString &screenStreamUrl, const QString &cameraStreamUrl)
{
    Q_UNUSED(screenStreamUrl)
    Q_UNUSED(cameraStreamUrl)
}

void StudentClassBoard::userAuthorizedStream(const QString &userId,
                                             StreamType streamType,
                                             bool prompt,
                                             int teacherviewfillmode)
{
    Q_UNUSED(userId)
    Q_UNUSED(streamType)
    Q_UNUSED(prompt)
    Q_UNUSED(teacherviewfillmode)
}

void StudentClassBoard::onUserStreamAuthorizedFromStreamSession(const QString &userId,
                                                                StreamType streamType,
                                                                bool prompt,
                                                                int teacherviewfillmode)
{
    Q_UNUSED(userId)
    Q_UNUSED(streamType)
    Q_UNUSED(prompt)
    Q_UNUSED(teacherviewfillmode)
}

void StudentClassBoard::onControlUserStream(const QString &userId, StreamType streamType)
{
    Q_UNUSED(userId)
    Q_UNUSED(streamType)
}

void StudentClassBoard::onHandsUpUpdated(bool up)
{
    Q_UNUSED(up)
}

void StudentClassBoard::handsUpBtnPress() {}

void StudentClassBoard::handsUpBtnRelease() {}

void StudentClassBoard::onHandsUpReleaseTimeout() {}

void StudentClassBoard::onStreamTalkerPingTimeout(const QString &userId)
{
    Q_UNUSED(userId)
}

// --- Documents and scribble modes ---

void StudentClassBoard::setScribbleStatus(int status)
{
    Q_UNUSED(status)
}

void StudentClassBoard::switchScribbleMode(bool on)
{
    Q_UNUSED(on)
}

void StudentClassBoard::restoreChildWindow()
{
    ClassBoard::restoreChildWindow();
}

void StudentClassBoard::scribbleInit()
{
    ClassBoard::scribbleInit();
}

void StudentClassBoard::setupNote() {}

void StudentClassBoard::showCourseAreaAndNoteArea() {}

void StudentClassBoard::showCourseArea() {}

void StudentClassBoard::slot_receivejspenetratecmd(const QString &docId,
                                                   int pageId,
                                                   int stepId,
                                                   const QString &script)
{
    ClassBoard::slot_receivejspenetratecmd(docId, pageId, stepId, script);
}

void StudentClassBoard::showAuthorizeCoursware(bool bauthorize)
{
    Q_UNUSED(bauthorize)
}

void StudentClassBoard::detachAdapterFromSlide(SlideAdapter *adapter)
{
    Q_UNUSED(adapter)
}

bool StudentClassBoard::onOpenDoc(const QString &docID,
                                  uint type,
                                  const QString &url,
                                  const QString &name,
                                  const QStringList &backupUrls)
{
    Q_UNUSED(docID)
    Q_UNUSED(type)
    Q_UNUSED(url)
    Q_UNUSED(name)
    Q_UNUSED(backupUrls)
    return false;
}

bool StudentClassBoard::onRemoveDoc(const QString &docID)
{
    Q_UNUSED(docID)
    return false;
}

bool StudentClassBoard::onGotoDocPage(const QString &docID, int pageIndex, int stepIndex)
{
    Q_UNUSED(docID)
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
    return false;
}

bool StudentClassBoard::onScrollPage(const QString &docID, int pageIndex, double rate)
{
    Q_UNUSED(docID)
    Q_UNUSED(pageIndex)
    Q_UNUSED(rate)
    return false;
}

void StudentClassBoard::onSetScribbleColor(QRgb color)
{
    Q_UNUSED(color)
}

void StudentClassBoard::onSetSlideVisible(bool visible)
{
    Q_UNUSED(visible)
}

void StudentClassBoard::onRecivedOnlineDocCmd(const QString &msg, const QString &version)
{
    Q_UNUSED(msg)
    Q_UNUSED(version)
}

void StudentClassBoard::onSlideMouseMove(int type, QPoint point, QSize rect)
{
    Q_UNUSED(type)
    Q_UNUSED(point)
    Q_UNUSED(rect)
}

void StudentClassBoard::onLineDocumentMouseEvent(const QString &command)
{
    Q_UNUSED(command)
}

void StudentClassBoard::slot_authorizedCourswareChanged(const QString &studentid, bool bauthorize)
{
    Q_UNUSED(studentid)
    Q_UNUSED(bauthorize)
}

void StudentClassBoard::slot_gotoPage(const QString &strid, int pageIndex, int stepIndex)
{
    Q_UNUSED(strid)
    Q_UNUSED(pageIndex)
    Q_UNUSED(stepIndex)
}

void StudentClassBoard::slot_jspenetratecmd(const QString &docid,
                                            int ipageid,
                                            int istepid,
                                            const QString &strcmd,
                                            const QString &strstudenid)
{
    Q_UNUSED(docid)
    Q_UNUSED(ipageid)
    Q_UNUSED(istepid)
    Q_UNUSED(strcmd)
    Q_UNUSED(strstudenid)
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

// --- Screen share ---

void StudentClassBoard::onShareScreen() {}

void StudentClassBoard::unshareScreen() {}

void StudentClassBoard::slot_screenshareCommand(const QString &cmd, const QString &param)
{
    Q_UNUSED(cmd)
    Q_UNUSED(param)
}
