#include "imsession.h"

#include "clientcontext.h"
#include "model/channelmsgdefine/inclasssender.h"
#include "model/classentry.h"
#include "model/user.h"

ImSession *ImSession::imSession = nullptr;

void ImSession::open(const QString &) {}

void ImSession::close() {}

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

bool ImSession::rejoin(const QString &)
{
    return false;
}

void ImSession::leave() {}

void ImSession::registeNotifyModule(ImSessionToolBase *) {}

void ImSession::unRegisteNotifyModule(ImSessionToolBase *) {}

void ImSession::classStarted(bool) {}

void ImSession::startSession() {}

void ImSession::stopReceiving() {}

void ImSession::sendMessageAfterJoin(const QString &, const QString &) {}

void ImSession::sendMessageAfterJoinWithByPass(const QString &, const QString &) {}

void ImSession::sendStreamMessage(const QString &, const QString &, bool) {}

void ImSession::sendStreamMessageWithCache(const QString &, const QString &) {}

void ImSession::sendStreamMessageWithByPass(const QString &, const QString &) {}

void ImSession::sendInclassMessage(const QString &, const QString &) {}

void ImSession::sendInclassMessageWithCache(const QString &, const QString &) {}

void ImSession::sendInclassMessageWithByPass(const QString &, const QString &) {}

void ImSession::sendLowQualityMessage(const QString &, const QString &, const QString &) {}

void ImSession::setScribbleColor(const QString &, unsigned int) {}

void ImSession::setSlideVisible(bool) {}

void ImSession::sendOnlineDocCmd(const QString &, const QString &, bool) {}

void ImSession::sendOnlineTestCmd(const QString &, const QString &) {}

void ImSession::sendOnlineDocCmdDirect(const QString &, const QString &) {}

void ImSession::sendWorkingspace(int, int) {}

void ImSession::sendTimerCmd(const QString &, const QString &) {}

void ImSession::sendResponderCmd(const QString &, const QString &) {}

void ImSession::sendSyncStateRequest(const QString &, const QString &) {}

void ImSession::sendSyncMsgToUser(const QString &, const QString &) {}

void ImSession::sendLargeClassSignIn(const QString &, const QString &, int) {}

void ImSession::sendLargeClassSignOut(const QString &, const QString &, int) {}

QString ImSession::getDestination() const
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass)
        return {};
    const bool teacherOnly = context->appMode == AppModeLargeClass
                             || (context->appMode == AppModeSmallClass
                                 && context->getParameter(QStringLiteral("smallClassMode"))
                                            == QLatin1String("partial"));
    // Without a user the class room is not set up: nobody to narrow it to.
    if (!teacherOnly || !context->currentUser || context->currentUser->isTeacher())
        return {};
    return context->currentClass->teacherId;
}

void ImSession::clearIdentity()
{
    m_actorId.clear();
    m_actorName.clear();
    m_actorType.clear();
    m_appId.clear();
    m_roomId.clear();
    m_requestCounter = 0;
}

namespace {

// The in-class records send through the session in hand.
class ImSessionRecordSender final : public InClassSender
{
public:
    int nextRequestId() override { return ImSession::imSession->nextRequestId(); }
    void
    sendStreamMessage(const QString &message, const QString &target, bool dropIfOffline) override
    {
        ImSession::imSession->sendStreamMessage(message, target, dropIfOffline);
    }
    void sendStreamMessageWithByPass(const QString &message, const QString &target) override
    {
        ImSession::imSession->sendStreamMessageWithByPass(message, target);
    }
    void sendSmallClassGroupInfo(bool first) override
    {
        ImSession::imSession->sendSmallClassGroupInfo(first);
    }
    void takeReceivedUserState(const QString &userId, const QString &states) override
    {
        Q_EMIT ImSession::imSession->signal_onReceivedUserState(userId, states);
    }
};

InClassSender *imSessionRecordSender()
{
    static ImSessionRecordSender sender;
    return ImSession::imSession ? &sender : nullptr;
}

[[maybe_unused]] const bool imSessionRecordSenderRegistered
        = (InClassSender::registerCurrent(&imSessionRecordSender), true);

} // namespace
