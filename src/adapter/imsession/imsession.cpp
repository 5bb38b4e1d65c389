#include "imsession.h"

#include "clientcontext.h"
#include "model/classentry.h"
#include "model/user.h"

ImSession *ImSession::imSession = nullptr;

void ImSession::sendMessageAfterJoin(const QString &, const QString &) {}

void ImSession::sendMessageAfterJoinWithByPass(const QString &, const QString &) {}

void ImSession::sendStreamMessage(const QString &, const QString &, bool) {}

void ImSession::sendInclassMessage(const QString &, const QString &) {}

void ImSession::sendInclassMessageWithCache(const QString &, const QString &) {}

void ImSession::sendLowQualityMessage(const QString &, const QString &, const QString &) {}

void ImSession::sendOnlineDocCmd(const QString &, const QString &, bool) {}

void ImSession::sendOnlineDocCmdDirect(const QString &, const QString &) {}

void ImSession::sendTimerCmd(const QString &, const QString &) {}

void ImSession::sendResponderCmd(const QString &, const QString &) {}

void ImSession::sendSyncStateRequest(const QString &, const QString &) {}

QString ImSession::getDestination() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return QString();
    const bool teacherOnly = context->appMode == AppModeLargeClass
                             || (context->appMode == AppModeSmallClass
                                 && context->getParameter(QStringLiteral("smallClassMode"))
                                            == QLatin1String("partial"));
    if (!teacherOnly)
        return QString();
    // The class room sets its user before anything is sent; without one the
    // role is unknown, and the room as a whole is the target that loses
    // nothing.
    if (!context->currentUser || context->currentUser->isTeacher())
        return QString();
    return context->currentClass->teacherId;
}

bool ImSession::join(const QString &actorId,
                     const QString &actorName,
                     const QString &actorType,
                     const QString &appId,
                     const QString &roomId)
{
    m_actorId = actorId;
    m_actorName = actorName;
    m_actorType = actorType;
    m_appId = appId;
    m_roomId = roomId;
    m_requestCounter = 0;
    return true;
}
