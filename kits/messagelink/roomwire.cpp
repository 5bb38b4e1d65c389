#include "roomwire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace RoomWire {

namespace {

const QString topicRoot = QStringLiteral("classdesk/");

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The counters the list shows: this server keeps none but the member's
// hand, so the others are 0.
QJsonObject withCounters(QJsonObject object, const Member &member)
{
    object.insert("device", 0);
    object.insert("talkNum", 0);
    object.insert("canTalk", 0);
    object.insert("handup", member.handup ? 1 : 0);
    return object;
}

// The field of a user-state command that holds the hand; empty for a
// command without one.
QString handField(const QString &command)
{
    if (command == QLatin1String("handup"))
        return QStringLiteral("result");
    if (command == QLatin1String("sync"))
        return QStringLiteral("handup");
    return QString();
}

} // namespace

QByteArray encode(const Envelope &envelope)
{
    QJsonObject object{{"kind", envelope.kind},
                       {"type", envelope.type},
                       {"content", envelope.content},
                       {"from", envelope.from},
                       {"to", envelope.to}};
    if (!envelope.id.isEmpty())
        object.insert("id", envelope.id);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool decode(const QByteArray &payload, Envelope *envelope)
{
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    if (!object.value("kind").isString() || !object.value("content").isString())
        return false;
    envelope->kind = object.value("kind").toString();
    envelope->type = object.value("type").toString();
    envelope->content = object.value("content").toString();
    envelope->from = object.value("from").toString();
    envelope->to = object.value("to").toString();
    envelope->id = object.value("id").toString();
    return true;
}

bool isTopicLevel(const QString &id)
{
    return !id.isEmpty() && std::none_of(id.begin(), id.end(), [](QChar c) {
        return c == '/' || c == '+' || c == '#' || c.isSpace()
               || c.category() == QChar::Other_Control;
    });
}

QString roomTopic(const QString &roomId, const QString &leaf)
{
    return topicRoot + roomId + '/' + leaf;
}

bool splitTopic(const QString &topic, QString *roomId, QString *leaf)
{
    if (!topic.startsWith(topicRoot))
        return false;
    const int slash = topic.indexOf('/', topicRoot.size());
    if (slash < 0)
        return false;
    *roomId = topic.mid(topicRoot.size(), slash - topicRoot.size());
    *leaf = topic.mid(slash + 1);
    return true;
}

QString messageLeaf(const QString &target, const QString &sender)
{
    return target.isEmpty() ? QStringLiteral("all/") + sender
                            : QStringLiteral("user/%1/%2").arg(target, sender);
}

QString senderOfLeaf(const QString &leaf)
{
    const QStringList levels = leaf.split('/');
    const bool named = (levels.size() == 2 && (levels[0] == "all" || levels[0] == "reward"))
                       || (levels.size() == 3 && levels[0] == "user");
    return named ? levels.last() : QString();
}

bool namesAnotherSender(const Envelope &envelope, const QString &sender)
{
    if (!envelope.from.isEmpty() && envelope.from != sender)
        return true;
    // The parsed keys, never the text: a key written with JSON escapes names
    // the sender as well.
    const QString claimed = QJsonDocument::fromJson(envelope.content.toUtf8())
                                    .object()
                                    .value(QLatin1String("msg_sender"))
                                    .toString();
    return !claimed.isEmpty() && claimed != sender;
}

QString roleName(const QString &enterRole)
{
    if (enterRole == "2")
        return QStringLiteral("student");
    if (enterRole == "3")
        return QStringLiteral("assistant");
    return QStringLiteral("teacher");
}

QByteArray presencePayload(const Member &member)
{
    const QJsonObject object{{"userid", member.userId},
                             {"username", member.userName},
                             {"role", member.role},
                             {"avatar", member.avatar}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool parsePresence(const QByteArray &payload, Member *member)
{
    const QJsonObject object = QJsonDocument::fromJson(payload).object();
    member->userId = object.value("userid").toString();
    member->userName = object.value("username").toString();
    member->role = object.value("role").toString();
    member->avatar = object.value("avatar").toString();
    return !member->userId.isEmpty();
}

bool handOfSender(const QString &content, const QString &sender, bool *raised)
{
    const QJsonObject message = QJsonDocument::fromJson(content.toUtf8()).object();
    if (message.value(QLatin1String("api")).toString() != QLatin1String("userState")
        || message.value(QLatin1String("actorId")).toString() != sender)
        return false;
    const QJsonObject states = message.value(QLatin1String("states")).toObject();
    const QString field = handField(states.value(QLatin1String("cmd")).toString());
    // A number or a text: what the class's clients read as the hand's text.
    const QString hand = field.isEmpty() ? QString() : states.value(field).toVariant().toString();
    if (hand.isEmpty())
        return false;
    *raised = hand == QLatin1String("1");
    return true;
}

QString memberListEntry(const Member &member)
{
    return compact(withCounters(
            {{"uid", member.userId}, {"username", member.userName}, {"avatar", member.avatar}},
            member));
}

QString memberListReply(const QVector<Member> &students, int from, int studentCount)
{
    QJsonArray data;
    for (const Member &student : students)
        data.append(memberListEntry(student));
    return compact({{"onlinestudents", studentCount},
                    {"from", from},
                    {"to", from + int(students.size())},
                    {"data", data},
                    {"unspeakList", QString()}});
}

QString memberStateNotice(const Member &member, const QString &online)
{
    return compact(withCounters({{"online", online},
                                 {"role", member.role},
                                 {"userid", member.userId},
                                 {"username", member.userName},
                                 {"avatar", member.avatar}},
                                member));
}

QString searchReply(const QString &keyword, const QVector<Member> &found)
{
    QJsonArray data;
    for (const Member &member : found)
        data.append(memberListEntry(member));
    return compact({{"keyword", keyword}, {"data", data}});
}

} // namespace RoomWire
