#include "classserver.h"

#include "brokerhost.h"
#include "classstore.h"
#include "securerandom.h"
#include "serverreplies.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>

#include <cmath>

/*
 * The class server's class tools: the chat and its notices, exercises and
 * their answers, the teacher's settings, the sign-in, homework, red
 * packets, rewards and turns, groups, and the online test's records.
 */

using namespace ServerReplies;

namespace {

// The chat: a message's length, the messages one answer carries (a page
// asks again from the last it got) and the newest a class keeps.
const int kChatMessageChars = 1000;
const int kChatMessagesPerAnswer = 200;
const int kChatMessagesKept = 5000;
// How long a chat request asked with "wait" waits for something new: well
// within the connection's idle time.
const int kChatWaitMs = 20000;
// An exercise's id as the teacher's page makes it, a student's answer (the
// typed text, or the picture's line), and the answers a student keeps in a
// class.
const int kExerciseIdChars = 64;
const int kExerciseAnswerChars = 4000;
const int kExerciseAnswersKept = 500;
// Bounds of a grouping the teacher saves.
const int kGroupsPerClass = 100;
const int kGroupIdChars = 64;
const int kGroupNameChars = 100;
// A notice arrives percent-encoded: 150 characters take up to 1350.
const int kNoticeChars = 2000;

// The answer to a reward, which the teacher's client hands on to the room
// as it is: each rewarded user with this reward ("currentcnt", what the
// animation shows) and the stars it now has in the class ("rcnt", what the
// seats and the rank show; "allrcnt", its total, is the same here).
HttpServer::Response
rewardGiven(const QStringList &targets, const QHash<QString, int> &stars, int awarded)
{
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"targetid", target},
                                   {"currentcnt", awarded},
                                   {"rcnt", stars.value(target)},
                                   {"allrcnt", stars.value(target)}});
    return jsonOk(QJsonObject{{"data", entries}});
}

// The answer to a count request: the class's whole count and each user's.
// Its status is text, as that reader wants it.
HttpServer::Response rewardCounts(const QStringList &targets, const QHash<QString, int> &stars)
{
    int total = 0;
    for (const int count : stars)
        total += count;
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"id", target}, {"count", stars.value(target)}});
    return jsonResponse(
            {{"status", "1"}, {"data", QJsonObject{{"total", total}, {"count", entries}}}});
}

} // namespace

// What the in-class pages show of a class: its record, students with their
// stars, groups ranked by their members' stars, and its documents.
void ClassServer::chatMessages(const Request &request, const Responder &respond)
{
    const QString classId = field(request, "room_id");
    if (!field(request, "wait").isEmpty()) {
        // Looked at and waited on under the lock that a change of the chat
        // takes to wake the waiters: a change cannot slip between the two.
        QMutexLocker locker(&m_chatWaitersLock);
        bool isNumber = false;
        const qint64 after = field(request, "after").toLongLong(&isNumber);
        QJsonObject user;
        Response refusal;
        if (isNumber && member(request, classId, &user, &refusal)
            && m_store.chatMessagesOf(classId, qMax<qint64>(0, after), 1).isEmpty()
            && m_store.noticeOf(classId).serial <= field(request, "notice").toLongLong()) {
            const quint64 id = ++m_lastChatWaiter;
            m_chatWaiters[classId].append({id, request, respond});
            QMetaObject::invokeMethod(this, [this, id] {
                QTimer::singleShot(kChatWaitMs, this, [this, id] { answerChatWaiter(id); });
            });
            return;
        }
    }
    respond.send(chatAnswer(request));
}

void ClassServer::wakeChatWaiters(const QString &classId)
{
    QList<ChatWaiter> woken;
    {
        QMutexLocker locker(&m_chatWaitersLock);
        woken = m_chatWaiters.take(classId);
    }
    for (const ChatWaiter &waiter : qAsConst(woken))
        m_requestWorkers.run([this, waiter] { waiter.respond.send(chatAnswer(waiter.request)); });
}

