#pragma once

#include <QObject>
#include <QString>

/*
 * One participant: the logged-in user or anyone else the client knows of.
 * toJsonStr() carries the password and the token: never log it.
 */
class User : public QObject
{
public:
    explicit User(const QString &json);
    User(const QString &id,
         const QString &name,
         const QString &password,
         const QString &type,
         const QString &token,
         const QString &avatar,
         const QString &mobile);
    User(const QString &id, const QString &name, const QString &avatar, const QString &mobile);

    QString toJsonStr() const;

    bool isValid() const;
    bool isTeacher() const;
    bool isStudent() const;
    bool isAssistant() const;

    void setClientVersion(int version) { this->version = version; }
    int getClientVersion() const { return version; }

    QString id;
    QString name;
    QString password;
    QString type;
    QString token;
    QString avatar;
    QString mobile;
    QString clientType;
    int version = 0;
    QString l_email;
    QString groupId;
    QString groupName;
    int orderId = 0;
};
