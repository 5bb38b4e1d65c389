#include "imsessiontoolbase.h"

#include "clientcontext.h"
#include "imsession.h"
#include "model/classentry.h"
#include "model/user.h"
#include "model/usermanager.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcImSessionTool, "classdesk.imsession.tool")

namespace {

const QLatin1String kImSessionToolBaseTeacher("teacher");
const QLatin1String kStudent("student");

} // namespace

template<typename Handler>
void ImSessionToolBase::post(Handler handler)
{
    // The tool is the timer's context: a tool destroyed before the next pass
    // of the event loop takes its pending handlers with it.
    QTimer::singleShot(0, this, std::move(handler));
}

void ImSessionToolBase::onRecvMsg(const QString &message)
{
    post([this, message] { dealRecvMessage(message); });
}

void ImSessionToolBase::onUserJoin(const QString &userId,
                                   const QString &userName,
                                   const QString &userType)
{
    if (userType == kImSessionToolBaseTeacher)
        post([this, userId, userName] { dealTeacherJoin(userId, userName); });
    else if (userType == kStudent)
        post([this, userId, userName] { dealStudentJoin(userId, userName); });
}

void ImSessionToolBase::onUserJoinAck(const QString &userId,
                                      const QString &userName,
                                      const QString &userType)
{
    if (userType == kImSessionToolBaseTeacher)
        post([this, userId, userName] { dealTeacherJoinAck(userId, userName); });
    else if (userType == kStudent)
        post([this, userId, userName] { dealStudentJoinAck(userId, userName); });
}

void ImSessionToolBase::onUserLeave(const QString &userId, const QString &userType)
{
    if (userType == kImSessionToolBaseTeacher)
        post([this, userId] { dealTeacherLeave(userId); });
    else if (userType == kStudent)
        post([this, userId] { dealStudentLeave(userId); });
}

void ImSessionToolBase::onRecvSyncStateRequest(const QString &requesterId)
{
    post([this, requesterId] { dealSyncStateRequest(requesterId); });
}

void ImSessionToolBase::sendMsgAfterJoin(const QString &message, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendMessageAfterJoin(message, target);
}

void ImSessionToolBase::sendMsgAfterJoinWithByPass(const QString &message, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendMessageAfterJoinWithByPass(message, target);
}

void ImSessionToolBase::sendMsgAfterStartClass(const QString &message,
                                               const QString &target,
                                               bool withCache)
{
    if (!ImSession::imSession)
        return;
    if (withCache)
        ImSession::imSession->sendInclassMessageWithCache(message, target);
    else
        ImSession::imSession->sendInclassMessage(message, target);
}

void ImSessionToolBase::sendLowQualityMessage(const QString &message, const QString &target)
{
    if (ImSession::imSession)
        ImSession::imSession->sendLowQualityMessage(QStringLiteral("subType"), message, target);
}

QString ImSessionToolBase::senderOf(const QJsonObject &envelope)
{
    const QString sender = envelope.value(QLatin1String("msg_sender")).toString();
    return sender.isEmpty() ? envelope.value(QLatin1String("actorId")).toString() : sender;
}

bool ImSessionToolBase::isClassTeacher(const QString &senderId)
{
    if (senderId.isEmpty())
        return false;
    const ClientContext *context = ClientContext::clientContext;
    if (context && context->currentClass && context->currentClass->teacherId == senderId)
        return true;
    const UserManager *users = UserManager::soleInstance;
    const User *user = users ? users->getUser(senderId) : nullptr;
    return user && user->isTeacher();
}

bool ImSessionToolBase::isFromClassTeacher(const QJsonObject &envelope, const char *what) const
{
    const QString sender = senderOf(envelope);
    if (isClassTeacher(sender))
        return true;
    qCWarning(lcImSessionTool).noquote()
            << QStringLiteral("%1: %2 from a sender who is not the teacher dropped, sender:")
                       .arg(QLatin1String(metaObject()->className()), QLatin1String(what))
            << sender;
    return false;
}

void ImSessionToolBase::dealRecvMessage(const QString &) {}

void ImSessionToolBase::dealStudentJoin(const QString &, const QString &) {}

void ImSessionToolBase::dealStudentJoinAck(const QString &, const QString &) {}

void ImSessionToolBase::dealTeacherJoin(const QString &, const QString &) {}

void ImSessionToolBase::dealTeacherJoinAck(const QString &, const QString &) {}

void ImSessionToolBase::dealTeacherLeave(const QString &) {}

void ImSessionToolBase::dealStudentLeave(const QString &) {}

void ImSessionToolBase::dealSyncStateRequest(const QString &) {}