void ClassServer::answerChatWaiter(quint64 id)
{
    QMutexLocker locker(&m_chatWaitersLock);
    for (auto it = m_chatWaiters.begin(); it != m_chatWaiters.end(); ++it) {
        QList<ChatWaiter> &waiters = it.value();
        for (int i = 0; i < waiters.size(); ++i) {
            if (waiters.at(i).id != id)
                continue;
            const ChatWaiter waiter = waiters.takeAt(i);
            if (waiters.isEmpty())
                m_chatWaiters.erase(it);
            m_requestWorkers.run(
                    [this, waiter] { waiter.respond.send(chatAnswer(waiter.request)); });
            return;
        }
    }
}

ClassServer::Response ClassServer::chatAnswer(const Request &request)
{
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    bool isNumber = false;
    const qint64 after = field(request, "after").toLongLong(&isNumber);
    if (!isNumber && !field(request, "after").isEmpty())
        return refusedWith(400, QStringLiteral("after is no message id"), true);
    QJsonArray messages;
    for (const ClassStore::ChatMessage &message :
         m_store.chatMessagesOf(classId, qMax<qint64>(0, after), kChatMessagesPerAnswer))
        messages.append(QJsonObject{{"id", message.id},
                                    {"userid", message.userId},
                                    {"username", message.userName},
                                    {"role", message.role},
                                    {"time", message.at},
                                    {"text", message.text}});
    const ClassStore::ClassNotice notice = m_store.noticeOf(classId);
    return recordOk(
            QJsonObject{{"messages", messages},
                        {"notice", QJsonObject{{"serial", notice.serial}, {"text", notice.text}}}});
}

ClassServer::Response ClassServer::sendChatMessage(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a message is sent with POST"), true);
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString text = field(request, "text").trimmed();
    if (text.isEmpty())
        return refusedWith(400, QStringLiteral("the message is empty"), true);
    if (text.size() > kChatMessageChars)
        return refusedWith(413, QStringLiteral("the message is too long"), true);
    if (!m_chatRate.take(classId + QLatin1Char('/') + user.value("id").toString()))
        return refusedWith(429, QStringLiteral("sending too fast"), true);
    qint64 id = 0;
    if (!m_store.keepChatMessage(
                classId, user.value("id").toString(), text, kChatMessagesKept, &id))
        return notKept(request, true);
    wakeChatWaiters(classId);
    return recordOk(QJsonObject{{"id", id}});
}

ClassServer::Response ClassServer::publishNotice(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a notice is published with POST"), true);
    const QString classId = field(request, "room_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(
                403, QStringLiteral("only the class's teacher publishes its notice"), true);
    const QString notice = field(request, "notice");
    if (notice.size() > kNoticeChars)
        return refusedWith(413, QStringLiteral("the notice is too long"), true);
    qint64 serial = 0;
    if (!m_store.keepNotice(classId, notice, &serial))
        return notKept(request, true);
    wakeChatWaiters(classId);
    return recordOk(QJsonObject{{"serial", serial}});
}

ClassServer::Response ClassServer::keepExerciseAnswer(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("an answer is given with POST"), true);
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (user.value("type").toString() != QLatin1String("student"))
        return refusedWith(403, QStringLiteral("only the class's students answer"), true);
    const QString exerciseId = field(request, "exerciseId");
    const QString answer = field(request, "answer").trimmed();
    if (exerciseId.isEmpty() || exerciseId.size() > kExerciseIdChars)
        return refusedWith(400, QStringLiteral("the exercise id is missing or too long"), true);
    if (answer.isEmpty())
        return refusedWith(400, QStringLiteral("the answer is empty"), true);
    if (answer.size() > kExerciseAnswerChars)
        return refusedWith(413, QStringLiteral("the answer is too long"), true);
    if (!m_store.keepExerciseAnswer(
                classId, exerciseId, user.value("id").toString(), answer, kExerciseAnswersKept))
        return notKept(request, true);
    return recordOk(QJsonObject{});
}

namespace {

// The teacher settings' form: "code" 1 on success, else "code" 0 and "msg".
HttpServer::Response settingsAnswer(const QJsonObject &data)
{
    return jsonResponse({{"code", 1}, {"msg", ""}, {"data", data}});
}

HttpServer::Response settingsRefused(int status, const QString &message)
{
    HttpServer::Response response = jsonResponse({{"code", 0}, {"msg", message}});
    response.status = status;
    return response;
}

} // namespace

