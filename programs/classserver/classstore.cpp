#include "classstore.h"

#include "workers.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <openssl/evp.h>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcStore, "classserver.store")

namespace {

const int kPasswordIterations = 60000;
const int kPasswordHashBytes = 32;
const int kSaltBytes = 16;
const int kTokenBytes = 24;
const qint64 kTokenLifetimeSeconds = 12 * 3600;
const char kStoredTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// A writer waits this long for another to finish before its write fails.
const char kConnectOptions[] = "QSQLITE_BUSY_TIMEOUT=10000";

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
        "CREATE INDEX IF NOT EXISTS records_of_class ON records(class_id)",
        "CREATE TABLE IF NOT EXISTS strokes(seq INTEGER PRIMARY KEY AUTOINCREMENT, class_id TEXT "
        "NOT NULL, doc_id TEXT NOT NULL, page INTEGER NOT NULL, stroke_id TEXT NOT NULL, body TEXT "
        "NOT NULL, UNIQUE(class_id, doc_id, page, stroke_id))",
        // A room's stroke count is read before every drawing: kept here
        // instead of counted over the room's strokes each time. A replaced
        // stroke is deleted and inserted again (the connection's triggers
        // see the deletion of a replace), so it counts once.
        "CREATE TABLE IF NOT EXISTS stroke_counts(class_id TEXT PRIMARY KEY, count INTEGER NOT "
        "NULL)",
        "CREATE TRIGGER IF NOT EXISTS stroke_added AFTER INSERT ON strokes BEGIN INSERT INTO "
        "stroke_counts VALUES(new.class_id, 1) ON CONFLICT(class_id) DO UPDATE SET count = count "
        "+ 1; END",
        "CREATE TRIGGER IF NOT EXISTS stroke_removed AFTER DELETE ON strokes BEGIN UPDATE "
        "stroke_counts SET count = count - 1 WHERE class_id = old.class_id; END",
        "CREATE TABLE IF NOT EXISTS chat_messages(id INTEGER PRIMARY KEY AUTOINCREMENT, class_id "
        "TEXT NOT NULL, user_id TEXT NOT NULL, at TEXT NOT NULL, text TEXT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS chat_messages_of_class ON chat_messages(class_id, id)",
        "CREATE TABLE IF NOT EXISTS class_notices(class_id TEXT PRIMARY KEY, serial INTEGER NOT "
        "NULL, text TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS class_kinds(class_id TEXT PRIMARY KEY, kind TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS exercise_answers(class_id TEXT NOT NULL, exercise_id TEXT NOT "
        "NULL, user_id TEXT NOT NULL, at TEXT NOT NULL, answer TEXT NOT NULL, "
        "PRIMARY KEY(class_id, exercise_id, user_id))",
        "CREATE TABLE IF NOT EXISTS teacher_settings(teacher_id TEXT NOT NULL, institution_id "
        "TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
        "PRIMARY KEY(teacher_id, institution_id, key))",
};
// Kept beside the records from the first run that knows them on.
const char kTotalsSchema[]
        = "CREATE TABLE record_totals(path TEXT NOT NULL, target_id TEXT NOT NULL, "
          "class_id TEXT, amount INTEGER NOT NULL, PRIMARY KEY(path, target_id))";

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *generator = QRandomGenerator::system();
    for (char &byte : bytes)
        byte = char(generator->bounded(256));
    return bytes;
}

// PBKDF2-HMAC-SHA256; empty when it cannot be derived.
QByteArray passwordHash(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray hash(kPasswordHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(secret.constData(),
                          secret.size(),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(),
                          iterations,
                          EVP_sha256(),
                          hash.size(),
                          reinterpret_cast<unsigned char *>(hash.data()))
        != 1)
        return QByteArray();
    return hash;
}

// A new salt and the hash of the password with it.
QPair<QByteArray, QByteArray> saltedHash(const QString &password)
{
    const QByteArray salt = randomBytes(kSaltBytes);
    return {salt, passwordHash(password, salt, kPasswordIterations)};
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
    return time.isValid() ? time.toString(QLatin1String(kStoredTimeFormat)) : QString();
}

