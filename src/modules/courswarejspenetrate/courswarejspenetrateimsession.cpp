#include "modules/courswarejspenetrate/courswarejspenetrateimsession.h"

#include "adapter/imsession/onlinedoccommand.h"
#include "clientcontext.h"
#include "model/user.h"
#include "utils/json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcJsPenetrate, "classdesk.modules.jspenetrate")

const QString kCourswareJsPenetrateImSessionApi = QStringLiteral("jspenetrate");
const QString kCmd = QStringLiteral("jspenetratecmd");

QJsonObject courswareJsPenetrateImSessionObjectOf(const QString &text)
{
    return ns_json::objectOfText(text);
}

// A whole number, else 0.
int integerOf(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isDouble() && number == double(int(number)) ? int(number) : 0;
}

} // namespace

CourswareJsPenetrateCmd::CourswareJsPenetrateCmd()
{
    cmd = kCmd;
    const ClientContext *context = ClientContext::clientContext;
    const bool teacher = context && context->currentUser && context->currentUser->isTeacher();
    role = teacher ? QStringLiteral("teacher") : QStringLiteral("student");
}

void CourswareJsPenetrateCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    object->insert(QStringLiteral("ipageid"), pageId);
    object->insert(QStringLiteral("istepid"), stepId);
    object->insert(QStringLiteral("jscmd"), script);
    object->insert(QStringLiteral("strdocid"), docId);
    object->insert(QStringLiteral("roles"), role);
}

void CourswareJsPenetrateCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    if (command.contains(QLatin1String("ipageid")))
        pageId = integerOf(command.value(QLatin1String("ipageid")));
    if (command.contains(QLatin1String("istepid")))
        stepId = integerOf(command.value(QLatin1String("istepid")));
    if (command.contains(QLatin1String("jscmd")))
        script = command.value(QLatin1String("jscmd")).toString();
    if (command.contains(QLatin1String("strdocid")))
        docId = command.value(QLatin1String("strdocid")).toString();
}

CourswareJsPenetrateMessage::CourswareJsPenetrateMessage()
{
    api = kCourswareJsPenetrateImSessionApi;
    version = QStringLiteral("1.0");
}

void CourswareJsPenetrateMessage::fromJsonStr(const QString &text)
{
    QString cmd;
    QJsonValue commandValue;
    parseBase(text, cmd, &commandValue);
    if (cmd != kCmd) {
        qCWarning(lcJsPenetrate).noquote()
                << "CourswareJsPenetrateMessage::fromJsonStr undefine" << text;
        return;
    }
    auto *command = new CourswareJsPenetrateCmd;
    addCommand(command);
    command->fromJsonObject(commandValue.toObject());
}

QString CourswareJsPenetrateImSession::getApiName() const
{
    return CourswareJsPenetrateMessage().getApiName();
}

void CourswareJsPenetrateImSession::jspenetrate(
        const QString &docId, int pageId, int stepId, const QString &script, const QString &target)
{
    CourswareJsPenetrateMessage message;
    auto *command = new CourswareJsPenetrateCmd;
    command->pageId = pageId;
    command->stepId = stepId;
    command->script = script;
    command->docId = docId;
    message.addCommand(command);
    sendMsgAfterJoin(message.toJsonStr(), target);
}

void CourswareJsPenetrateImSession::dealRecvMessage(const QString &message)
{
    CourswareJsPenetrateMessage received;
    received.fromJsonStr(message);
    const auto *command = dynamic_cast<const CourswareJsPenetrateCmd *>(received.command());
    if (!command) {
        qCWarning(lcJsPenetrate).noquote()
                << "error:CourswareJsPenetrateImSession::dealRecvMessage:parse failed" << message;
        return;
    }
    // The state drives everybody's courseware page: only from someone who
    // may operate it.
    const QString sender = senderOf(courswareJsPenetrateImSessionObjectOf(message));
    if (!OnlineDocCommands::mayOperateCourseware(sender)) {
        qCWarning(lcJsPenetrate).noquote()
                << "courseware script from a sender without the courseware right dropped, sender:"
                << sender;
        return;
    }
    Q_EMIT signal_getjspenetratecmd(
            command->docId, command->pageId, command->stepId, command->script);
}