ClassServer::Response ClassServer::setTeacherSetting(const Request &request)
{
    static const QStringList keys = {"mirror", "studentmirror", "beauty", "autoreward"};
    QJsonObject user;
    Response refusal;
    if (!caller(request, &user, &refusal))
        return refusal;
    // A teacher changes their own settings only.
    const QString teacherId = user.value("id").toString();
    if (user.value("type").toString() != QLatin1String("teacher")
        || field(request, "teacher_id") != teacherId)
        return settingsRefused(403, QStringLiteral("only a teacher changes their own settings"));
    const QString key = field(request, "config_key");
    const QString value = field(request, "config_value");
    if (!keys.contains(key) || (value != QLatin1String("true") && value != QLatin1String("false")))
        return settingsRefused(400, QStringLiteral("no such setting or value"));
    if (!m_store.keepTeacherSetting(teacherId, field(request, "institution_id"), key, value)) {
        qCWarning(lcServer).noquote() << "the call" << request.path << "was not kept";
        return settingsRefused(500, QStringLiteral("the server cannot store the call"));
    }
    return settingsAnswer(QJsonObject());
}

ClassServer::Response ClassServer::teacherSettings(const Request &request)
{
    QJsonObject user;
    Response refusal;
    // Students read their teacher's settings too: the mirror they follow.
    if (!caller(request, &user, &refusal))
        return refusal;
    return settingsAnswer(m_store.teacherSettingsOf(field(request, "teacher_id"),
                                                    field(request, "institution_id")));
}

ClassServer::Response ClassServer::exerciseAnswers(const Request &request)
{
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(403, QStringLiteral("only the class's teacher reads the answers"), true);
    QJsonArray answers;
    for (const ClassStore::ExerciseAnswer &answer :
         m_store.exerciseAnswersOf(classId, field(request, "exerciseId")))
        answers.append(QJsonObject{{"user_id", answer.userId},
                                   {"user_name", answer.userName},
                                   {"time", answer.at},
                                   {"answer", answer.answer}});
    return recordOk(QJsonObject{{"answers", answers}});
}

// The business server sets a key per sign-in; each key asked for is a new
// one, so that a sign-in's answers are told from the last one's.
ClassServer::Response ClassServer::signInKey(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId, false);
    if (refusal)
        return jsonRefused(QStringLiteral("not a member of this class"));
    if (!teaches(classId, user))
        return jsonRefused(QStringLiteral("only the class's teacher starts a sign-in"));
    return jsonOk(QString::fromLatin1(SecureRandom::bytes(32).toHex().left(16)));
}

// Who signed in with the key, each once in the order they did, and the
// class's other students: a roll call names whoever did not answer, in
// the class or not.
ClassServer::Response ClassServer::signInResults(const Request &request)
{
    const QString classId = field(request, "lesson_id");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(403, QStringLiteral("only the class's teacher reads the sign-in"), true);
    const QString key = field(request, "key");
    if (key.isEmpty())
        return refusedWith(400, QStringLiteral("no sign-in key"), true);
    QStringList signedIn;
    QJsonArray signedInNames;
    for (const ClassStore::RecordedCall &call : m_store.callsOf("/roll/stusign", classId)) {
        if (call.fields.value("key").toString() != key || signedIn.contains(call.userId))
            continue;
        signedIn.append(call.userId);
        signedInNames.append(call.userName);
    }
    QJsonArray notSignedInNames;
    for (const ClassStore::User &student : m_store.studentsOf(classId)) {
        if (!signedIn.contains(student.id))
            notSignedInNames.append(student.name);
    }
    return recordOk(QJsonObject{{"signedIn", signedInNames}, {"notSignedIn", notSignedInNames}});
}

