// The teacher's timer, responder and dice: opening them from the tool case,
// keeping every student's timer in step with the teacher's, answering sync
// requests, and re-opening a running timer when the teacher enters again.

#include "view/classboard/teacherclassboard.h"

#include "clientcontext.h"
#include "model/runtimestate.h"
#include "view/classboard/classboard_p.h"
#include "view/exploreframe/toolcasepopup.h"
#include "view/responder/respondertool.h"
#include "view/timer/timertool.h"

#include <QJsonObject>

namespace {

const int kOfflineToastMs = 5000;
const char kTimerToolVersion[] = "1.0";

} // namespace

// --- Opening the tools ---

bool TeacherClassBoard::toolChannelReady()
{
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->runTimeState && context->runTimeState->isMsgChannelConnect())
        return true;
    toastTip(QStringLiteral("memberlistoffline"), kOfflineToastMs);
    return false;
}

void TeacherClassBoard::slot_onClickTimer()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::slot_onClickTimer";
    openClassTool(ToolName::timer);
}

void TeacherClassBoard::slot_onClickResponder()
{
    qCInfo(lcClassBoard) << "TeacherClassBoard::slot_onClickResponder";
    openClassTool(ToolName::responder);
}

void TeacherClassBoard::slot_onClickDice()
{
    openClassTool(ToolName::dice);
}

void TeacherClassBoard::openClassTool(const QString &name)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::openClassTool" << name;
    if (!toolChannelReady())
        return;
    if (ClassTool *tool = classTool(name))
        tool->openForTeacher(*this);
}

// --- Keeping the students in step ---

void TeacherClassBoard::syncTimerState(const QString &targetUserId)
{
    if (TimerTool *tool = timer())
        tool->bringInStep(targetUserId);
}

void TeacherClassBoard::onRecievedSyncStateRequest(const QString &msg,
                                                   const QString &version,
                                                   const QString &senderId)
{
    if (version != QLatin1String(kTimerToolVersion)) {
        qCWarning(lcClassBoard) << "timer command protocal version not match";
        return;
    }
    TimerTool *tool = timer();
    const QString answered = tool ? tool->answerSyncRequest(msg, senderId) : QString();
    // The mute state goes to the requester with the running timer's.
    if (!answered.isEmpty() && m_classController)
        m_classController->onSyncState(answered);
}

// --- The responder's messages ---

void TeacherClassBoard::onRecievedResponderCmd(const QString &msg,
                                               const QString &version,
                                               const QString &senderId)
{
    qCInfo(lcClassBoard).noquote() << "TeacherClassBoard::onRecievedResponderCmd:" << msg;
    if (version != QLatin1String(kTimerToolVersion)) {
        qCWarning(lcClassBoard) << "--responder command protocal version not match";
        return;
    }
    if (ResponderTool *tool = responder())
        tool->takeAnswer(msg, senderId);
}

// --- Re-opening the timer after the teacher enters again ---

void TeacherClassBoard::restoreTimer()
{
    if (TimerTool *tool = timer())
        tool->restore(*this);
}
