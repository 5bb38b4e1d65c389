#include "modules/authorize/authorizeimsession.h"

#include "model/user.h"
#include "model/usermanager.h"
#include "model/userstate.h"
#include "report/modules/reportcommonlog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAuthorizeSession, "classdesk.modules.authorize")

void send(ImSessionToolBase *session,
          AuthorizeCourswareChangeCmd *command,
          const QString &receiver,
          void (ImSessionToolBase::*path)(const QString &, const QString &))
{
    AuthorizeMessage message;
    message.addCommand(command);
    (session->*path)(message.toJsonStr(), receiver);
}

} // namespace

AuthorizeImSession::AuthorizeImSession(const QString &userId, QObject *parent)
    : ImSessionToolBase(parent)
{
    Q_UNUSED(userId)
}

QString AuthorizeImSession::getApiName() const
{
    return m_message.getApiName();
}

void AuthorizeImSession::authorizeCourswareChange(const QString &studentIds)
{
    auto *command = new AuthorizeCourswareChangeCmd;
    command->studentIdList = {studentIds};
    send(this, command, QString(), &ImSessionToolBase::sendMsgAfterJoin);
}

void AuthorizeImSession::dealRecvMessage(const QString &text)
{
    AuthorizeMessage message;
    message.fromJsonStr(text);
    ImMessageCmdBase *command = message.command();
    if (!command) {
        qCWarning(lcAuthorizeSession).noquote()
                << "error:AuthorizeImSession::dealRecvMessage:parse failed" << text;
        return;
    }
    const QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString sender = senderOf(envelope);
    if (dynamic_cast<AuthorizeCourswareChangeAckCmd *>(command)) {
        dealMsg_changeack(command, sender);
        return;
    }
    if (!isFromClassTeacher(envelope, "courseware right change"))
        return;
    dealMsg_change(command, sender);
}

void AuthorizeImSession::dealMsg_change(ImMessageCmdBase *command, const QString &senderId)
{
    const auto *change = dynamic_cast<AuthorizeCourswareChangeCmd *>(command);
    UserManager *users = UserManager::soleInstance;
    const UserState *self = users ? users->getSelfState() : nullptr;
    if (!change || dynamic_cast<AuthorizeCourswareChangeAckCmd *>(command) || !self)
        return;
    const QList<QString> &ids = change->studentIdList;
    const QString target = ids.isEmpty() ? QString() : ids.constFirst();
    if (self->getAuthorizeCoursware() || (!ids.isEmpty() && target == self->getId())) {
        auto *ack = new AuthorizeCourswareChangeAckCmd;
        if (!ids.isEmpty())
            ack->studentIdList = {self->getId()};
        send(this, ack, senderId, &ImSessionToolBase::sendMsgAfterJoin);
    }
    revokeHolder();
    if (ids.isEmpty())
        return;
    if (UserState *granted = users->findUserState(target)) {
        granted->setAuthorizeCoursware(true);
        granted->notifyAuthorizeCourswareStatus();
    }
}

void AuthorizeImSession::revokeHolder()
{
    UserManager *users = UserManager::soleInstance;
    for (const User *student : users->getStudents()) {
        UserState *state = users->findUserState(student->id);
        if (state && state->getAuthorizeCoursware()) {
            state->setAuthorizeCoursware(false);
            state->notifyAuthorizeCourswareStatus();
            return;
        }
    }
}

void AuthorizeImSession::dealMsg_changeack(ImMessageCmdBase *command, const QString &senderId)
{
    const auto *ack = dynamic_cast<AuthorizeCourswareChangeAckCmd *>(command);
    UserManager *users = UserManager::soleInstance;
    const UserState *state = users ? users->findUserState(senderId) : nullptr;
    if (!ack || !state)
        return;
    Q_EMIT users->signal_userStateUpdated(state);
    const QString operation = ack->studentIdList.isEmpty() ? QStringLiteral("UnAuthorizeCoursware")
                                                           : QStringLiteral("AuthorizeCoursware");
    ReportUserOptWithParas(QStringLiteral("common"),
                           QStringLiteral("90"),
                           operation,
                           {{QStringLiteral("studentid"), senderId}},
                           operation,
                           0);
}