// Asked by the student's client with the token in the address, as the
// homework service is. A student hears only of their own answers; the
// history names each student who answered the homework.
ClassServer::Response ClassServer::homeworkStatus(const Request &request)
{
    Request withToken = request;
    withToken.headers.insert(
            "authorization",
            "Bearer " + request.query.queryItemValue("token", QUrl::FullyDecoded).toUtf8());
    QJsonObject user;
    Response refusal;
    const QString classId = request.query.queryItemValue("lesson_id", QUrl::FullyDecoded);
    if (!member(withToken, classId, &user, &refusal, false))
        return jsonRefused(QStringLiteral("not a member of this class"));
    const QString userId = user.value("id").toString();
    const bool teacher = teaches(classId, user);
    QJsonArray history;
    for (const ClassStore::ExerciseAnswer &answer : m_store.exerciseAnswersOf(
                 classId, request.query.queryItemValue("assignment_id", QUrl::FullyDecoded))) {
        if (teacher || answer.userId == userId)
            history.append(QJsonObject{
                    {"student_info", QJsonObject{{"id", answer.userId}, {"name", answer.userName}}},
                    {"time", answer.at}});
    }
    return jsonOk(QJsonObject{{"answer_history", history}},
                  {{"meta", QJsonObject{{"timestamp", QDateTime::currentSecsSinceEpoch()}}}});
}

// The teacher's page names the students it offers the game to (the online
// ones): of those, the class's students have a share.
ClassServer::Response ClassServer::redPacketStart(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a game is started with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    if (record.teacherId != user.value("id").toString())
        return refusedWith(
                403, QStringLiteral("only the class's teacher hands red packets out"), true);
    const QStringList classStudents = studentIdsOf(classId);
    QStringList studentIds;
    for (const QString &id : field(request, "students").split(',', Qt::SkipEmptyParts)) {
        if (classStudents.contains(id) && !studentIds.contains(id))
            studentIds.append(id);
    }
    const RedPacketGames::Split split = field(request, "split") == QLatin1String("random")
                                                ? RedPacketGames::Split::AtRandom
                                                : RedPacketGames::Split::Evenly;
    QString error;
    const QJsonObject args = m_redPackets.start(
            classId, studentIds, field(request, "diamonds").toInt(), split, &error);
    if (args.isEmpty())
        return refusedWith(400, error, true);
    if (!tellRedPacketGame(record, QStringLiteral("start"), args)) {
        // A game the class never heard of is no game.
        m_redPackets.stop(classId, args.value("interactionId").toVariant().toLongLong());
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    }
    return recordOk(QJsonObject{{"interactionId", args.value("interactionId")}});
}

ClassServer::Response ClassServer::redPacketOpen(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a red packet is opened with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    const QString studentId = user.value("id").toString();
    const qint64 interactionId = field(request, "interactionId").toLongLong();
    RedPacketGames::Opened opened;
    QString error;
    if (!m_redPackets.open(classId, interactionId, studentId, &opened, &error))
        return refusedWith(409, error, true);
    // The student's stars beside the diamonds, as the class's counters show them.
    const QJsonObject award{{"interactionId", interactionId},
                            {"studentId", studentId},
                            {"score", opened.score},
                            {"rcnt", starsOf(classId).value(studentId)},
                            {"times", opened.seconds}};
    if (!tellRedPacketGame(record, QStringLiteral("award"), award))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject{{"score", opened.score}});
}

ClassServer::Response ClassServer::redPacketStop(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a game is stopped with POST"), true);
    const auto [user, record, refusal] = classOfMember(request, "lessonId");
    if (refusal)
        return *refusal;
    const QString classId = record.id;
    if (record.teacherId != user.value("id").toString())
        return refusedWith(403, QStringLiteral("only the class's teacher ends the game"), true);
    const qint64 interactionId = field(request, "interactionId").toLongLong();
    if (!m_redPackets.stop(classId, interactionId))
        return refusedWith(409, QStringLiteral("no such red packet game in the class"), true);
    if (!tellRedPacketGame(record, QStringLiteral("stop"), {{"interactionId", interactionId}}))
        return refusedWith(503, QStringLiteral("the class cannot be told now"), true);
    return recordOk(QJsonObject());
}

