#include "modules/authorize/authorizemessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcAuthorize, "classdesk.modules.authorize")

const QString kChange = QStringLiteral("change");
const QString kChangeAck = QStringLiteral("changeack");
const QString kStudentIdList = QStringLiteral("studentidlist");

ImMessageCmdBase *commandNamed(const QString &cmd)
{
    if (cmd == kChange)
        return new AuthorizeCourswareChangeCmd;
    if (cmd == kChangeAck)
        return new AuthorizeCourswareChangeAckCmd;
    return nullptr;
}

} // namespace

AuthorizeMessage::AuthorizeMessage()
{
    api = QStringLiteral("authorizeCoursware");
    version = QStringLiteral("1.0");
}

void AuthorizeMessage::fromJsonStr(const QString &text)
{
    QString cmd;
    QJsonValue commandValue;
    parseBase(text, cmd, &commandValue);
    ImMessageCmdBase *command = commandNamed(cmd);
    if (!command) {
        qCWarning(lcAuthorize).noquote() << "AuthorizeMessage::fromJsonStr undefine" << text;
        return;
    }
    command->fromJsonObject(commandValue.toObject());
    addCommand(command);
}

AuthorizeCourswareChangeCmd::AuthorizeCourswareChangeCmd()
    : AuthorizeCourswareChangeCmd(kChange, 1)
{}

AuthorizeCourswareChangeCmd::AuthorizeCourswareChangeCmd(const QString &name, int ack)
{
    cmd = name;
    needAck = ack;
}

void AuthorizeCourswareChangeCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (object)
        object->insert(kStudentIdList, QJsonArray::fromStringList(studentIdList));
}

void AuthorizeCourswareChangeCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    const QJsonObject &object = command;
    if (!object.contains(kStudentIdList))
        return;
    studentIdList.clear();
    for (const QJsonValue &id : object.value(kStudentIdList).toArray())
        studentIdList.append(id.toVariant().toString());
}

AuthorizeCourswareChangeAckCmd::AuthorizeCourswareChangeAckCmd()
    : AuthorizeCourswareChangeCmd(kChangeAck, 0)
{}
