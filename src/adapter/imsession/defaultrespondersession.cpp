#include "defaultrespondersession.h"

#include "adapter/imsession/commandidentity.h"
#include "adapter/imsession/imsession.h"
#include "utils/safesingleton.h"
#include "utils/templatefill.h"
#include "utils/utility.h"

void DefaultResponderSession::initialize()
{
    ns_utils::replaceStaticInstance(responderSession, new DefaultResponderSession);
}

int DefaultResponderSession::getNextResponderId()
{
    return m_nextResponderId++;
}

void DefaultResponderSession::startResponder(int id, int timeout, const QString &target)
{
    if (!enabled())
        return;
    const CommandIdentity me = CommandIdentity::current();
    send(ns_utils::fillTemplate(
                 uR"({"cmd": "start","id": "%1","timeout": %2,"userid": "%3","roomid": "%4" })",
                 {QString::number(id),
                  QString::number(qint64(timeout) + 5),
                  me.userId,
                  me.classId}),
         target);
}

void DefaultResponderSession::closeResponder(int id, const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(uR"({"cmd": "close","id": "%1","roomid": "%2" })",
                                {QString::number(id), CommandIdentity::current().classId}),
         target);
}

void DefaultResponderSession::sendResponderResult(int id,
                                                  const QString &winUserId,
                                                  const QString &winUserName,
                                                  const QString &useTime,
                                                  const QString &target)
{
    if (!enabled())
        return;
    send(ns_utils::fillTemplate(
                 uR"({"cmd": "result","id": "%1","winuserid": "%2","winusername": "%3","roomid": "%4","usetime": "%5" })",
                 {QString::number(id),
                  replaceSpecialCharForJson(winUserId),
                  replaceSpecialCharForJson(winUserName),
                  CommandIdentity::current().classId,
                  replaceSpecialCharForJson(useTime)}),
         target);
}

void DefaultResponderSession::answerResponder(int id, const QString &target)
{
    if (!enabled())
        return;
    const CommandIdentity me = CommandIdentity::current();
    send(ns_utils::fillTemplate(
                 uR"({"cmd": "answer","id": "%1","userid": "%2","username": "%3","roomid": "%4" })",
                 {QString::number(id), me.userId, me.userName, me.classId}),
         target);
}

void DefaultResponderSession::send(const QString &command, const QString &target) const
{
    if (ImSession::imSession)
        ImSession::imSession->sendResponderCmd(command, target);
}
