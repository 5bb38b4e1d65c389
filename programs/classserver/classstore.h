#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

/*
 * The server's state in one SQLite file: users (passwords as salted PBKDF2
 * hashes), classes, who belongs to which class, the tokens given out (kept
 * as digests, with an expiry) and a record of every call the server keeps
 * no other state for. Every statement binds its values. GUI thread.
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
        QString role; // "teacher" or "student"
    };

    struct ClassRecord
    {
        QString id;
        QString title;
        QString teacherId;
        QString teacherName;
        QDateTime startTime;
        QDateTime endTime;
        int status = Waiting;
        QDateTime actualStartTime;
        QDateTime actualEndTime;
    };

    struct Token
    {
        QString value;
        QDateTime expiresAt;
    };

    ClassStore();
    ~ClassStore();

    ClassStore(const ClassStore &) = delete;
    ClassStore &operator=(const ClassStore &) = delete;

    bool open(const QString &path, QString *error);
    // Users and classes of a seed file ({"users": [...], "classes": [...]}),
    // replacing those with the same ids; class times count from now. A
    // class may name its groups and its documents.
    bool seed(const QJsonObject &seed, QString *error);

    // The user whose log-in and password these are.
    bool checkPassword(const QString &login, const QString &password, User *user);
    // A new random token and its expiry, not yet kept.
    static Token newToken();
    // Keeps the token's digest for the user, with the broker's password line.
    void keepToken(const QString &userId, const Token &token, const QByteArray &brokerLine);
    // The user of a token that has not expired.
    bool userOfToken(const QString &token, User *user);
    bool user(const QString &userId, User *user);

    bool classRecord(const QString &classId, ClassRecord *record);
    QList<ClassRecord> classesOf(const QString &userId);
    bool isMember(const QString &classId, const QString &userId);
    QStringList studentsOf(const QString &classId);
    bool setClassStatus(const QString &classId, int status);

    // A class's groups, in id order, with their members' ids.
    struct Group
    {
        QString id;
        QString name;
        QStringList memberIds;
    };
    QList<Group> groupsOf(const QString &classId);
    // The class's documents in the cloud box, in the seed's order.
    struct Document
    {
        QString name;
        QString url;
    };
    QList<Document> documentsOf(const QString &classId);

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

    void record(const QString &path,
                const QString &userId,
                const QString &classId,
                const QJsonObject &fields);
    // The calls recorded for that path, oldest first (fields as JSON text).
    QList<QJsonObject> records(const QString &path);

private:
    bool seedClassParts(const QString &classId, const QJsonObject &cls);
    bool exec(const QString &statement, const QVariantList &values = {});

    QString m_connection;
    QSqlDatabase m_db;
};
