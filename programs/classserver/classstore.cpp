#include "classstore.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

Q_LOGGING_CATEGORY(lcStore, "classserver.store")

namespace {

const int kPasswordIterations = 60000;
const int kPasswordHashBytes = 32;
const int kSaltBytes = 16;
const int kTokenBytes = 24;
const qint64 kTokenLifetimeSeconds = 12 * 3600;
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

const char *const kSchema[] = {
        "CREATE TABLE IF NOT EXISTS users(id TEXT PRIMARY KEY, login TEXT UNIQUE NOT NULL, "
        "name TEXT NOT NULL, role TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL, "
        "iterations INTEGER NOT NULL)",
        "CREATE TABLE IF NOT EXISTS classes(id TEXT PRIMARY KEY, title TEXT NOT NULL, "
        "teacher_id TEXT NOT NULL, start_time TEXT, end_time TEXT, status INTEGER NOT NULL, "
        "actual_start_time TEXT, actual_end_time TEXT)",
        "CREATE TABLE IF NOT EXISTS members(class_id TEXT NOT NULL, user_id TEXT NOT NULL, "
        "PRIMARY KEY(class_id, user_id))",
        "CREATE TABLE IF NOT EXISTS class_groups(class_id TEXT NOT NULL, group_id TEXT NOT NULL, "
        "name TEXT NOT NULL, PRIMARY KEY(class_id, group_id))",
        "CREATE TABLE IF NOT EXISTS group_members(class_id TEXT NOT NULL, group_id TEXT NOT NULL, "
        "user_id TEXT NOT NULL, PRIMARY KEY(class_id, user_id))",
        "CREATE TABLE IF NOT EXISTS documents(id INTEGER PRIMARY KEY AUTOINCREMENT, class_id TEXT "
        "NOT NULL, name TEXT NOT NULL, url TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS tokens(digest TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
        "expires_at INTEGER NOT NULL, issued_at INTEGER NOT NULL, broker_line TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS records(id INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT NOT "
        "NULL, path TEXT NOT NULL, user_id TEXT, class_id TEXT, fields TEXT NOT NULL)",
};

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(generator->bounded(256));
    return bytes;
}

QByteArray passwordHash(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
            QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, kPasswordHashBytes);
}

// Tokens are long and random: a plain digest finds them without keeping them.
QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(
            QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Constant time, so that a wrong password's timing tells nothing.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toString(QLatin1String(kTimeFormat)) : QString();
}

QDateTime timeOf(const QVariant &value)
{
    return QDateTime::fromString(value.toString(), QLatin1String(kTimeFormat));
}

} // namespace

ClassStore::ClassStore()
    : m_connection(QUuid::createUuid().toString())
{}

ClassStore::~ClassStore()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool ClassStore::open(const QString &path, QString *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open()) {
        *error = m_db.lastError().text();
        return false;
    }
    for (const char *statement : kSchema) {
        if (!exec(QLatin1String(statement))) {
            *error = QStringLiteral("cannot make the tables of %1").arg(path);
            return false;
        }
    }
    return true;
}

bool ClassStore::exec(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(m_db);
    query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    qCWarning(lcStore).noquote() << "statement failed:" << query.lastError().text();
    return false;
}

bool ClassStore::seed(const QJsonObject &seed, QString *error)
{
    m_db.transaction();
    bool ok = true;
    for (const QJsonValue &entry : seed.value("users").toArray()) {
        const QJsonObject user = entry.toObject();
        const QByteArray salt = randomBytes(kSaltBytes);
        ok = ok && !user.value("id").toString().isEmpty()
             && exec(QStringLiteral("INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?, ?, ?, ?)"),
                     {user.value("id").toString(),
                      user.value("login").toString(),
                      user.value("name").toString(),
                      user.value("role").toString(),
                      salt,
                      passwordHash(user.value("password").toString(), salt, kPasswordIterations),
                      kPasswordIterations});
    }
    const QDateTime now = QDateTime::currentDateTime();
    for (const QJsonValue &entry : seed.value("classes").toArray()) {
        const QJsonObject cls = entry.toObject();
        const QString id = cls.value("id").toString();
        const QDateTime start = now.addSecs(60 * cls.value("startsInMinutes").toInt());
        const QDateTime end = start.addSecs(60 * cls.value("minutes").toInt(60));
        ok = ok && !id.isEmpty()
             && exec(QStringLiteral(
                             "INSERT OR REPLACE INTO classes VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id,
                      cls.value("title").toString(),
                      cls.value("teacher").toString(),
                      timeText(start),
                      timeText(end),
                      int(Waiting),
                      QString(),
                      QString()})
             && exec(QStringLiteral("DELETE FROM members WHERE class_id = ?"), {id});
        QStringList members{cls.value("teacher").toString()};
        for (const QJsonValue &student : cls.value("students").toArray())
            members.append(student.toString());
        for (const QString &member : qAsConst(members))
            ok = ok
                 && exec(QStringLiteral("INSERT OR REPLACE INTO members VALUES(?, ?)"),
                         {id, member});
        ok = ok && seedClassParts(id, cls);
    }
    if (!ok) {
        m_db.rollback();
        *error = QStringLiteral(
                "the seed file has a user or class without an id, or cannot be stored");
        return false;
    }
    return m_db.commit();
}

