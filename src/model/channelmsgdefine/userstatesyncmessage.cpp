#include "userstatesyncmessage.h"

#include "clientcontextaccess.h"
#include "model/channelmsgdefine/inclasssender.h"
#include "model/classentry.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserStateSync, "classdesk.model")

namespace {

const QString kSync = QStringLiteral("sync");

int numberOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? ns_json::truncateToInt(value.toDouble()) : 0;
}

// The message hands out hand-up and whiteboard rights: it counts only from
// the class's teacher, where the class names one.
bool fromTeacher(const QString &senderId)
{
    const ClassEntry *entry = appcontext::currentClass();
    if (!entry || entry->teacherId.isEmpty())
        return true;
    return senderId == entry->teacherId;
}

QString syncStateText(const UserStateEntry &entry)
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("cmd"), kSync);
    builder.addIntNode(QStringLiteral("handup"), entry.hp);
    builder.addIntNode(QStringLiteral("authorize"), entry.au);
    builder.addIntNode(QStringLiteral("docMode"), entry.dm);
    builder.addIntNode(QStringLiteral("starNum"), entry.sn);
    return builder.toString();
}

} // namespace

SyncAllStudentsStateCmd::SyncAllStudentsStateCmd()
{
    cmd = kSync;
}

void SyncAllStudentsStateCmd::addUserState(const QString &id, int hp, int au, int dm, int sn)
{
    states.append({id, hp, au, dm, sn});
}

void SyncAllStudentsStateCmd::addToJsonObj(QJsonObject *object) const
{
    ImMessageCmdBase::addToJsonObj(object);
    if (!object)
        return;
    QJsonArray entries;
    for (const UserStateEntry &entry : states) {
        entries.append(QJsonObject{{QStringLiteral("id"), entry.id},
                                   {QStringLiteral("hp"), entry.hp},
                                   {QStringLiteral("au"), entry.au},
                                   {QStringLiteral("dm"), entry.dm},
                                   {QStringLiteral("sn"), entry.sn}});
    }
    object->insert(QStringLiteral("states"), entries);
}

void SyncAllStudentsStateCmd::fromJsonObject(const QJsonObject &command)
{
    ImMessageCmdBase::fromJsonObject(command);
    states.clear();
    for (const QJsonValue &element : command.value(QLatin1String("states")).toArray()) {
        const QJsonObject object = element.toObject();
        states.append({object.value(QLatin1String("id")).toString(),
                       numberOf(object, "hp"),
                       numberOf(object, "au"),
                       numberOf(object, "dm"),
                       numberOf(object, "sn")});
    }
}

AllUserStateMessage::AllUserStateMessage()
{
    api = QStringLiteral("alluserstates");
    version = QStringLiteral("1");
}

void AllUserStateMessage::init()
{
    addCommand(new SyncAllStudentsStateCmd);
}

void AllUserStateMessage::addUserState(const QString &id, int hp, int au, int dm, int sn)
{
    if (auto *sync = dynamic_cast<SyncAllStudentsStateCmd *>(command()))
        sync->addUserState(id, hp, au, dm, sn);
}

QList<UserStateEntry> AllUserStateMessage::getUserStates() const
{
    if (auto *sync = dynamic_cast<SyncAllStudentsStateCmd *>(command()))
        return sync->states;
    return {};
}

void AllUserStateMessage::fromJsonStr(const QString &text)
{
    QString cmd;
    QJsonValue commandValue;
    // The sender the channel bound comes with the bypass fields.
    ByPassMsgBase::fromJsonStr(text);
    parseBase(text, cmd, &commandValue);
    if (cmd != kSync)
        return;
    auto *sync = new SyncAllStudentsStateCmd;
    addCommand(sync);
    sync->fromJsonObject(commandValue.toObject());
}

void sendAllUserStateMessage(AllUserStateMessage &message, const QString &receiver)
{
    if (InClassSender *sender = InClassSender::current())
        sender->sendStreamMessage(message.toJsonStr(), receiver, false);
}

void dealAllUserStateMessage(const QString &message)
{
    AllUserStateMessage received;
    received.fromJsonStr(message);
    // The sender the channel bound to the message, not the actor it names.
    const QString sender = received.msgSender.isEmpty() ? received.actorId : received.msgSender;
    if (!fromTeacher(sender)) {
        qCWarning(lcUserStateSync)
                << "syncAllUserState:dealAllUserStateMessage: not from the teacher, dropped:"
                << sender;
        return;
    }
    for (const UserStateEntry &entry : received.getUserStates()) {
        const QString states = syncStateText(entry);
        qCDebug(lcUserStateSync).noquote().nospace()
                << "syncAllUserState:dealAllUserStateMessage:" << entry.id << ",states:" << states;
        if (InClassSender *sender = InClassSender::current())
            sender->takeReceivedUserState(entry.id, states);
    }
}