// What a recorded call adds to the totals of its path: rewards
// ("/quon/lesson/<id>/new/award") give each target their "award_num",
// podium and mike turns one each. False for the calls that do not count.
bool countOf(const ClassStore::Call &call, QStringList *targets, int *amount)
{
    const QStringList parts = call.path.split('/', Qt::SkipEmptyParts);
    if (parts.size() < 4 || parts.at(0) != QLatin1String("quon")
        || parts.at(1) != QLatin1String("lesson"))
        return false;
    const QString kind = parts.mid(3).join('/');
    if (kind == QLatin1String("new/award"))
        *amount = call.fields.value("award_num").toString().toInt();
    else if (kind == QLatin1String("podium") || kind == QLatin1String("mike"))
        *amount = 1;
    else
        return false;
    *targets = ClassStore::idList(call.fields.value("target_id").toString());
    return true;
}

// A user from the columns id, login, name and role.
template<typename Rows>
ClassStore::User userOf(const Rows &query)
{
    return {query.value(0).toString(),
            query.value(1).toString(),
            query.value(2).toString(),
            query.value(3).toString()};
}

const char kClassColumns[]
        = "SELECT c.id, c.title, c.teacher_id, u.name, c.start_time, c.end_time, "
          "c.status, c.actual_start_time, c.actual_end_time, k.kind FROM classes c "
          "LEFT JOIN users u ON u.id = c.teacher_id LEFT JOIN class_kinds k ON k.class_id = c.id ";

template<typename Rows>
ClassStore::ClassRecord classOf(const Rows &query)
{
    ClassStore::ClassRecord record;
    record.id = query.value(0).toString();
    record.title = query.value(1).toString();
    record.teacherId = query.value(2).toString();
    record.teacherName = query.value(3).toString();
    record.startTime = query.value(4).toString();
    record.endTime = query.value(5).toString();
    record.status = query.value(6).toInt();
    record.actualStartTime = query.value(7).toString();
    record.actualEndTime = query.value(8).toString();
    record.kind = ClassKind::fromJson(
            QJsonDocument::fromJson(query.value(9).toString().toUtf8()).object());
    return record;
}

} // namespace

// A statement kept prepared on a connection; in use while rows of it are
// being read.
struct ClassStore::Statement
{
    QSqlQuery query;
    bool inUse = false;
};

// One thread's connection, closed in that thread as it ends.
struct ClassStore::Connection
{
    QString name;
    QSqlDatabase db;
    // By their text: a connection runs a few dozen statements over and
    // over, and preparing one costs more than most of them take to run.
    QHash<QString, Statement *> statements;

