#include "defaulttimersession.h"

#include "adapter/imsession/commandidentity.h"
#include "adapter/imsession/imsession.h"
#include "utils/safesingleton.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

void DefaultTimerSession::initialize()
{
    ns_utils::replaceStaticInstance(timerSession, new DefaultTimerSession);
}

int DefaultTimerSession::getNextTimerIndex()
{
    return m_nextTimerIndex++;
}

void DefaultTimerSession::startTimer(int index, int seconds, const QString &target)
{
    if (!enabled())
        return;
    const CommandIdentity me = CommandIdentity::current();
    send(ns_utils::fillTemplate(
                 uR"({"cmd": "start","index": "%1","seconds": %2,"userid": "%3","roomid": "%4" })",
                 {QString::number(index), QString::number(seconds), me.userId, me.classId}),
         target);
}

void DefaultTimerSession::pauseTimer(int index, const QString &target)
{
    sendIndexCommand(
            uR"({"cmd": "pause","index": "%1","userid": "%2","roomid": "%3" })", index, target);
}

void DefaultTimerSession::continueTimer(int index, const QString &target)
{
    sendIndexCommand(
            uR"({"cmd": "continue","index": "%1","userid": "%2","roomid": "%3" })", index, target);
}

void DefaultTimerSession::resetTimer(int index, const QString &target)
{
    sendIndexCommand(
            uR"({"cmd": "close","index": "%1","cause": "reset","userid": "%2","roomid": "%3" })",
            index,
            target);
}

void DefaultTimerSession::closeTimer(int index, const QString &target)
{
    sendIndexCommand(
            uR"({"cmd": "close","index": "%1","cause": "close","userid": "%2","roomid": "%3" })",
            index,
            target);
}

void DefaultTimerSession::restartTimer(int index, const QString &target)
{
    sendIndexCommand(
            uR"({"cmd": "close","index": "%1","cause": "restart","userid": "%2","roomid": "%3" })",
            index,
            target);
}

void DefaultTimerSession::syncTimer(int index,
                                    int seconds,
                                    const QString &state,
                                    const QString &target)
{
    if (!enabled())
        return;
    const CommandIdentity me = CommandIdentity::current();
    send(ns_utils::fillTemplate(
                 uR"({"cmd": "sync","index": "%1","seconds": %2,"state": "%3","userid": "%4","roomid": "%5" })",
                 {QString::number(index),
                  QString::number(seconds),
                  replaceSpecialCharForJson(state),
                  me.userId,
                  me.classId}),
         target);
}

void DefaultTimerSession::requestSyncState(const QString &target)
{
    if (!enabled() || !ImSession::imSession)
        return;
    const CommandIdentity me = CommandIdentity::current();
    ImSession::imSession->sendSyncStateRequest(
            ns_utils::fillTemplate(
                    uR"({"cmd": "sync","userid": "%1","userrole": "%2","roomid": "%3","from": "%4" })",
                    {me.userId, me.userType, me.classId, me.userId}),
            target);
}

void DefaultTimerSession::sendIndexCommand(QStringView templ,
                                           int index,
                                           const QString &target) const
{
    if (!enabled())
        return;
    const CommandIdentity me = CommandIdentity::current();
    send(ns_utils::fillTemplate(templ, {QString::number(index), me.userId, me.classId}), target);
}

void DefaultTimerSession::send(const QString &command, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendTimerCmd(command, target);
}