bool ClassStore::seedClassParts(const QString &classId, const QJsonObject &cls)
{
    bool ok = exec(QStringLiteral("DELETE FROM class_groups WHERE class_id = ?"), {classId})
              && exec(QStringLiteral("DELETE FROM group_members WHERE class_id = ?"), {classId})
              && exec(QStringLiteral("DELETE FROM documents WHERE class_id = ?"), {classId});
    for (const QJsonValue &entry : cls.value("groups").toArray()) {
        const QJsonObject group = entry.toObject();
        const QString groupId = group.value("id").toString();
        ok = ok && !groupId.isEmpty()
             && exec(QStringLiteral("INSERT INTO class_groups VALUES(?, ?, ?)"),
                     {classId, groupId, group.value("name").toString()});
        for (const QJsonValue &student : group.value("students").toArray())
            ok = ok
                 && exec(QStringLiteral("INSERT OR REPLACE INTO group_members VALUES(?, ?, ?)"),
                         {classId, groupId, student.toString()});
    }
    for (const QJsonValue &entry : cls.value("documents").toArray()) {
        const QJsonObject document = entry.toObject();
        ok = ok
             && exec(QStringLiteral("INSERT INTO documents(class_id, name, url) VALUES(?, ?, ?)"),
                     {classId,
                      document.value("name").toString(),
                      document.value("url").toString()});
    }
    return ok;
}

bool ClassStore::checkPassword(const QString &login, const QString &password, User *found)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
            "SELECT id, name, role, salt, hash, iterations FROM users WHERE login = ?"));
    query.addBindValue(login);
    if (!query.exec() || !query.next())
        return false;
    const QByteArray expected = query.value(4).toByteArray();
    if (!sameBytes(passwordHash(password, query.value(3).toByteArray(), query.value(5).toInt()),
                   expected))
        return false;
    *found = {
            query.value(0).toString(), login, query.value(1).toString(), query.value(2).toString()};
    return true;
}

ClassStore::Token ClassStore::newToken()
{
    return {QString::fromLatin1(randomBytes(kTokenBytes)
                                        .toBase64(QByteArray::Base64UrlEncoding
                                                  | QByteArray::OmitTrailingEquals)),
            QDateTime::currentDateTimeUtc().addSecs(kTokenLifetimeSeconds)};
}

void ClassStore::keepToken(const QString &userId, const Token &token, const QByteArray &brokerLine)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    exec(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"), {now.toSecsSinceEpoch()});
    exec(QStringLiteral("INSERT INTO tokens VALUES(?, ?, ?, ?, ?)"),
         {tokenDigest(token.value),
          userId,
          token.expiresAt.toSecsSinceEpoch(),
          now.toMSecsSinceEpoch(),
          QString::fromLatin1(brokerLine)});
}

bool ClassStore::userOfToken(const QString &token, User *found)
{
    if (token.isEmpty())
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT user_id FROM tokens WHERE digest = ? AND expires_at > ?"));
    query.addBindValue(tokenDigest(token));
    query.addBindValue(QDateTime::currentDateTimeUtc().toSecsSinceEpoch());
    return query.exec() && query.next() && user(query.value(0).toString(), found);
}

bool ClassStore::user(const QString &userId, User *found)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT login, name, role FROM users WHERE id = ?"));
    query.addBindValue(userId);
    if (!query.exec() || !query.next())
        return false;
    *found = {userId,
              query.value(0).toString(),
              query.value(1).toString(),
              query.value(2).toString()};
    return true;
}

namespace {

const char kClassColumns[]
        = "SELECT c.id, c.title, c.teacher_id, u.name, c.start_time, c.end_time, "
          "c.status, c.actual_start_time, c.actual_end_time FROM classes c "
          "LEFT JOIN users u ON u.id = c.teacher_id ";

ClassStore::ClassRecord classOf(const QSqlQuery &query)
{
    ClassStore::ClassRecord record;
    record.id = query.value(0).toString();
    record.title = query.value(1).toString();
    record.teacherId = query.value(2).toString();
    record.teacherName = query.value(3).toString();
    record.startTime = timeOf(query.value(4));
    record.endTime = timeOf(query.value(5));
    record.status = query.value(6).toInt();
    record.actualStartTime = timeOf(query.value(7));
    record.actualEndTime = timeOf(query.value(8));
    return record;
}

} // namespace

bool ClassStore::classRecord(const QString &classId, ClassRecord *record)
{
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kClassColumns) + QLatin1String("WHERE c.id = ?"));
    query.addBindValue(classId);
    if (!query.exec() || !query.next())
        return false;
    *record = classOf(query);
    return true;
}

