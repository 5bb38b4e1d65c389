#include "immessagebase.h"

#include "clientcontextaccess.h"
#include "model/user.h"
#include "utils/json.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcMessage, "classdesk.message")

const QString kIndex = QStringLiteral("msg_index");
const QString kUuid = QStringLiteral("msg_uuid");
const QString kGroupKey = QStringLiteral("msg_group_key");
const QString kReceiver = QStringLiteral("msg_receiver");
const QString kSender = QStringLiteral("msg_sender");
const QString kCommand = QStringLiteral("command");

QString imMessageBaseCurrentUserId()
{
    const User *user = appcontext::currentUser();
    return user ? user->id : QString();
}

} // namespace

void ByPassMsgBase::fillByPassInfo(ByPassMsgBase *message,
                                   const QString &groupKey,
                                   QString receiver)
{
    const QString sender = imMessageBaseCurrentUserId();
    ByPassSendOrder *order = ByPassSendOrder::current();
    if (sender.isEmpty() || !message || groupKey.isEmpty() || !order)
        return;
    message->msgIndex = order->getSendMsgIndex(groupKey);
    message->msgGroupKey = groupKey;
    message->msgUuid = order->getUUId();
    message->msgSender = sender;
    message->msgReceiver = receiver.isEmpty() ? QStringLiteral("all") : std::move(receiver);
}

void ByPassMsgBase::fromJsonStr(const QString &text)
{
    if (text.isEmpty())
        return;
    Json json(ns_json::objectOfText(text));
    msgIndex = json.getInt(kIndex, 0);
    msgUuid = json.getString(kUuid);
    msgGroupKey = json.getString(kGroupKey);
    msgReceiver = json.getString(kReceiver);
    msgSender = json.getString(kSender);
}

void ByPassMsgBase::toJsonStr(JsonStrBuilder &builder) const
{
    builder.addIntNode(kIndex, msgIndex);
    builder.addStrNode(kUuid, msgUuid);
    builder.addStrNode(kGroupKey, msgGroupKey);
    builder.addStrNode(kReceiver, msgReceiver);
    builder.addStrNode(kSender, msgSender);
}

bool ByPassMsgBase::isHeaderComplete() const
{
    return !msgUuid.isEmpty() && !msgGroupKey.isEmpty() && !msgReceiver.isEmpty()
           && !msgSender.isEmpty();
}

void ImMessageCmdBase::addToJsonObj(QJsonObject *object) const
{
    if (!object) {
        qCDebug(lcMessage, "ImMessageCmdBase::addToJsonObj but json is null");
        return;
    }
    object->insert(QStringLiteral("cmd"), cmd);
    object->insert(QStringLiteral("needAck"), needAck);
}

void ImMessageCmdBase::fromJsonStr(const QString &text)
{
    if (text.isEmpty())
        qCDebug(lcMessage, "ImMessageCmdBase::fromJsonStr but jsonStr isEmpty");
    fromJsonObject(ns_json::objectOfText(text));
}

void ImMessageCmdBase::fromJsonObject(const QJsonObject &command)
{
    if (command.isEmpty())
        return;
    cmd = Json::getValueString(command.value(QLatin1String("cmd")));
    needAck = Json::getValueInt(command.value(QLatin1String("needAck")), 0);
}

ImMessageBase::ImMessageBase()
    : actorId(imMessageBaseCurrentUserId())
{}

ImMessageBase::~ImMessageBase() = default;

QString ImMessageBase::toJsonStr() const
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("api"), api);
    builder.addStrNode(QStringLiteral("actorId"), actorId);
    builder.addStrNode(QStringLiteral("version"), version);
    if (isHeaderComplete())
        ByPassMsgBase::toJsonStr(builder);
    if (m_command) {
        QJsonObject command;
        m_command->addToJsonObj(&command);
        builder.addObjectNode(kCommand, command);
    }
    return builder.toString();
}

void ImMessageBase::parseBaseFromJsonStr(const QString &text, QString &cmd, QString &commandText)
{
    QJsonValue command;
    if (!parseBase(text, cmd, &command))
        return;
    commandText = Json::getValueString(command);
}

bool ImMessageBase::parseBase(const QString &text, QString &cmd, QJsonValue *command)
{
    if (text.isEmpty()) {
        qCDebug(lcMessage, "ImMessageBase::fromJsonStr but jsonstr isEmpty");
        return false;
    }
    const QJsonObject object = ns_json::objectOfText(text);
    api = Json::getValueString(object.value(QLatin1String("api")));
    actorId = Json::getValueString(object.value(QLatin1String("actorId")));
    version = Json::getValueString(object.value(QLatin1String("version")));
    const auto found = object.constFind(kCommand);
    if (found == object.constEnd())
        return false;
    *command = found.value();
    cmd = Json::getValueString(command->toObject().value(QLatin1String("cmd")));
    return true;
}

void ImMessageBase::parseWithCommand(
        const QString &text,
        const std::function<ImMessageCmdBase *(const QString &cmd)> &commandFor)
{
    QString cmd;
    QJsonValue commandValue;
    parseBase(text, cmd, &commandValue);
    ImMessageCmdBase *command = commandFor(cmd);
    if (!command)
        return;
    command->fromJsonObject(commandValue.toObject());
    addCommand(command);
}

void ImMessageBase::addCommand(ImMessageCmdBase *command)
{
    m_command.reset(command);
}