bool ClassServer::tellRedPacketGame(const ClassStore::ClassRecord &record,
                                    const QString &command,
                                    const QJsonObject &args)
{
    const QJsonObject message{{"api", "redEnvelope"},
                              {"msg_sender", record.teacherId},
                              {"command", QJsonObject{{"cmd", command}, {"args", args}}}};
    return m_broker.tellRedPacketGame(
            record.id, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QHash<QString, int> ClassServer::starsOf(const QString &classId)
{
    return m_store.totals(QStringLiteral("/quon/lesson/%1/new/award").arg(classId));
}

QStringList ClassServer::studentIdsOf(const QString &classId)
{
    QStringList ids;
    for (const ClassStore::User &student : m_store.studentsOf(classId))
        ids.append(student.id);
    return ids;
}

// Rewards, podium and mike turns of a class, under "/quon/lesson/<id>/":
// the calls that give them are kept, and every answer counts from what was
// kept, in the forms the client reads.
ClassServer::Response
ClassServer::lessonTally(const Request &request, const QString &classId, const QString &call)
{
    const bool reward = call == QLatin1String("new/award") || call == QLatin1String("award");
    const bool turns = call == QLatin1String("podium") || call == QLatin1String("mike");
    if (!reward && !turns)
        return plainRecord(request, classId, false);
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const bool giving = request.method == "POST";
    if (giving) {
        if (!teaches(classId, user)) {
            Response response = jsonRefused(
                    QStringLiteral("only the class's teacher gives rewards and turns"));
            response.status = 403;
            return response;
        }
        Response failure;
        if (!keep(request, user.value("id").toString(), classId, &failure, false))
            return failure;
    }
    const QString wanted = field(request, "target_id");
    const bool all = wanted == QLatin1String("all");
    // Every client of the class asks for the whole class's count in turn.
    if (reward && !giving && all)
        return m_classCounts.value(classId, [this, &classId] {
            return rewardCounts(studentIdsOf(classId), starsOf(classId));
        });
    const QStringList targets = all ? studentIdsOf(classId) : ClassStore::idList(wanted);
    if (reward) {
        const QHash<QString, int> stars = starsOf(classId);
        return giving ? rewardGiven(targets, stars, field(request, "award_num").toInt())
                      : rewardCounts(targets, stars);
    }
    const QHash<QString, int> tally
            = m_store.totals(QStringLiteral("/quon/lesson/%1/%2").arg(classId, call));
    QJsonArray entries;
    for (const QString &target : targets)
        entries.append(QJsonObject{{"user_id", target}, {"num", tally.value(target)}});
    return jsonOk(entries);
}

// The student's group in a large-group class; flag "0" when it has none.
ClassServer::Response ClassServer::joinGroup(const Request &request, const QString &classId)
{
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QString userId = user.value("id").toString();
    Response failure;
    if (!keep(request, userId, classId, &failure))
        return failure;
    QJsonObject group{{"group_id", ""}, {"group_name", ""}, {"flag", "0"}};
    for (const ClassStore::Group &candidate : m_store.groupsOf(classId)) {
        if (candidate.memberIds.contains(userId))
            group = {{"group_id", candidate.id}, {"group_name", candidate.name}, {"flag", "1"}};
    }
    return recordOk(QJsonObject{{"group", group}});
}

// A small class's groups in the form the client's group registry reads, each
// group's total the stars of its members.
ClassServer::Response ClassServer::smallGroupList(const Request &request, const QString &classId)
{
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    const QHash<QString, int> stars = starsOf(classId);
    QJsonArray groups;
    for (const ClassStore::Group &group : m_store.groupsOf(classId)) {
        int total = 0;
        for (const QString &memberId : group.memberIds)
            total += stars.value(memberId);
        groups.append(QJsonObject{{"group_id", group.id},
                                  {"group_name", group.name},
                                  {"total_num", QString::number(total)},
                                  {"group_users", QJsonArray::fromStringList(group.memberIds)}});
    }
    return recordOk(groups);
}

// The teacher's grouping from the grouping page ("lessonId" and "grouping",
// the page's grouping JSON: "groups" with "group_id", "group_name" and
// "group_users" of "user_id"), kept in place of the class's groups. Only the
// class's students can be grouped.
ClassServer::Response ClassServer::saveGroups(const Request &request)
{
    if (request.method != "POST")
        return refusedWith(405, QStringLiteral("a grouping is saved with POST"), true);
    const QString classId = field(request, "lessonId");
    const auto [user, refusal] = memberCall(request, classId);
    if (refusal)
        return *refusal;
    if (!teaches(classId, user))
        return refusedWith(
                403, QStringLiteral("only the class's teacher groups its students"), true);
    const QJsonDocument grouping = QJsonDocument::fromJson(field(request, "grouping").toUtf8());
    const QJsonArray entries = grouping.object().value("groups").toArray();
    if (!grouping.isObject() || entries.size() > kGroupsPerClass)
        return refusedWith(400, QStringLiteral("the grouping is unreadable or too large"), true);
    QSet<QString> students;
    for (const ClassStore::User &student : m_store.studentsOf(classId))
        students.insert(student.id);
    // Ids come as texts or numbers.
    const auto text = [](const QJsonValue &value) {
        return value.isDouble() ? QString::number(value.toVariant().toLongLong())
                                : value.toString();
    };
    QList<ClassStore::Group> groups;
    for (const QJsonValue &entry : entries) {
        const QJsonObject group = entry.toObject();
        ClassStore::Group kept{
                text(group.value("group_id")), group.value("group_name").toString(), {}};
        if (kept.id.isEmpty() || kept.id.size() > kGroupIdChars
            || kept.name.size() > kGroupNameChars)
            return refusedWith(400, QStringLiteral("a group has no id, or one too long"), true);
        for (const QJsonValue &member : group.value("group_users").toArray()) {
            const QString memberId = text(member.toObject().value("user_id"));
            if (!students.contains(memberId))
                return refusedWith(
                        400, QStringLiteral("only the class's students are grouped"), true);
            kept.memberIds.append(memberId);
        }
        groups.append(kept);
    }
    if (!m_store.replaceGroups(classId, groups))
        return notKept(request, true);
    return recordOk(QJsonObject{{"groups", groups.size()}});
}

// --- The online test's answers and the interaction records ---

namespace {

// The interaction records carry the token as it is, without a scheme.
QString plainToken(const HttpServer::Request &request)
{
    const QByteArray header = request.headers.value("authorization").trimmed();
    return QString::fromUtf8(header.startsWith("Bearer ") ? header.mid(7).trimmed() : header);
}

// A record's student: a JSON string, or a whole number (one outside qint64
// names nobody: it cannot be converted).
QString recordStudent(const QJsonValue &value)
{
    if (!value.isDouble())
        return value.toString();
    const double number = std::trunc(value.toDouble());
    const double limit = 9223372036854775808.0; // 2^63
    return number >= -limit && number < limit ? QString::number(qint64(number)) : QString();
}

// The classes a record names, under any of the names the class's calls give
// a class, in its body or its address. The client's records name none.
QStringList recordClasses(const HttpServer::Request &request, const QJsonObject &record)
{
    QStringList named;
    for (const char *key : {"class_id", "room_id", "cid"}) {
        for (const QString &value :
             {record.value(QLatin1String(key)).toVariant().toString(),
              request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded)}) {
            if (!value.isEmpty() && !named.contains(value))
                named.append(value);
        }
    }
    return named;
}

} // namespace

ClassServer::Response ClassServer::questionResult(const Request &request)
{
    const QString classId = field(request, "cid");
    const auto [user, refusal] = memberCall(request, classId, false);
    if (refusal)
        return *refusal;
    const QString userId = user.value("id").toString();
    if (field(request, "uid") != userId)
        return refusedWith(403, QStringLiteral("an answer is its own sender's only"), false);
    Response failure;
    if (!keep(request, userId, classId, &failure, false))
        return failure;
    return jsonOk(QJsonObject());
}

ClassServer::Response ClassServer::interactionRecord(const Request &request)
{
    ClassStore::User found;
    if (!m_store.userOfToken(plainToken(request), &found))
        return refusedWith(401, QStringLiteral("not logged in, or the log-in has expired"), true);
    const QJsonDocument body = QJsonDocument::fromJson(request.body);
    const QJsonObject record = body.object();
    // 3: an online-test answer; 4 and 5: a random and an even red packet.
    const int type = record.value("type").toInt();
    if (!body.isObject() || type < 3 || type > 5)
        return refusedWith(400, QStringLiteral("no interaction record"), true);
    if (recordStudent(record.value("student_id")) != found.id)
        return refusedWith(403, QStringLiteral("a record is its own student's only"), true);
    const QStringList classes = recordClasses(request, record);
    for (const QString &classId : classes) {
        if (!m_store.isMember(classId, found.id))
            return refusedWith(403, QStringLiteral("not a member of this class"), true);
    }
    Response failure;
    if (!keep(request, found.id, classes.value(0), &failure))
        return failure;
    return recordOk(QJsonObject());
}