QList<ClassStore::ClassRecord> ClassStore::classesOf(const QString &userId)
{
    QSqlQuery query(m_db);
    query.prepare(QLatin1String(kClassColumns)
                  + QLatin1String("JOIN members m ON m.class_id = c.id WHERE m.user_id = ? "
                                  "ORDER BY c.start_time"));
    query.addBindValue(userId);
    QList<ClassRecord> classes;
    if (query.exec()) {
        while (query.next())
            classes.append(classOf(query));
    }
    return classes;
}

bool ClassStore::isMember(const QString &classId, const QString &userId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM members WHERE class_id = ? AND user_id = ?"));
    query.addBindValue(classId);
    query.addBindValue(userId);
    return query.exec() && query.next();
}

QStringList ClassStore::studentsOf(const QString &classId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT m.user_id FROM members m JOIN classes c ON c.id = "
                                 "m.class_id WHERE m.class_id = ? AND m.user_id <> c.teacher_id"));
    query.addBindValue(classId);
    QStringList students;
    if (query.exec()) {
        while (query.next())
            students.append(query.value(0).toString());
    }
    return students;
}

bool ClassStore::setClassStatus(const QString &classId, int status)
{
    const QString now = timeText(QDateTime::currentDateTime());
    if (status == Ongoing)
        return exec(
                QStringLiteral("UPDATE classes SET status = ?, actual_start_time = ? WHERE id = ?"),
                {status, now, classId});
    if (status == Finished)
        return exec(
                QStringLiteral("UPDATE classes SET status = ?, actual_end_time = ? WHERE id = ?"),
                {status, now, classId});
    return exec(QStringLiteral("UPDATE classes SET status = ? WHERE id = ?"), {status, classId});
}

QList<ClassStore::Group> ClassStore::groupsOf(const QString &classId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
            "SELECT g.group_id, g.name, m.user_id FROM class_groups g LEFT JOIN group_members m "
            "ON m.class_id = g.class_id AND m.group_id = g.group_id WHERE g.class_id = ? "
            "ORDER BY g.group_id, m.user_id"));
    query.addBindValue(classId);
    QList<Group> groups;
    if (!query.exec())
        return groups;
    while (query.next()) {
        const QString groupId = query.value(0).toString();
        if (groups.isEmpty() || groups.last().id != groupId)
            groups.append(Group{groupId, query.value(1).toString(), {}});
        if (!query.value(2).isNull())
            groups.last().memberIds.append(query.value(2).toString());
    }
    return groups;
}

QList<ClassStore::Document> ClassStore::documentsOf(const QString &classId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT name, url FROM documents WHERE class_id = ? ORDER BY id"));
    query.addBindValue(classId);
    QList<Document> documents;
    if (query.exec()) {
        while (query.next())
            documents.append(Document{query.value(0).toString(), query.value(1).toString()});
    }
    return documents;
}

QList<QByteArray> ClassStore::brokerLines()
{
    QSqlQuery query(m_db);
    // The newest live token of each user logs in to the broker.
    query.prepare(QStringLiteral("SELECT broker_line FROM tokens t WHERE expires_at > ? AND "
                                 "issued_at = (SELECT MAX(issued_at) FROM tokens WHERE user_id = "
                                 "t.user_id AND expires_at > ?)"));
    const qint64 now = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
    query.addBindValue(now);
    query.addBindValue(now);
    QList<QByteArray> lines;
    if (query.exec()) {
        while (query.next())
            lines.append(query.value(0).toString().toLatin1());
    }
    return lines;
}

QList<ClassStore::Membership> ClassStore::memberships()
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT u.id, u.role, m.class_id FROM users u LEFT JOIN members m "
                                 "ON m.user_id = u.id ORDER BY u.id"));
    QList<Membership> list;
    if (!query.exec())
        return list;
    while (query.next()) {
        const QString userId = query.value(0).toString();
        if (list.isEmpty() || list.last().userId != userId)
            list.append(Membership{userId, query.value(1).toString(), {}});
        if (!query.value(2).isNull())
            list.last().classIds.append(query.value(2).toString());
    }
    return list;
}

void ClassStore::record(const QString &path,
                        const QString &userId,
                        const QString &classId,
                        const QJsonObject &fields)
{
    exec(QStringLiteral(
                 "INSERT INTO records(at, path, user_id, class_id, fields) VALUES(?, ?, ?, ?, ?)"),
         {timeText(QDateTime::currentDateTime()),
          path,
          userId,
          classId,
          QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact))});
}

QList<QJsonObject> ClassStore::records(const QString &path)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral(
            "SELECT user_id, class_id, fields, at FROM records WHERE path = ? ORDER BY id"));
    query.addBindValue(path);
    QList<QJsonObject> list;
    if (query.exec()) {
        while (query.next())
            list.append(QJsonObject{
                    {"user_id", query.value(0).toString()},
                    {"class_id", query.value(1).toString()},
                    {"fields", QJsonDocument::fromJson(query.value(2).toByteArray()).object()},
                    {"at", query.value(3).toString()}});
    }
    return list;
}
