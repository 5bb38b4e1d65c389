#pragma once

#include "classkind.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThreadStorage>

#include <functional>

/*
 * The server's state in one SQLite file: users (passwords as salted PBKDF2
 * hashes), classes, who belongs to which class, the tokens given out (kept
 * as digests, with an expiry), a record of every call the server keeps no
 * other state for, and the totals of the calls that count (rewards, podium
 * and mike turns), kept as the calls are recorded. Every statement binds
 * its values.
 *
 * Any thread may call it: each thread gets a connection of its own, opened
 * on its first call and closed when the thread ends. The file is written
 * ahead (WAL): readers never wait for a writer, and a write that returned
 * survives the process being killed.
 */
class ClassStore
{
public:
    // Class status numbers as the class records carry them.
    enum ClassStatus { Waiting = 0, Ongoing = 1, Finished = 2, Expired = 3 };

    struct User
    {
        QString id;
        QString login;
        QString name;
        QString role; // "teacher", "student" or "assistant"
    };

    struct ClassRecord
    {
        QString id;
        QString title;
        QString teacherId;
        QString teacherName;
        // Times as the records carry them ("yyyy-MM-dd hh:mm:ss", local),
        // empty when not yet.
        QString startTime;
        QString endTime;
        int status = Waiting;
        QString actualStartTime;
        QString actualEndTime;
        ClassKind kind;
    };

    struct Token
    {
        QString value;
        QDateTime expiresAt;
    };

    // One call the server keeps a record of.
    struct Call
    {
        QString path;
        QString userId;
        QString classId;
        QJsonObject fields;
    };

    enum class Check { Accepted, Refused, Failed };

    ClassStore();
    // After every thread that used it, but the one destroying it, has ended.
    ~ClassStore();

    ClassStore(const ClassStore &) = delete;
    ClassStore &operator=(const ClassStore &) = delete;

    bool open(const QString &path, QString *error);
    // Users and classes of a seed file ({"users": [...], "classes": [...]}),
    // replacing those with the same ids; class times count from now, and a
    // renewed class starts without records. A class may name its groups,
    // its documents and its kind (ClassKind); one marked "finished" is over,
    // its actual times its scheduled ones.
    bool seed(const QJsonObject &seed, QString *error);

    // Whether these are a user's log-in and password. An unknown log-in
    // costs as much as a known one, so that the time does not tell them apart.
    Check checkPassword(const QString &login, const QString &password, User *user);
    // A new random token and its expiry, not yet kept.
    static Token newToken();
    // Keeps the token's digest for the user, with the broker's password line.
    // A token that replaces another of the user's (a refresh) takes its place
    // and its issue time: a sign-in made after the replaced one stays the
    // newer, the one the broker takes.
    bool keepToken(const QString &userId,
                   const Token &token,
                   const QByteArray &brokerLine,
                   const QString &replaced = {});
    // The user of a token that has not expired.
    bool userOfToken(const QString &token, User *user);
    bool user(const QString &userId, User *user);

    bool classRecord(const QString &classId, ClassRecord *record);
    QList<ClassRecord> classesOf(const QString &userId);
    bool isMember(const QString &classId, const QString &userId);
    // The class's students (its members but its teacher and assistants), in
    // id order.
    QList<User> studentsOf(const QString &classId);
    // The new status and the call that set it, together or not at all.
    bool setClassStatus(const QString &classId, int status, const Call &call);
    // The class's kind with the line it runs on now, and the call that
    // moved it there, together or not at all.
    bool setClassKind(const QString &classId, const ClassKind &kind, const Call &call);

    // A class's groups, in id order, with their members' ids.
    struct Group
    {
        QString id;
        QString name;
        QStringList memberIds;
    };
    QList<Group> groupsOf(const QString &classId);
    // The class's groups become these, all or nothing. A user is in one
    // group at most: a later group that lists a user again takes it.
    bool replaceGroups(const QString &classId, const QList<Group> &groups);
    // The class's documents in the cloud box, in the seed's order.
    struct Document
    {
        QString name;
        QString url;
    };
    QList<Document> documentsOf(const QString &classId);
    // The address of every class's documents, each once.
    QStringList documentUrls();

    // The broker's password lines of the newest live token of every user.
    QList<QByteArray> brokerLines();
    // Every user with the rooms of its classes.
    struct Membership
    {
        QString userId;
        QString role;
        QStringList classIds;
    };
    QList<Membership> memberships();

