#include "userstatesyncmessage.h"

#include "adapter/imsession/imsession.h"
#include "clientcontext.h"
#include "model/classentry.h"
#include "utils/json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserStateSync, "classdesk.model")

namespace {

// One user's state in the list.
struct UserStateEntry
{
    QString id;
    int hp = 0; // hand raised
    int au = 0; // authorised
    int dm = 0; // document mode of the authorisation
    int sn = 0; // stars
};

int numberOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? ns_json::truncateToInt(value.toDouble()) : 0;
}

// The entries of a "sync" command; none for any other command.
QList<UserStateEntry> readEntries(const QJsonObject &message)
{
    const QJsonObject command = message.value(QLatin1String("command")).toObject();
    if (command.value(QLatin1String("cmd")).toString() != QLatin1String("sync"))
        return {};
    QList<UserStateEntry> entries;
    for (const QJsonValue &element : command.value(QLatin1String("states")).toArray()) {
        const QJsonObject object = element.toObject();
        UserStateEntry entry;
        entry.id = object.value(QLatin1String("id")).toString();
        entry.hp = numberOf(object, "hp");
        entry.au = numberOf(object, "au");
        entry.dm = numberOf(object, "dm");
        entry.sn = numberOf(object, "sn");
        entries.append(entry);
    }
    return entries;
}

// The message hands out hand-up and whiteboard rights: it counts only from
// the class's teacher, where the class names one.
bool fromTeacher(const QJsonObject &message)
{
    const ClientContext *context = ClientContext::clientContext;
    if (!context || !context->currentClass || context->currentClass->teacherId.isEmpty())
        return true;
    return message.value(QLatin1String("actorId")).toString() == context->currentClass->teacherId;
}

QString syncStateText(const UserStateEntry &entry)
{
    JsonStrBuilder builder;
    builder.addStrNode(QStringLiteral("cmd"), QStringLiteral("sync"));
    builder.addIntNode(QStringLiteral("handup"), entry.hp);
    builder.addIntNode(QStringLiteral("authorize"), entry.au);
    builder.addIntNode(QStringLiteral("docMode"), entry.dm);
    builder.addIntNode(QStringLiteral("starNum"), entry.sn);
    return builder.toString();
}

} // namespace

void dealAllUserStateMessage(const QString &message)
{
    const QJsonObject object = QJsonDocument::fromJson(message.toUtf8()).object();
    if (!fromTeacher(object)) {
        qCWarning(lcUserStateSync)
                << "syncAllUserState:dealAllUserStateMessage: not from the teacher, dropped:"
                << object.value(QLatin1String("actorId")).toString();
        return;
    }
    for (const UserStateEntry &entry : readEntries(object)) {
        const QString states = syncStateText(entry);
        qCDebug(lcUserStateSync).noquote().nospace()
                << "syncAllUserState:dealAllUserStateMessage:" << entry.id << ",states:" << states;
        if (ImSession::imSession)
            Q_EMIT ImSession::imSession->signal_onReceivedUserState(entry.id, states);
    }
}