    ~Connection()
    {
        // Before the database closes, which would leave them unusable.
        qDeleteAll(statements);
        statements.clear();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
};

ClassStore::Rows::Rows(Statement *kept, const QSqlQuery &own)
    : m_kept(kept)
    , m_own(own)
{}

ClassStore::Rows::~Rows()
{
    if (!m_kept)
        return;
    m_kept->query.finish();
    m_kept->inUse = false;
}

ClassStore::Rows::Rows(Rows &&other) noexcept
    : m_kept(other.m_kept)
    , m_own(other.m_own)
{
    other.m_kept = nullptr;
}

QSqlQuery &ClassStore::Rows::query() const
{
    return m_kept ? m_kept->query : m_own;
}

ClassStore::ClassStore()
    : m_connectionPrefix(QUuid::createUuid().toString())
{
    // SQLite counts every allocation of the process under one lock unless
    // told not to before its first connection: the requests' threads, each
    // with its connection, would queue on it for every value they read.
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    if (!uncounted)
        qCDebug(lcStore) << "SQLite counts its allocations under a lock";
}

ClassStore::~ClassStore()
{
    if (m_connections.hasLocalData())
        m_connections.setLocalData(nullptr);
}

ClassStore::Connection *ClassStore::connection()
{
    if (!m_connections.hasLocalData()) {
        auto *connection = new Connection;
        connection->name = QStringLiteral("%1-%2")
                                   .arg(m_connectionPrefix)
                                   .arg(m_connectionCount.fetchAndAddRelaxed(1));
        connection->db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection->name);
        connection->db.setDatabaseName(m_path);
        connection->db.setConnectOptions(QLatin1String(kConnectOptions));
        m_connections.setLocalData(connection);
        if (!connection->db.open())
            qCWarning(lcStore).noquote()
                    << "cannot open" << m_path << connection->db.lastError().text();
        // With the log written ahead, a commit is durable once the
        // operating system has it: a killed process loses nothing.
        else if (!exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
            qCWarning(lcStore) << "the store's writes are synchronous in full";
        // The stroke counts' trigger sees the row a replace deletes.
        if (connection->db.isOpen() && !exec(QStringLiteral("PRAGMA recursive_triggers = ON")))
            qCWarning(lcStore) << "the rooms' stroke counts miss replaced strokes";
    }
    return m_connections.localData();
}

QSqlDatabase ClassStore::db()
{
    return connection()->db;
}

bool ClassStore::open(const QString &path, QString *error)
{
    m_path = path;
    if (!db().isOpen()) {
        *error = db().lastError().text();
        return false;
    }
    if (firstValue(QStringLiteral("PRAGMA journal_mode = WAL")) != QLatin1String("wal")) {
        *error = QStringLiteral("cannot write %1 ahead of time").arg(path);
        return false;
    }
    const bool totalsKept
            = firstValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'record_totals'"))
                      .isValid();
    const bool strokesCounted
            = firstValue(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'stroke_counts'"))
                      .isValid();
    for (const char *statement : kSchema) {
        if (!exec(QLatin1String(statement))) {
            *error = QStringLiteral("cannot make the tables of %1").arg(path);
            return false;
        }
    }
    if (!strokesCounted
        && !exec(QStringLiteral("INSERT INTO stroke_counts SELECT class_id, COUNT(*) FROM strokes "
                                "GROUP BY class_id"))) {
        *error = QStringLiteral("cannot count the strokes kept in %1").arg(path);
        return false;
    }
    if (!totalsKept && !countRecordedCalls()) {
        *error = QStringLiteral("cannot count the calls recorded in %1").arg(path);
        return false;
    }
    return true;
}

// The totals of the calls a store recorded before it kept totals.
bool ClassStore::countRecordedCalls()
{
    return inTransaction([this] {
        if (!exec(QLatin1String(kTotalsSchema)))
            return false;
        Rows query = run(QStringLiteral("SELECT path, class_id, fields FROM records"));
        if (!query.isActive())
            return false;
        QHash<QPair<QString, QString>, int> totals;
        QHash<QPair<QString, QString>, QString> classes;
        while (query.next()) {
            const Call call{query.value(0).toString(),
                            QString(),
                            query.value(1).toString(),
                            QJsonDocument::fromJson(query.value(2).toByteArray()).object()};
            QStringList targets;
            int amount = 0;
            if (!countOf(call, &targets, &amount))
                continue;
            for (const QString &target : qAsConst(targets)) {
                totals[{call.path, target}] += amount;
                classes.insert({call.path, target}, call.classId);
            }
        }
        for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
            if (!exec(QStringLiteral("INSERT INTO record_totals VALUES(?, ?, ?, ?)"),
                      {it.key().first, it.key().second, classes.value(it.key()), it.value()}))
                return false;
        }
        return true;
    });
}

QVariant ClassStore::firstValue(const QString &statement)
{
    Rows query = run(statement);
    return query.next() ? query.value(0) : QVariant();
}

ClassStore::Rows ClassStore::run(const QString &statement, const QVariantList &values)
{
    Connection *const thread = connection();
    Statement *kept = thread->statements.value(statement);
    QSqlQuery query;
    if (kept && !kept->inUse) {
        query = kept->query;
    } else {
        query = QSqlQuery(thread->db);
        // Rows are read once, in order: none is kept for going back.
        query.setForwardOnly(true);
        if (!query.prepare(statement)) {
            qCWarning(lcStore).noquote() << "statement failed:" << query.lastError().text();
            return Rows(nullptr, query);
        }
        // A statement run again while its rows are read gets a copy of its own.
        if (!kept) {
            kept = new Statement{query};
            thread->statements.insert(statement, kept);
        } else {
            kept = nullptr;
        }
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (kept)
        kept->inUse = true;
    Rows rows(kept, query);
    if (!query.exec()) {
        qCWarning(lcStore).noquote() << "statement failed:" << query.lastError().text();
        return rows;
    }
    // A connection's settings change nothing of what the file holds.
    if (!query.isSelect() && !statement.startsWith(QLatin1String("PRAGMA")))
        m_writeCount.fetchAndAddRelease(1);
    return rows;
}

bool ClassStore::exec(const QString &statement, const QVariantList &values)
{
    return run(statement, values).isActive();
}

bool ClassStore::inTransaction(const std::function<bool()> &writes)
{
    // Taking the write lock first: a reader turning writer could not wait.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (writes() && exec(QStringLiteral("COMMIT")))
        return true;
    exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool ClassStore::seed(const QJsonObject &seed, QString *error)
{
    // Every class's kind is checked before anything is written: a seed
    // with a kind the client does not know is refused whole.
    QHash<QString, ClassKind> kinds;
    for (const QJsonValue &entry : seed.value("classes").toArray()) {
        ClassKind kind;
        if (!ClassKind::fromSeed(entry.toObject(), &kind, error))
            return false;
        kinds.insert(entry.toObject().value("id").toString(), kind);
    }
    const QJsonArray users = seed.value("users").toArray();
    std::vector<QString> passwords;
    for (const QJsonValue &user : users)
        passwords.push_back(user.toObject().value("password").toString());
    // Hashed before the transaction, on every core: each costs tens of
    // milliseconds.
    std::vector<QPair<QByteArray, QByteArray>> saltsAndHashes(passwords.size());
    {
        Workers hashing(QStringLiteral("seed"), QThread::idealThreadCount());
        for (size_t i = 0; i < passwords.size(); ++i)
            hashing.run([&passwords, &saltsAndHashes, i] {
                saltsAndHashes[i] = saltedHash(passwords[i]);
            });
    }
    const bool ok = inTransaction([&] {
        for (int i = 0; i < users.size(); ++i) {
            const QJsonObject user = users.at(i).toObject();
            if (user.value("id").toString().isEmpty() || saltsAndHashes[size_t(i)].second.isEmpty()
                || !exec(QStringLiteral("INSERT OR REPLACE INTO users VALUES(?, ?, ?, ?, ?, ?, ?)"),
                         {user.value("id").toString(),
                          user.value("login").toString(),
                          user.value("name").toString(),
                          user.value("role").toString(),
                          saltsAndHashes[size_t(i)].first,
                          saltsAndHashes[size_t(i)].second,
                          kPasswordIterations}))
                return false;
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (const QJsonValue &entry : seed.value("classes").toArray()) {
            const QJsonObject cls = entry.toObject();
            if (!seedClass(cls, kinds.value(cls.value("id").toString()), now))
                return false;
        }
        return true;
    });
    if (!ok)
        *error = QStringLiteral(
                "the seed file has a user or class without an id, or cannot be stored");
    return ok;
}

// A class renewed: its times from now, its members, and none of its records.
bool ClassStore::seedClass(const QJsonObject &cls, const ClassKind &kind, const QDateTime &now)
{
    const QString id = cls.value("id").toString();
    const QDateTime start = now.addSecs(60 * cls.value("startsInMinutes").toInt());
    const QDateTime end = start.addSecs(60 * cls.value("minutes").toInt(60));
    const bool finished = cls.value("finished").toBool();
    bool ok = !id.isEmpty()
              && exec(QStringLiteral(
                              "INSERT OR REPLACE INTO classes VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
                      {id,
                       cls.value("title").toString(),
                       cls.value("teacher").toString(),
                       timeText(start),
                       timeText(end),
                       int(finished ? Finished : Waiting),
                       finished ? timeText(start) : QString(),
                       finished ? timeText(end) : QString()})
              && exec(QStringLiteral("INSERT OR REPLACE INTO class_kinds VALUES(?, ?)"),
                      {id,
                       QString::fromUtf8(
                               QJsonDocument(kind.toJson()).toJson(QJsonDocument::Compact))})
              && exec(QStringLiteral("DELETE FROM members WHERE class_id = ?"), {id})
              && exec(QStringLiteral("DELETE FROM records WHERE class_id = ?"), {id})
              && exec(QStringLiteral("DELETE FROM strokes WHERE class_id = ?"), {id})
              && exec(QStringLiteral("DELETE FROM record_totals WHERE class_id = ?"), {id})
              && exec(QStringLiteral("DELETE FROM chat_messages WHERE class_id = ?"), {id})
              && exec(QStringLiteral("DELETE FROM exercise_answers WHERE class_id = ?"), {id});
    QStringList members{cls.value("teacher").toString()};
    for (const QJsonValue &student : cls.value("students").toArray())
        members.append(student.toString());
    for (const QJsonValue &assistant : cls.value("assistants").toArray())
        members.append(assistant.toString());
    for (const QString &member : qAsConst(members))
        ok = ok
             && exec(QStringLiteral("INSERT OR REPLACE INTO members VALUES(?, ?)"), {id, member});
    return ok && seedClassParts(id, cls);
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

ClassStore::Check
ClassStore::checkPassword(const QString &login, const QString &password, User *found)
{
    // Hashed against when the log-in is unknown.
    static const QByteArray unknownSalt = randomBytes(kSaltBytes);
    Rows query = run(
            QStringLiteral(
                    "SELECT id, name, role, salt, hash, iterations FROM users WHERE login = ?"),
            {login});
    if (!query.isActive())
        return Check::Failed;
    if (!query.next()) {
        passwordHash(password, unknownSalt, kPasswordIterations);
        return Check::Refused;
    }
    const QByteArray expected = query.value(4).toByteArray();
    if (!sameBytes(passwordHash(password, query.value(3).toByteArray(), query.value(5).toInt()),
                   expected))
        return Check::Refused;
    *found = {
            query.value(0).toString(), login, query.value(1).toString(), query.value(2).toString()};
    return Check::Accepted;
}

ClassStore::Token ClassStore::newToken()
{
    return {QString::fromLatin1(randomBytes(kTokenBytes)
                                        .toBase64(QByteArray::Base64UrlEncoding
                                                  | QByteArray::OmitTrailingEquals)),
            QDateTime::currentDateTimeUtc().addSecs(kTokenLifetimeSeconds)};
}

bool ClassStore::keepToken(const QString &userId,
                           const Token &token,
                           const QByteArray &brokerLine,
                           const QString &replaced)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString replacedDigest = replaced.isEmpty() ? QString() : tokenDigest(replaced);
    return inTransaction([&] {
        return exec(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"),
                    {now.toSecsSinceEpoch()})
               && exec(QStringLiteral("INSERT INTO tokens SELECT ?, ?, ?, COALESCE((SELECT "
                                      "issued_at FROM tokens WHERE digest = ? AND user_id = ?), "
                                      "?), ?"),
                       {tokenDigest(token.value),
                        userId,
                        token.expiresAt.toSecsSinceEpoch(),
                        replacedDigest,
                        userId,
                        now.toMSecsSinceEpoch(),
                        QString::fromLatin1(brokerLine)})
               && exec(QStringLiteral("DELETE FROM tokens WHERE digest = ? AND user_id = ?"),
                       {replacedDigest, userId});
    });
}

bool ClassStore::userOfToken(const QString &token, User *found)
{
    if (token.isEmpty())
        return false;
    Rows query = run(
            QStringLiteral("SELECT u.id, u.login, u.name, u.role FROM tokens t JOIN users u ON "
                           "u.id = t.user_id WHERE t.digest = ? AND t.expires_at > ?"),
            {tokenDigest(token), QDateTime::currentDateTimeUtc().toSecsSinceEpoch()});
    if (!query.next())
        return false;
    *found = userOf(query);
    return true;
}

bool ClassStore::user(const QString &userId, User *found)
{
    Rows query
            = run(QStringLiteral("SELECT id, login, name, role FROM users WHERE id = ?"), {userId});
    if (!query.next())
        return false;
    *found = userOf(query);
    return true;
}

bool ClassStore::classRecord(const QString &classId, ClassRecord *record)
{
    Rows query = run(QLatin1String(kClassColumns) + QLatin1String("WHERE c.id = ?"), {classId});
    if (!query.next())
        return false;
    *record = classOf(query);
    return true;
}

QList<ClassStore::ClassRecord> ClassStore::classesOf(const QString &userId)
{
    Rows query = run(QLatin1String(kClassColumns)
                             + QLatin1String("JOIN members m ON m.class_id = c.id WHERE "
                                             "m.user_id = ? ORDER BY c.start_time"),
                     {userId});
    QList<ClassRecord> classes;
    while (query.next())
        classes.append(classOf(query));
    return classes;
}

bool ClassStore::keepStrokes(const QString &classId,
                             const QString &docId,
                             int page,
                             const QList<QPair<QString, QByteArray>> &strokes)
{
    return inTransaction([&] {
        for (const auto &stroke : strokes) {
            if (!exec(QStringLiteral("INSERT OR REPLACE INTO strokes(class_id, doc_id, page, "
                                     "stroke_id, body) VALUES(?, ?, ?, ?, ?)"),
                      {classId, docId, page, stroke.first, QString::fromUtf8(stroke.second)}))
                return false;
        }
        return true;
    });
}

bool ClassStore::removeStrokes(const QString &classId,
                               const QString &docId,
                               int page,
                               const QStringList &ids)
{
    return inTransaction([&] {
        for (const QString &id : ids) {
            if (!exec(QStringLiteral("DELETE FROM strokes WHERE class_id = ? AND doc_id = ? AND "
                                     "page = ? AND stroke_id = ?"),
                      {classId, docId, page, id}))
                return false;
        }
        return true;
    });
}

QList<ClassStore::StoredStroke> ClassStore::strokesOf(const QString &classId)
{
    QList<StoredStroke> strokes;
    Rows query = run(QStringLiteral("SELECT doc_id, page, body FROM strokes WHERE class_id = "
                                    "? ORDER BY doc_id, page, seq"),
                     {classId});
    while (query.next())
        strokes.append({query.value(0).toString(),
                        query.value(1).toInt(),
                        query.value(2).toString().toUtf8()});
    return strokes;
}

int ClassStore::strokeCount(const QString &classId)
{
    Rows query
            = run(QStringLiteral("SELECT count FROM stroke_counts WHERE class_id = ?"), {classId});
    return query.next() ? query.value(0).toInt() : 0;
}

bool ClassStore::keepChatMessage(const QString &classId,
                                 const QString &userId,
                                 const QString &text,
                                 int keptPerClass,
                                 qint64 *id)
{
    return inTransaction([&] {
        Rows insert = run(QStringLiteral("INSERT INTO chat_messages(class_id, user_id, at, "
                                         "text) VALUES(?, ?, ?, ?)"),
                          {classId, userId, timeText(QDateTime::currentDateTime()), text});
        if (!insert.isActive())
            return false;
        *id = insert.lastInsertId().toLongLong();
        // The oldest go once the class holds more than it keeps. Counted in
        // the class's own messages: ids rise across every class.
        return exec(QStringLiteral("DELETE FROM chat_messages WHERE class_id = ? AND id <= "
                                   "(SELECT id FROM chat_messages WHERE class_id = ? ORDER BY id "
                                   "DESC LIMIT 1 OFFSET ?)"),
                    {classId, classId, keptPerClass});
    });
}

QList<ClassStore::ChatMessage>
ClassStore::chatMessagesOf(const QString &classId, qint64 afterId, int limit)
{
    QList<ChatMessage> messages;
    Rows query = run(QStringLiteral("SELECT m.id, m.user_id, COALESCE(u.name, ''), "
                                    "COALESCE(u.role, ''), m.at, m.text FROM chat_messages m "
                                    "LEFT JOIN users u ON u.id = m.user_id WHERE m.class_id "
                                    "= ? AND m.id > ? ORDER BY m.id LIMIT ?"),
                     {classId, afterId, limit});
    while (query.next())
        messages.append({query.value(0).toLongLong(),
                         query.value(1).toString(),
                         query.value(2).toString(),
                         query.value(3).toString(),
                         query.value(4).toString(),
                         query.value(5).toString()});
    return messages;
}

bool ClassStore::keepNotice(const QString &classId, const QString &text, qint64 *serial)
{
    return inTransaction([&] {
        if (!exec(QStringLiteral("INSERT INTO class_notices(class_id, serial, text) VALUES(?, 1, "
                                 "?) ON CONFLICT(class_id) DO UPDATE SET serial = serial + 1, "
                                 "text = excluded.text"),
                  {classId, text}))
            return false;
        *serial = noticeOf(classId).serial;
        return *serial > 0;
    });
}

ClassStore::ClassNotice ClassStore::noticeOf(const QString &classId)
{
    Rows query = run(QStringLiteral("SELECT serial, text FROM class_notices WHERE class_id = ?"),
                     {classId});
    if (!query.next())
        return {};
    return {query.value(0).toLongLong(), query.value(1).toString()};
}

bool ClassStore::keepExerciseAnswer(const QString &classId,
                                    const QString &exerciseId,
                                    const QString &userId,
                                    const QString &answer,
                                    int keptPerStudent)
{
    return inTransaction([&] {
        // A student's later answer to the same exercise replaces the earlier.
        return exec(QStringLiteral("INSERT OR REPLACE INTO exercise_answers VALUES(?, ?, ?, ?, ?)"),
                    {classId, exerciseId, userId, timeText(QDateTime::currentDateTime()), answer})
               // The student's oldest answers go once it has more than it keeps.
               && exec(QStringLiteral("DELETE FROM exercise_answers WHERE rowid IN (SELECT rowid "
                                      "FROM exercise_answers WHERE class_id = ? AND user_id = ? "
                                      "ORDER BY rowid DESC LIMIT -1 OFFSET ?)"),
                       {classId, userId, keptPerStudent});
    });
}

QList<ClassStore::ExerciseAnswer> ClassStore::exerciseAnswersOf(const QString &classId,
                                                                const QString &exerciseId)
{
    QList<ExerciseAnswer> answers;
    Rows query = run(QStringLiteral("SELECT a.user_id, COALESCE(u.name, ''), a.at, a.answer "
                                    "FROM exercise_answers a LEFT JOIN users u ON u.id = "
                                    "a.user_id WHERE a.class_id = ? AND a.exercise_id = ? "
                                    "ORDER BY a.rowid"),
                     {classId, exerciseId});
    while (query.next())
        answers.append({query.value(0).toString(),
                        query.value(1).toString(),
                        query.value(2).toString(),
                        query.value(3).toString()});
    return answers;
}

bool ClassStore::keepTeacherSetting(const QString &teacherId,
                                    const QString &institutionId,
                                    const QString &key,
                                    const QString &value)
{
    return exec(QStringLiteral("INSERT OR REPLACE INTO teacher_settings VALUES(?, ?, ?, ?)"),
                {teacherId, institutionId, key, value});
}

QJsonObject ClassStore::teacherSettingsOf(const QString &teacherId, const QString &institutionId)
{
    QJsonObject settings;
    Rows query = run(QStringLiteral("SELECT key, value FROM teacher_settings WHERE teacher_id = ? "
                                    "AND institution_id = ?"),
                     {teacherId, institutionId});
    while (query.next())
        settings.insert(query.value(0).toString(), query.value(1).toString());
    return settings;
}

bool ClassStore::isMember(const QString &classId, const QString &userId)
{
    return run(QStringLiteral("SELECT 1 FROM members WHERE class_id = ? AND user_id = ?"),
               {classId, userId})
            .next();
}

QList<ClassStore::User> ClassStore::studentsOf(const QString &classId)
{
    Rows query = run(
            QStringLiteral(
                    "SELECT u.id, u.login, u.name, u.role FROM members m JOIN classes c ON "
                    "c.id = m.class_id JOIN users u ON u.id = m.user_id WHERE m.class_id = "
                    "? AND m.user_id <> c.teacher_id AND u.role <> 'assistant' ORDER BY u.id"),
            {classId});
    QList<User> students;
    while (query.next())
        students.append(userOf(query));
    return students;
}

bool ClassStore::setClassStatus(const QString &classId, int status, const Call &call)
{
    const QString now = timeText(QDateTime::currentDateTime());
    const QString timeColumn = status == Ongoing    ? QStringLiteral(", actual_start_time = ?")
                               : status == Finished ? QStringLiteral(", actual_end_time = ?")
                                                    : QString();
    QVariantList values{status};
    if (!timeColumn.isEmpty())
        values.append(now);
    values.append(classId);
    return inTransaction([&] {
        return exec(QStringLiteral("UPDATE classes SET status = ?%1 WHERE id = ?").arg(timeColumn),
                    values)
               && insertRecord(call);
    });
}

bool ClassStore::setClassKind(const QString &classId, const ClassKind &kind, const Call &call)
{
    return inTransaction([&] {
        return exec(QStringLiteral("INSERT OR REPLACE INTO class_kinds VALUES(?, ?)"),
                    {classId,
                     QString::fromUtf8(
                             QJsonDocument(kind.toJson()).toJson(QJsonDocument::Compact))})
               && insertRecord(call);
    });
}

QList<ClassStore::Group> ClassStore::groupsOf(const QString &classId)
{
    Rows query = run(
            QStringLiteral("SELECT g.group_id, g.name, m.user_id FROM class_groups g LEFT JOIN "
                           "group_members m ON m.class_id = g.class_id AND m.group_id = g.group_id "
                           "WHERE g.class_id = ? ORDER BY g.group_id, m.user_id"),
            {classId});
    QList<Group> groups;
    while (query.next()) {
        const QString groupId = query.value(0).toString();
        if (groups.isEmpty() || groups.last().id != groupId)
            groups.append(Group{groupId, query.value(1).toString(), {}});
        if (!query.value(2).isNull())
            groups.last().memberIds.append(query.value(2).toString());
    }
    return groups;
}

bool ClassStore::replaceGroups(const QString &classId, const QList<Group> &groups)
{
    return inTransaction([this, &classId, &groups] {
        bool ok = exec(QStringLiteral("DELETE FROM class_groups WHERE class_id = ?"), {classId})
                  && exec(QStringLiteral("DELETE FROM group_members WHERE class_id = ?"),
                          {classId});
        for (const Group &group : groups) {
            ok = ok
                 && exec(QStringLiteral("INSERT INTO class_groups VALUES(?, ?, ?)"),
                         {classId, group.id, group.name});
            for (const QString &memberId : group.memberIds)
                ok = ok
                     && exec(QStringLiteral("INSERT OR REPLACE INTO group_members VALUES(?, ?, ?)"),
                             {classId, group.id, memberId});
        }
        return ok;
    });
}

QStringList ClassStore::documentUrls()
{
    Rows query = run(QStringLiteral("SELECT DISTINCT url FROM documents"), {});
    QStringList urls;
    while (query.next())
        urls << query.value(0).toString();
    return urls;
}

QList<ClassStore::Document> ClassStore::documentsOf(const QString &classId)
{
    Rows query
            = run(QStringLiteral("SELECT name, url FROM documents WHERE class_id = ? ORDER BY id"),
                  {classId});
    QList<Document> documents;
    while (query.next())
        documents.append(Document{query.value(0).toString(), query.value(1).toString()});
    return documents;
}

QList<QByteArray> ClassStore::brokerLines()
{
    // The newest live token of each user logs in to the broker.
    const qint64 now = QDateTime::currentDateTimeUtc().toSecsSinceEpoch();
    Rows query = run(QStringLiteral("SELECT broker_line FROM tokens t WHERE expires_at > ? "
                                    "AND issued_at = (SELECT MAX(issued_at) FROM tokens "
                                    "WHERE user_id = t.user_id AND expires_at > ?)"),
                     {now, now});
    QList<QByteArray> lines;
    while (query.next())
        lines.append(query.value(0).toString().toLatin1());
    return lines;
}

QList<ClassStore::Membership> ClassStore::memberships()
{
    Rows query = run(QStringLiteral("SELECT u.id, u.role, m.class_id FROM users u LEFT JOIN "
                                    "members m ON m.user_id = u.id ORDER BY u.id"));
    QList<Membership> list;
    while (query.next()) {
        const QString userId = query.value(0).toString();
        if (list.isEmpty() || list.last().userId != userId)
            list.append(Membership{userId, query.value(1).toString(), {}});
        if (!query.value(2).isNull())
            list.last().classIds.append(query.value(2).toString());
    }
    return list;
}

bool ClassStore::record(const Call &call)
{
    return inTransaction([&] { return insertRecord(call); });
}

// Within a transaction: the record and what it adds to its path's totals.
bool ClassStore::insertRecord(const Call &call)
{
    if (!exec(QStringLiteral("INSERT INTO records(at, path, user_id, class_id, fields) VALUES(?, "
                             "?, ?, ?, ?)"),
              {timeText(QDateTime::currentDateTime()),
               call.path,
               call.userId,
               call.classId,
               QString::fromUtf8(QJsonDocument(call.fields).toJson(QJsonDocument::Compact))}))
        return false;
    QStringList targets;
    int amount = 0;
    if (!countOf(call, &targets, &amount))
        return true;
    for (const QString &target : qAsConst(targets)) {
        if (!exec(QStringLiteral("INSERT INTO record_totals VALUES(?, ?, ?, ?) ON CONFLICT(path, "
                                 "target_id) DO UPDATE SET amount = amount + excluded.amount"),
                  {call.path, target, call.classId, amount}))
            return false;
    }
    return true;
}

QHash<QString, int> ClassStore::totals(const QString &path)
{
    Rows query = run(QStringLiteral("SELECT target_id, amount FROM record_totals WHERE path = ?"),
                     {path});
    QHash<QString, int> totals;
    while (query.next())
        totals.insert(query.value(0).toString(), query.value(1).toInt());
    return totals;
}

QList<ClassStore::RecordedCall> ClassStore::callsOf(const QString &path, const QString &classId)
{
    Rows query = run(QStringLiteral("SELECT r.user_id, COALESCE(u.name, ''), r.fields FROM records "
                                    "r LEFT JOIN users u ON u.id = r.user_id WHERE r.class_id = ? "
                                    "AND r.path = ? ORDER BY r.id"),
                     {classId, path});
    QList<RecordedCall> calls;
    while (query.next())
        calls.append({query.value(0).toString(),
                      query.value(1).toString(),
                      QJsonDocument::fromJson(query.value(2).toString().toUtf8()).object()});
    return calls;
}

QStringList ClassStore::idList(const QString &joined)
{
    QStringList ids;
    for (const QString &id : joined.split(',', Qt::SkipEmptyParts)) {
        if (!id.trimmed().isEmpty())
            ids.append(id.trimmed());
    }
    return ids;
}