    // The whiteboard strokes of a class, per document and page, each kept
    // as the wire's JSON text under its id; a stroke kept again replaces
    // the one of that id.
    struct StoredStroke
    {
        QString docId;
        int page = 0;
        QByteArray body;
    };
    bool keepStrokes(const QString &classId,
                     const QString &docId,
                     int page,
                     const QList<QPair<QString, QByteArray>> &strokes);
    bool
    removeStrokes(const QString &classId, const QString &docId, int page, const QStringList &ids);
    // In document, page and drawing order.
    QList<StoredStroke> strokesOf(const QString &classId);
    int strokeCount(const QString &classId);

    // The class's chat: each message under a rising id with its sender and
    // time; a class keeps its newest keptPerClass messages.
    struct ChatMessage
    {
        qint64 id = 0;
        QString userId;
        QString userName;
        QString role;
        QString at;
        QString text;
    };
    bool keepChatMessage(const QString &classId,
                         const QString &userId,
                         const QString &text,
                         int keptPerClass,
                         qint64 *id);
    // The messages after afterId, oldest first, at most limit of them.
    QList<ChatMessage> chatMessagesOf(const QString &classId, qint64 afterId, int limit);

    // The class's notice, as its teacher published it last; serial counts
    // the publications (0: none yet), so that pages see each one once.
    struct ClassNotice
    {
        qint64 serial = 0;
        QString text;
    };
    bool keepNotice(const QString &classId, const QString &text, qint64 *serial);
    ClassNotice noticeOf(const QString &classId);

    // The students' answers to the exercises handed out in a class: one per
    // student and exercise (the last one given), at most keptPerStudent of a
    // student's in a class.
    struct ExerciseAnswer
    {
        QString userId;
        QString userName;
        QString at;
        QString answer;
    };
    bool keepExerciseAnswer(const QString &classId,
                            const QString &exerciseId,
                            const QString &userId,
                            const QString &answer,
                            int keptPerStudent);
    // In the order they came.
    QList<ExerciseAnswer> exerciseAnswersOf(const QString &classId, const QString &exerciseId);

    // A teacher's settings in an institution, one value per key, the last
    // one kept; read back as an object of texts (nothing set: empty).
    bool keepTeacherSetting(const QString &teacherId,
                            const QString &institutionId,
                            const QString &key,
                            const QString &value);
    QJsonObject teacherSettingsOf(const QString &teacherId, const QString &institutionId);

    // Records the call, and adds it to the totals of its path when it counts.
    bool record(const Call &call);
    // What the recorded calls of a path gave each target.
    QHash<QString, int> totals(const QString &path);
    // The calls of a path recorded for a class, oldest first, each with the
    // name of the user who made it (empty for an unknown user).
    struct RecordedCall
    {
        QString userId;
        QString userName;
        QJsonObject fields;
    };
    QList<RecordedCall> callsOf(const QString &path, const QString &classId);

    // A comma-joined list of ids, without blanks.
    static QStringList idList(const QString &joined);

    // Rises after every write any thread made, once it is committed: what
    // was read from the store before it rose may be out of date.
    quint64 writeCount() const { return m_writeCount.loadAcquire(); }

private:
    struct Connection;

    // The rows of a statement run on this thread's connection. The statement
    // is kept prepared for the next run of the same text, and reset as the
    // rows go: a statement left stepping would hold its read open, and this
    // thread would not see what others wrote since.
    struct Statement;
    class Rows
    {
    public:
        Rows(Statement *kept, const QSqlQuery &own);
        ~Rows();
        Rows(Rows &&other) noexcept;
        Rows(const Rows &) = delete;
        Rows &operator=(const Rows &) = delete;
        Rows &operator=(Rows &&) = delete;

        bool isActive() const { return query().isActive(); }
        bool next() { return query().next(); }
        QVariant value(int column) const { return query().value(column); }
        QVariant lastInsertId() const { return query().lastInsertId(); }

    private:
        QSqlQuery &query() const;

        Statement *m_kept;
        mutable QSqlQuery m_own;
    };

    Connection *connection();
    QSqlDatabase db();
    // The statement prepared with its values and run, its rows read forward
    // only; not active (and the failure logged) when it failed.
    Rows run(const QString &statement, const QVariantList &values = {});
    bool exec(const QString &statement, const QVariantList &values = {});
    // The first column of the first row of a statement without values.
    QVariant firstValue(const QString &statement);
    // Runs the writes as one transaction; false (and nothing written) when
    // one of them fails.
    bool inTransaction(const std::function<bool()> &writes);
    bool insertRecord(const Call &call);
    bool seedClass(const QJsonObject &cls, const ClassKind &kind, const QDateTime &now);
    bool seedClassParts(const QString &classId, const QJsonObject &cls);
    bool countRecordedCalls();

    QString m_path;
    QString m_connectionPrefix;
    QAtomicInt m_connectionCount;
    QAtomicInteger<quint64> m_writeCount;
    QThreadStorage<Connection *> m_connections;
};
